// sigilcraft-cli entry: dispatches to the registered subcommands. Built
// four times: the full program; two that hold part of the commands
// (SIGIL_CLI_PART), so that each maps only the libraries it uses: the
// drawing one (no qpdf, no OpenSSL) and the stamping one (no OpenSSL);
// and a launcher with the commands that need no Qt (SIGIL_CLI_LAUNCHER),
// which hands every other call to the program that has it.
#ifndef SIGIL_CLI_LAUNCHER
#include <QGuiApplication>
#include <QTranslator>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <initializer_list>
#include <iostream>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

#include "cli/Cli.h"
#include "platform/Errors.h"
#ifndef SIGIL_CLI_LAUNCHER
#include "seal/model/MessageText.h"
#endif

namespace cli {
std::vector<Command>& Commands() {
    static std::vector<Command> commands;
    return commands;
}
}  // namespace cli

namespace {

void PrintUsage(std::ostream& out) {
    auto cmds = cli::Commands();
    std::sort(cmds.begin(), cmds.end(), [](auto& a, auto& b) { return a.name < b.name; });
    out << "Usage: sigilcraft-cli COMMAND [options]\n\nCommands:\n";
    for (auto& c : cmds) out << "  " << c.synopsis << "\n      " << c.summary << "\n";
    out << "\n  sigilcraft-cli COMMAND --help   options of one command\n"
           "  sigilcraft-cli --version\n";
}

std::string Fill(const std::string& pattern, const std::string& arg) {
    std::string s = pattern;
    if (auto at = s.find("{}"); at != std::string::npos) s.replace(at, 2, arg);
    return s;
}

// CLI11's parse errors in the command's own words.
std::string Describe(const cli::Command& cmd, const CLI::App& parser, const CLI::ParseError& e,
                     const std::vector<std::string>& args) {
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&e)) {
        // Arguments ran out after an option that takes a value...
        if (!args.empty())
            if (const CLI::Option* o = parser.get_option_no_throw(args.back()); o && o->get_items_expected_min() > 0)
                return Fill(cmd.needsValue, args.back());
        // ...or a flag was given "=value".
        for (const auto& a : args)
            if (auto eq = a.find('='); a.rfind("--", 0) == 0 && eq != std::string::npos)
                if (const CLI::Option* o = parser.get_option_no_throw(a.substr(0, eq));
                    o && o->get_items_expected_max() == 0)
                    return Fill(cmd.unknownOption, a);
    }
    return e.what();
}

int Run(const cli::Command& cmd, int argc, char** argv) {
    CLI::App parser(cmd.summary, "sigilcraft-cli " + cmd.name);
    parser.set_help_flag();  // --help is answered before parsing
    parser.allow_extras();   // unknown arguments get our own message
    parser.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast)->disable_flag_override();
    cli::Action action = cmd.define(parser);
    const std::vector<std::string> args(argv + 2, argv + argc);
    // "--name=" is an empty value; CLI11 would take the next argument instead.
    std::vector<std::string> tokens;
    for (const auto& a : args) {
        if (a.size() > 3 && a.rfind("--", 0) == 0 && a.find('=') == a.size() - 1) {
            tokens.push_back(a.substr(0, a.size() - 1));
            tokens.emplace_back();
        } else {
            tokens.push_back(a);
        }
    }
    std::reverse(tokens.begin(), tokens.end());  // CLI11 takes them from the back
    try {
        parser.parse(tokens);
        if (const auto extra = parser.remaining(); !extra.empty())
            throw cli::UsageError(Fill(cmd.unknownOption, extra.front()));
        return action();
    } catch (const CLI::ParseError& e) {
        throw cli::UsageError(Describe(cmd, parser, e, args));
    }
}

