// The program's languages: our own strings (English sources, a Chinese
// translation built in) and Qt's own dialogs, in the same language.
#pragma once
#include <QLocale>
#include <QString>

class QCoreApplication;

// The language asked for: "zh_CN", "en", or empty for the system's.
// Chinese for any Chinese locale, English for every other.
QLocale ChooseLanguage(const QString& asked, const QLocale& system = QLocale::system());

// Replaces the translators the previous call installed; returns false when
// the language is not English and our translation could not be loaded.
bool InstallTranslations(QCoreApplication& app, const QLocale& language);
