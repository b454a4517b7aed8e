/*
 * Picks one of two languages and installs the matching translators. ChooseLanguage reduces any
 * request to simplified Chinese or US English. InstallTranslations then drops the translators its
 * previous call left, sets the default locale and, unless the language is English, loads the
 * program's own catalogue and Qt's base catalogue. Both translators are kept in file-level owners
 * so the next call can remove them.
 */
#include "ui/common/Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <memory>

QLocale ChooseLanguage(const QString& asked, const QLocale& system) {
    const QString a = asked.trimmed();
    // An empty or blank request falls back to the system locale. Any Chinese locale, "zh_TW" as
    // well, returns the simplified script for China.
    const QLocale::Language lang = a.isEmpty() ? system.language() : QLocale(a).language();
    if (lang == QLocale::Chinese) return QLocale(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::China);
    return QLocale(QLocale::English, QLocale::UnitedStates);
}

namespace {
std::unique_ptr<QTranslator> ours, qtBase;
}

bool InstallTranslations(QCoreApplication& app, const QLocale& language) {
    for (auto* t : {&ours, &qtBase}) {
        if (*t) app.removeTranslator(t->get());
        t->reset();
    }
    QLocale::setDefault(language);
    // English needs no translator because the sources are English, and the previous translators
    // are already removed at this point.
    if (language.language() == QLocale::English) return true;
    bool ok = true;
    auto own = std::make_unique<QTranslator>();
    // Built in by the build (qt_add_translations) under :/i18n/.
    if (own->load(language, QStringLiteral("sigilcraft"), QStringLiteral("_"), QStringLiteral(":/i18n"))) {
        app.installTranslator(own.get());
        ours = std::move(own);
    } else {
        ok = false;
    }
    // Qt's own file and print dialogs, message box buttons and the like.
    auto qt = std::make_unique<QTranslator>();
    // Qt's catalogue is optional: failing to load it leaves ok unchanged.
    if (qt->load(language, QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        app.installTranslator(qt.get());
        qtBase = std::move(qt);
    }
    return ok;
}
