/*
 * Gets a password for account commands, either as lines of standard input or typed at a terminal
 * with echo off. With fromStdin, readPassword takes the first line as the password and the second
 * as its confirmation. Otherwise it needs a terminal and prompts once, or twice when confirm is
 * set. Every failure returns nothing and sets `why`.
 */
#include "PasswordInput.h"

#include <cstdio>
#include <iostream>
#include <termios.h>
#include <unistd.h>

namespace morvane::cli {

namespace {
// One line from the terminal with echo turned off for its length.
std::optional<std::string> typed(const char* prompt) {
    // The prompt goes to standard error, leaving standard output for the command's results.
    std::fprintf(stderr, "%s", prompt);
    std::fflush(stderr);
    termios before{};
    // tcgetattr fails when input is not a terminal; echo is then left alone.
    const bool tty = ::tcgetattr(STDIN_FILENO, &before) == 0;
    if (tty) {
        termios quiet = before;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    std::string line;
    const bool got = bool(std::getline(std::cin, line));
    // Restored straight after the read, even when it hit end of input, so the terminal never stays
    // silent.
    if (tty)
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &before);
    // Echo was off, so the typed Enter showed no newline.
    std::fprintf(stderr, "\n");
    if (!got)
        return std::nullopt;
    return line;
}
} // namespace

std::optional<PasswordInput> readPassword(bool fromStdin, bool confirm, std::string& why) {
    PasswordInput input;
    if (fromStdin) {
        if (!std::getline(std::cin, input.password)) {
            why = "no password on standard input";
            return std::nullopt;
        }
        std::string second;
        // With no second line the confirmation copies the password, so a one-line input always
        // matches.
        input.confirmation = std::getline(std::cin, second) ? second : input.password;
        return input;
    }
    if (!::isatty(STDIN_FILENO)) {
        why = "no terminal to type the password at: give it on standard input with --password-stdin";
        return std::nullopt;
    }
    auto first = typed("密码: ");
    if (!first) {
        why = "no password typed";
        return std::nullopt;
    }
    input.password = *first;
    // Without confirm the two are equal, so later comparisons pass.
    input.confirmation = input.password;
    if (confirm) {
        auto again = typed("确认密码: ");
        if (!again) {
            why = "no confirmation typed";
            return std::nullopt;
        }
        input.confirmation = *again;
    }
    return input;
}

} // namespace morvane::cli
