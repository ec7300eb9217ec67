/*
 * Starts a program through posix_spawn with its standard streams on pipes, feeds it input, and
 * collects its output and exit code. runCli points it at the built command-line tool with the test
 * resources.
 */
#include "support/RunCli.h"

#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace morvane::test {

CliResult runProgram(const std::string& program, const std::vector<std::string>& args, const std::string& input,
                     const std::map<std::string, std::string>& extraEnv) {
    CliResult result;
    int inPipe[2], outPipe[2], errPipe[2];
    if (pipe(inPipe) || pipe(outPipe) || pipe(errPipe))
        return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, inPipe[0], 0);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
    // File actions run in order in the child. After the three dup2 calls, closing all six pipe
    // ends leaves only descriptors 0, 1 and 2.
    for (int fd : {inPipe[0], inPipe[1], outPipe[0], outPipe[1], errPipe[0], errPipe[1]})
        posix_spawn_file_actions_addclose(&actions, fd);

    std::vector<std::string> envStrings;
    for (char** e = environ; *e; ++e) {
        std::string kv = *e;
        auto name = kv.substr(0, kv.find('='));
        // Inherited variables are kept unless extraEnv names them, so a given value replaces the
        // inherited one instead of appearing twice.
        if (!extraEnv.count(name))
            envStrings.push_back(kv);
    }
    for (const auto& [k, v] : extraEnv)
        envStrings.push_back(k + "=" + v);
    std::vector<char*> envp, argv;
    for (auto& s : envStrings)
        envp.push_back(s.data());
    envp.push_back(nullptr);
    std::vector<std::string> all = {program};
    all.insert(all.end(), args.begin(), args.end());
    for (auto& s : all)
        argv.push_back(s.data());
    argv.push_back(nullptr);

    pid_t pid;
    // posix_spawn returns the error number itself rather than setting errno, hence strerror(rc)
    // below.
    int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes the child's ends so that its reads see end of file once the child exits.
    close(inPipe[0]);
    close(outPipe[1]);
    close(errPipe[1]);
    if (rc != 0) {
        close(inPipe[1]);
        close(outPipe[0]);
        close(errPipe[0]);
        result.err = std::string("spawn failed: ") + strerror(rc);
        return result;
    }
    // Feed standard input and drain both outputs together so no pipe fills up.
    size_t written = 0;
    if (input.empty()) {
        close(inPipe[1]);
        inPipe[1] = -1;
    } else {
        // Non-blocking, so a large input never stalls the loop while the child is not reading;
        // poll decides when to write.
        fcntl(inPipe[1], F_SETFL, O_NONBLOCK);
    }
    bool outOpen = true, errOpen = true;
    char buf[65536];
    while (outOpen || errOpen) {
        std::vector<pollfd> fds;
        if (outOpen)
            fds.push_back({outPipe[0], POLLIN, 0});
        if (errOpen)
            fds.push_back({errPipe[0], POLLIN, 0});
        if (inPipe[1] >= 0)
            fds.push_back({inPipe[1], POLLOUT, 0});
        if (poll(fds.data(), fds.size(), -1) < 0)
            break;
        for (auto& p : fds) {
            if (!p.revents)
                continue;
            if (p.fd == inPipe[1]) {
                ssize_t n = write(inPipe[1], input.data() + written, input.size() - written);
                if (n > 0)
                    written += size_t(n);
                // A write error, such as the child closing its input, stops the feeding, and the
                // rest of the input is dropped.
                if (n < 0 || written == input.size()) {
                    close(inPipe[1]);
                    inPipe[1] = -1;
                }
                continue;
            }
            ssize_t n = read(p.fd, buf, sizeof buf);
            // Zero means end of file. A hang-up also makes revents non-zero and ends here.
            if (n <= 0) {
                if (p.fd == outPipe[0])
                    outOpen = false;
                else
                    errOpen = false;
                continue;
            }
            (p.fd == outPipe[0] ? result.out : result.err).append(buf, size_t(n));
        }
    }
    if (inPipe[1] >= 0)
        close(inPipe[1]);
    close(outPipe[0]);
    close(errPipe[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal reports 128 plus the signal number, e.g. 137 for SIGKILL (9).
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

CliResult runCli(const std::vector<std::string>& args, const std::string& input,
                 const std::map<std::string, std::string>& extraEnv) {
    auto env = extraEnv;
    // emplace keeps a caller's own MORVANEQR_RESOURCES, so this default applies only when none is
    // given.
    env.emplace("MORVANEQR_RESOURCES", MORVANE_TEST_RESOURCES);
    return runProgram(MORVANE_CLI, args, input, env);
}

} // namespace morvane::test
