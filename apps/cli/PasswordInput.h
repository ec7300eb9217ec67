#pragma once
#include <optional>
#include <string>

namespace morvane::cli {

// A password for an account command: typed at the terminal without echo, or read from
// standard input (--password-stdin: the first line is the password, a second line, when
// there is one, its confirmation). Never taken from an argument, where other users of the
// machine could read it. Nothing when no password can be read (`why` says why).
struct PasswordInput {
    std::string password;
    std::string confirmation;
};
std::optional<PasswordInput> readPassword(bool fromStdin, bool confirm, std::string& why);

} // namespace morvane::cli
