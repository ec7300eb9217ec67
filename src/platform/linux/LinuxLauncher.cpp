/*
 * Decides which addresses may be opened outside the program, then opens them with a desktop
 * program or prints them when there is no desktop. mayOpen allows a fixed list of schemes plus
 * those in the "appSchemes" setting. openURL runs program_ through run, which spawns a child, can
 * collect its standard output, and waits with a deadline. canOpenURL asks xdg-mime for a
 * registered handler.
 */
#include "platform/linux/LinuxLauncher.h"

#include "platform/Environment.h"
#include "platform/Logger.h"
#include "platform/Settings.h"

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <iostream>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace morvane {

namespace {
std::string schemeOf(const std::string& url) {
    auto colon = url.find(':');
    // Returns the lowercased scheme: "Mailto:a@b" gives "mailto". A missing scheme, a character
    // other than a letter, a digit, +, - or ., or a first character that is not a letter gives an
    // empty string.
    if (colon == std::string::npos || colon == 0)
        return "";
    std::string scheme;
    for (size_t i = 0; i < colon; ++i) {
        unsigned char c = static_cast<unsigned char>(url[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.')
            return "";
        scheme += char(std::tolower(c));
    }
    return std::isalpha(static_cast<unsigned char>(scheme[0])) ? scheme : "";
}
} // namespace

bool LinuxLauncher::mayOpen(const std::string& url, const std::string& appSchemes) {
    const std::string scheme = schemeOf(url);
    if (scheme.empty())
        return false;
    for (const char* s : {"http", "https", "tel", "sms", "smsto", "mailto", "geo"})
        if (scheme == s)
            return true;
    // The configured application schemes, separated by spaces or commas.
    std::string word;
    // The index runs one past the end with a space as sentinel, so the last word is compared too:
    // "Foo, bar" allows foo and bar.
    for (size_t i = 0; i <= appSchemes.size(); ++i) {
        const char c = i < appSchemes.size() ? char(std::tolower(static_cast<unsigned char>(appSchemes[i]))) : ' ';
        if (c == ' ' || c == ',') {
            if (word == scheme)
                return true;
            word.clear();
        } else {
            word += c;
        }
    }
    return false;
}

LinuxLauncher::LinuxLauncher(std::string program, Printer print)
    : program_(std::move(program)), print_(std::move(print)) {
    // Without a printer, addresses go to standard output as "open <url>".
    if (!print_)
        print_ = [](const std::string& url) { std::cout << "open " << url << std::endl; };
}

bool LinuxLauncher::hasDesktop() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
        if (const char* v = std::getenv(name); v && *v)
            return true;
    return false;
}

int LinuxLauncher::run(const std::string& program, const std::vector<std::string>& args, int timeoutMs,
                       std::string* output) {
    std::vector<std::string> argvText;
    argvText.push_back(program);
    argvText.insert(argvText.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argvText)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    int pipeFds[2] = {-1, -1};
    if (output && pipe2(pipeFds, O_CLOEXEC) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child reads from /dev/null. It writes to the pipe when output is wanted and to /dev/null
    // otherwise; standard error is inherited.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (output)
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    else
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes its copy of the write end so that read sees end of file once the child
    // closes its own.
    if (output)
        close(pipeFds[1]);
    if (rc != 0) {
        if (output)
            close(pipeFds[0]);
        return -1;
    }
    if (output) {
        // The child's output is small (a desktop file name); read it before waiting.
        char buf[512];
        ssize_t n;
        // Reading comes before waiting because a child blocked on a full pipe would never exit.
        while ((n = read(pipeFds[0], buf, sizeof buf)) > 0)
            output->append(buf, size_t(n));
        close(pipeFds[0]);
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    int status = 0;
    while (true) {
        // Polls every 10 ms. Returns the exit code, or -1 for a signal, a wait error or the
        // deadline.
        pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (done < 0)
            return -1;
        if (std::chrono::steady_clock::now() >= deadline) {
            // Left running (a browser may stay in front); it is reaped by init.
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

std::string LinuxLauncher::appSchemes() const {
    // Without a current environment, no application schemes are allowed.
    return Environment::hasCurrent() ? env().settings().get("appSchemes") : std::string();
}

bool LinuxLauncher::openURL(const std::string& url) {
    if (!mayOpen(url, appSchemes())) {
        Logger::log("not opened outside (scheme not allowed): " + url);
        return false;
    }
    if (!desktop()) {
        print_(url);
        return true;
    }
    // Counts as success only when the program exits with 0 within 10 seconds.
    return run(program_, {url}, 10000) == 0;
}

bool LinuxLauncher::canOpenURL(const std::string& url) {
    if (!mayOpen(url, appSchemes()))
        return false;
    const std::string scheme = schemeOf(url);
    // http and https count as openable without asking for a handler.
    if (scheme == "http" || scheme == "https")
        return true;
    if (!desktop())
        return false;
    std::string handler;
    if (run("xdg-mime", {"query", "default", "x-scheme-handler/" + scheme}, 5000, &handler) != 0)
        return false;
    // Any non-whitespace output names a default handler.
    for (char c : handler)
        if (!std::isspace(static_cast<unsigned char>(c)))
            return true;
    return false;
}

} // namespace morvane