#if defined(SIGIL_CLI_LAUNCHER) || defined(SIGIL_CLI_PART)
// Another of the programs, found from this one's own file, never from PATH
// or the environment: beside it in the build folder and, for the launcher,
// under libexec once installed (the others are installed there together).
// The first of the names that runs takes over.
[[noreturn]] void RunProgram(std::initializer_list<const char*> names, char** argv) {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    int error = ENOENT;
    if (!ec) {
        for (const char* name : names) {
#ifdef SIGIL_CLI_LAUNCHER
            for (const std::filesystem::path& dir : {self.parent_path(), self.parent_path() / SIGIL_CLI_LIBEXEC_FROM_BIN}) {
#else
            for (const std::filesystem::path& dir : {self.parent_path()}) {
#endif
                execv((dir / name).c_str(), argv);
                error = errno;
            }
        }
    }
    std::cerr << "sigilcraft-cli: cannot run " << *names.begin() << ": " << std::strerror(error) << "\n";
    std::exit(1);
}
#endif

#ifdef SIGIL_CLI_LAUNCHER
// Signing and verifying need qpdf and OpenSSL: the full program; stamping
// needs qpdf only. The rest draw or read pictures: the program without
// either. The usage, listing every command, is the full program's.
[[noreturn]] void RunOther(const std::vector<std::string>& args, char** argv) {
    if (!args.empty() && args[0] == "stamp") RunProgram({"sigilcraft-cli-stamp", "sigilcraft-cli-full"}, argv);
    const bool full = args.empty() || args[0] == "sign" || args[0] == "verify" || args[0] == "help" ||
                      args[0].rfind('-', 0) == 0;
    if (full) RunProgram({"sigilcraft-cli-full"}, argv);
    RunProgram({"sigilcraft-cli-draw", "sigilcraft-cli-full"}, argv);
}
#else
// Commands that draw no text run without a QGuiApplication: no platform
// plugin and no font scan at start-up. QImage reads and writes without one.
bool DrawsText(const std::string& command) {
    return command != "info" && command != "decode" && command != "convert";
}

void MakeGuiApplication(std::optional<QGuiApplication>& app, int& argc, char** argv) {
    // Headless tool: draw offscreen unless told otherwise.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Qt warns on every start when there is no runtime folder (cron, CI, ssh);
    // give it the private one it would fall back to anyway.
    if (!std::getenv("XDG_RUNTIME_DIR")) {
        std::string dir = "/tmp/runtime-" + std::to_string(getuid());
        struct stat st;
        if ((mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST) && stat(dir.c_str(), &st) == 0 &&
            st.st_uid == getuid() && (st.st_mode & 0777) == 0700)
            setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
    }
    app.emplace(argc, argv);
}

// Messages in Chinese for a Chinese locale, as POSIX picks the one for
// messages: LC_ALL, then LC_MESSAGES, then LANG; English otherwise.
bool ChineseMessages() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(name);
        if (v && *v) return std::strncmp(v, "zh", 2) == 0;
    }
    return false;
}
#endif

// An error as the user reads it: translated where the engine said it.
std::string Shown(const std::exception& e) {
#ifdef SIGIL_CLI_LAUNCHER
    return e.what();
#else
    return ErrorText(e).toStdString();
#endif
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
#ifdef SIGIL_CLI_LAUNCHER
    // The launcher knows its own commands only: the usage and the rest are
    // the full program's.
    const bool here = !args.empty() && (args[0] == "--version" ||
                                         std::any_of(cli::Commands().begin(), cli::Commands().end(),
                                                     [&](const cli::Command& c) { return c.name == args[0]; }));
    if (!here) RunOther(args, argv);
#elif defined(SIGIL_CLI_PART)
    // Commands this part does not have, and the usage that lists every
    // command, are the full program's.
    const bool here = !args.empty() && (args[0] == "--version" ||
                                         std::any_of(cli::Commands().begin(), cli::Commands().end(),
                                                     [&](const cli::Command& c) { return c.name == args[0]; }));
    if (!here) RunProgram({"sigilcraft-cli-full"}, argv);
#endif
    if (args.empty()) {
        PrintUsage(std::cerr);
        return 2;
    }
    if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        PrintUsage(std::cout);
        return 0;
    }
    if (args[0] == "--version") {
        std::cout << "sigilcraft-cli " << SIGIL_VERSION << "\n";
        return 0;
    }
    const auto& cmds = cli::Commands();
    auto it = std::find_if(cmds.begin(), cmds.end(), [&](auto& c) { return c.name == args[0]; });
    if (it == cmds.end()) {
        std::cerr << "sigilcraft-cli: unknown command '" << args[0] << "'\n\n";
        PrintUsage(std::cerr);
        return 2;
    }
    std::vector<std::string> rest(args.begin() + 1, args.end());
    if (std::find(rest.begin(), rest.end(), "--help") != rest.end()) {
        std::cout << "Usage: sigilcraft-cli " << it->synopsis << "\n" << it->summary << "\n\n" << it->help;
        return 0;
    }
#ifndef SIGIL_CLI_LAUNCHER
    std::optional<QGuiApplication> app;
    if (DrawsText(it->name)) MakeGuiApplication(app, argc, argv);
    // Translators need an application; the commands without one get a core one.
    std::optional<QCoreApplication> core;
    QTranslator chinese;
    if (ChineseMessages()) {
        if (!app) core.emplace(argc, argv);
        // Built in by the build under :/i18n/, the windows' catalogue.
        if (chinese.load(QStringLiteral(":/i18n/sigilcraft_zh_CN.qm"))) QCoreApplication::installTranslator(&chinese);
    }
#endif
    try {
        return Run(*it, argc, argv);
    } catch (const cli::UsageError& e) {
        std::cerr << "sigilcraft-cli: " << e.what() << "\n\nUsage: sigilcraft-cli " << it->synopsis << "\n"
                  << it->help;
        return 2;
    } catch (const Exception& e) {
        std::cerr << "sigilcraft-cli: " << Shown(e);
        if (!e.Reason().empty()) std::cerr << ": " << e.Reason();
        std::cerr << "\n";
        return 1;
    } catch (const std::exception& e) {
        std::cerr << "sigilcraft-cli: " << e.what() << "\n";
        return 1;
    }
}
