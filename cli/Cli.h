// sigilcraft-cli: each subcommand lives in its own file and registers itself
// here with SIGIL_CLI_COMMAND. It declares its options on its own CLI11
// parser and hands back what to run once they are parsed.
#pragma once
#include <CLI/CLI.hpp>

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace cli {

// A wrong call: main prints the message and the usage, exit status 2.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Runs after parsing. Returns the exit status; errors are thrown
// (UsageError for a wrong call, anything else for a failure: status 1).
using Action = std::function<int()>;

struct Command {
    std::string name;
    std::string synopsis;  // shown in the usage, e.g. "render [options] -o FILE"
    std::string summary;   // one line
    std::string help;      // the command's own --help text (options)
    // Declares the options and positionals on `parser`, bound to state the
    // returned action owns. An option bound to one value takes the last one
    // given; bound to a std::vector it collects every occurrence. Flags take
    // no "=value". Values are checked by the action, in the command's words.
    std::function<Action(CLI::App& parser)> define;
    // How the parse errors are worded; "{}" is the argument as typed.
    std::string unknownOption = "unknown option '{}'";
    std::string needsValue = "option '{}' needs a value";
};

std::vector<Command>& Commands();

struct Registrar {
    explicit Registrar(Command c) { Commands().push_back(std::move(c)); }
};

// The bytes of an input file named on the command line, "-" being standard
// input; pipes are read to their end. An empty input is an error naming it.
std::vector<std::uint8_t> ReadInput(const std::string& name);

// The output path's extension in lower case, when it is one of `known`
// (lower case, no dot); otherwise an error naming the formats there are.
std::string OutputExtension(const std::string& path, const std::vector<std::string>& known);
std::string LowerExtension(const std::string& path);

// The usual "-o, --output FILE": required, or a usage error with `hint`.
inline void RequireOutput(const std::string& output, const std::string& hint = "-o FILE") {
    if (output.empty()) throw UsageError("no output file given (" + hint + ")");
}

}  // namespace cli

#define SIGIL_CLI_CONCAT2(a, b) a##b
#define SIGIL_CLI_CONCAT(a, b) SIGIL_CLI_CONCAT2(a, b)
#define SIGIL_CLI_COMMAND(...) \
    static ::cli::Registrar SIGIL_CLI_CONCAT(sigil_cli_registrar_, __LINE__)(::cli::Command{__VA_ARGS__})
