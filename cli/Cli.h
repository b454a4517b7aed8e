// sigilcraft-cli: each subcommand lives in its own file and registers itself
// here with SIGIL_CLI_COMMAND.
#pragma once
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace cli {

// A wrong call: main prints the message and the usage, exit status 2.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Command {
    std::string name;
    std::string synopsis;  // shown in the usage, e.g. "render [options] -o FILE"
    std::string summary;   // one line
    std::string help;      // the command's own --help text (options)
    // Arguments after the command name. Returns the exit status; errors are
    // thrown (UsageError for a wrong call, anything else for a failure).
    std::function<int(const std::vector<std::string>&)> run;
};

std::vector<Command>& Commands();

struct Registrar {
    explicit Registrar(Command c) { Commands().push_back(std::move(c)); }
};

}  // namespace cli

#define SIGIL_CLI_CONCAT2(a, b) a##b
#define SIGIL_CLI_CONCAT(a, b) SIGIL_CLI_CONCAT2(a, b)
#define SIGIL_CLI_COMMAND(...) \
    static ::cli::Registrar SIGIL_CLI_CONCAT(sigil_cli_registrar_, __LINE__)(::cli::Command{__VA_ARGS__})
