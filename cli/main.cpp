// sigilcraft-cli entry: dispatches to the registered subcommands.
#include <QGuiApplication>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>

#include <sys/stat.h>
#include <unistd.h>

#include "cli/Cli.h"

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

}  // namespace

int main(int argc, char** argv) {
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
    QGuiApplication app(argc, argv);

    std::vector<std::string> args(argv + 1, argv + argc);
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
    try {
        return it->run(rest);
    } catch (const cli::UsageError& e) {
        std::cerr << "sigilcraft-cli: " << e.what() << "\n\nUsage: sigilcraft-cli " << it->synopsis << "\n"
                  << it->help;
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "sigilcraft-cli: " << e.what() << "\n";
        return 1;
    }
}
