/*
 * Lists the built-in design files under the resource folder and loads one by name through the
 * design JSON reader. An error in a shipped file is passed on with "preset NAME:" put before its
 * field.
 */
#include "seal/model/SealPresets.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "seal/model/DesignJson.h"

namespace {

const QString kFolder = QStringLiteral(":/presets");

}  // namespace

std::vector<std::string> PresetNames() {
    std::vector<std::string> names;
    for (const QString& f : QDir(kFolder).entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name))
        names.push_back(QFileInfo(f).completeBaseName().toStdString());
    return names;
}

TSealDesign LoadPreset(const std::string& name) {
    QFile file(kFolder + QLatin1Char('/') + QString::fromStdString(name) + QStringLiteral(".json"));
    // Any name containing '/' is refused, so only files directly in the folder load; the error
    // lists the known names, comma-separated.
    if (name.find('/') != std::string::npos || !file.open(QIODevice::ReadOnly)) {
        std::string known;
        for (const std::string& n : PresetNames()) known += (known.empty() ? "" : ", ") + n;
        throw EDesignError("preset", TMessageKind::PresetUnknown, {name, known});
    }
    const QByteArray bytes = file.readAll();
    // Only EDesignError is caught and rebased; other exceptions pass through unchanged.
    try {
        return DesignFromJsonText(bytes.toStdString());
    } catch (const EDesignError& e) {
        // A shipped file at fault is a build fault; say which.
        throw EDesignError("preset " + name + ": " + e.Field(), e);
    }
}
