// The clipboard store over the system clipboard. Each registered format is
// carried under a MIME type of ours derived from its name, so "GIF Image"
// travels as application/x-sigilcraft-gif-image.
#pragma once
#include <QString>

#include "platform/classic/Clipboard.h"

class QClipboard;

QString ClipboardMimeType(std::uint32_t format);

class TQtClipboard : public TClipboardStore {
public:
    TQtClipboard();  // the application's clipboard
    explicit TQtClipboard(QClipboard* clipboard) : clipboard_(clipboard) {}

    // Sets one format. While the clipboard still holds what this store put
    // there, the new format joins the earlier ones (a bitmap beside its
    // GIF); otherwise it replaces what someone else left.

    void SetData(std::uint32_t format, const std::vector<std::uint8_t>& bytes) override;
    std::optional<std::vector<std::uint8_t>> GetData(std::uint32_t format) override;
    bool HasFormat(std::uint32_t format) override;

private:
    QClipboard* clipboard_;
    // What we put on the clipboard last: formats set one after the other
    // join it while it is still there.
    const void* placed_ = nullptr;
};
