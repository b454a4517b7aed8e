// Sigilcraft: the seal designer window, or the studio.
#include <CLI/CLI.hpp>

#include <QApplication>

#include <iostream>
#include <string>

#include "gif/GifImage.h"
#include "ui/common/AppIcon.h"
#include "ui/classic/SigilcraftUnit.h"
#include "ui/studio/StudioWindow.h"
#include "ui/common/Translations.h"

namespace {

// Everything the window's command line can ask for; all options live here.
struct WindowOptions {
    std::string design;  // a design file to open in the studio
    bool studio = false;
    std::string lang;
};

void DefineOptions(CLI::App& parser, WindowOptions& o) {
    parser.description("Sigilcraft: design Chinese ink seals with a true-size preview, and save them as GIF.");
    parser.add_option("DESIGN", o.design, "a seal design to open in the studio (.sigil.json)")->type_name("");
    parser.add_flag("--studio", o.studio,
                    "open the studio: round, oval and square seals in millimetres, with PNG, SVG, PDF and GIF "
                    "output, printing and stamping PDFs");
    parser.add_option("--lang", o.lang,
                      "language of the windows and of Qt's own dialogs: zh_CN or en (default: the system's; "
                      "the classic window's dialogs speak Chinese like the window)")
        ->type_name("LANG");
    parser.set_version_flag("--version", std::string("sigilcraft ") + SIGIL_VERSION, "print the version and exit");
    parser.set_help_flag("-h,--help", "print this help and exit");
    parser.footer("Qt's own options (-platform, -style, -reverse, ...) are accepted as well.\n\n"
                  "sigilcraft-cli makes the same seals without a window.");
}

}  // namespace

int main(int argc, char** argv) {
    WindowOptions options;
    CLI::App parser;
    parser.name("sigilcraft");
    DefineOptions(parser, options);
    // --help and --version answer before Qt starts, so they need no display.
    try {
        parser.parse(argc, argv);
    } catch (const CLI::Success& e) {
        return parser.exit(e);
    } catch (const CLI::ParseError&) {
        // Qt's options are still in the list; read again once Qt took them.
    }

    QApplication app(argc, argv);
    RegisterGifImage();
    QApplication::setApplicationName(QStringLiteral("Sigilcraft"));
    QApplication::setApplicationVersion(QStringLiteral(SIGIL_VERSION));
    QApplication::setDesktopFileName(QStringLiteral(SIGIL_APP_ID));
    QApplication::setWindowIcon(AppIcon());

    parser.clear();
    options = WindowOptions{};  // the first reading may have taken Qt's values
    parser.allow_extras();      // told apart below, in the words sigilcraft-cli uses
    std::string wrong;
    try {
        parser.parse(argc, argv);
        if (const auto extra = parser.remaining(); !extra.empty())
            wrong = extra.front().rfind('-', 0) == 0
                        ? "unknown option '" + extra.front() + "'"
                        : "more than one design file ('" + options.design + "', '" + extra.front() + "')";
    } catch (const CLI::ArgumentMismatch&) {
        wrong = std::string("option '") + argv[argc - 1] + "' needs a value";
    } catch (const CLI::ParseError& e) {
        wrong = e.what();
    }
    if (!wrong.empty()) {
        std::cerr << "sigilcraft: " << wrong << "\n\n" << parser.help();
        return 2;
    }

    // A design file given opens the studio too (the desktop entry passes one).
    const bool inStudio = options.studio || !options.design.empty();
    // The classic window's own texts are Chinese: Qt's dialogs follow them
    // unless a language is asked for.
    QString asked = QString::fromStdString(options.lang);
    if (asked.isEmpty() && !inStudio) asked = QStringLiteral("zh_CN");
    InstallTranslations(app, ChooseLanguage(asked));

    if (inStudio) {
        TStudioWindow studio;
        studio.show();
        if (!options.design.empty()) studio.OpenDesign(QString::fromStdString(options.design));
        return app.exec();
    }
    TSigilFrm frm;
    frm.show();
    return app.exec();
}
