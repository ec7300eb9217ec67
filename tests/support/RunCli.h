#pragma once
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace morvane::test {

struct CliResult {
    int exitCode = -1;
    std::string out, err;
};

// Runs the built morvaneqr with these arguments (an argument vector, no shell), with
// optional standard input and extra environment variables; waits for it to end.
CliResult runCli(const std::vector<std::string>& args, const std::string& input = "",
                 const std::map<std::string, std::string>& extraEnv = {});
// The same for any program.
CliResult runProgram(const std::string& program, const std::vector<std::string>& args, const std::string& input = "",
                     const std::map<std::string, std::string>& extraEnv = {});

} // namespace morvane::test
