/*
 * Carries each registered clipboard format under a MIME type derived from its name. SetData merges
 * into the object this store last placed while the clipboard still holds it, and otherwise starts
 * anew; GetData and HasFormat look up the same type.
 */
#include "ui/classic/QtClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <cctype>

#include "platform/Errors.h"

// Letters and digits are kept in lower case and each run of other characters becomes one dash, so
// "Rich Text (v2)" ends in rich-text-v2-; a format without a name throws.
QString ClipboardMimeType(std::uint32_t format) {
    const std::string name = ClipboardFormatName(format);
    if (name.empty()) throw EInvalidGraphicOperation("Unknown clipboard format");
    QString mime = QStringLiteral("application/x-sigilcraft-");
    for (char c : name) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (std::isalnum(u))
            mime += QChar(std::tolower(u));
        else if (!mime.endsWith(u'-'))
            mime += u'-';
    }
    return mime;
}

TQtClipboard::TQtClipboard() : clipboard_(QGuiApplication::clipboard()) {}

void TQtClipboard::SetData(std::uint32_t format, const std::vector<std::uint8_t>& bytes) {
    auto* data = new QMimeData;
    const QMimeData* current = clipboard_->mimeData();
    // Compared by pointer, so anything put on the clipboard by someone else since is replaced, not
    // merged.
    if (current && current == placed_)
        for (const QString& mime : current->formats()) data->setData(mime, current->data(mime));
    data->setData(ClipboardMimeType(format),
                  QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())));
    clipboard_->setMimeData(data);  // the clipboard takes ownership
    placed_ = clipboard_->mimeData();
}

std::optional<std::vector<std::uint8_t>> TQtClipboard::GetData(std::uint32_t format) {
    const QMimeData* data = clipboard_->mimeData();
    const QString mime = ClipboardMimeType(format);
    if (!data || !data->hasFormat(mime)) return std::nullopt;
    const QByteArray bytes = data->data(mime);
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

bool TQtClipboard::HasFormat(std::uint32_t format) {
    const QMimeData* data = clipboard_->mimeData();
    return data && data->hasFormat(ClipboardMimeType(format));
}
