// Reading a picture for the save dialog's preview pane. Runs on a worker
// thread: it takes everything as arguments and touches no widget.
#pragma once
#include <QImage>
#include <QSize>
#include <QString>
#include <cstdint>
#include <functional>

// The most pixels the preview reads. A thumbnail needs no more, and a
// picture past it is refused by its header alone: a file of a few dozen
// kilobytes can declare a quarter of a billion pixels.
inline constexpr std::int64_t PreviewPixelBudget = std::int64_t(4096) * 4096;

struct TPreviewResult {
    QImage Picture;   // null when nothing is shown
    QSize Size;       // the picture's size as its file declares it, when known
    QString Refusal;  // why a readable file is not shown; empty otherwise
};

// Reads the file; cancelled is polled between stages and while a GIF frame
// decodes, and a true answer ends the reading with an empty result. A file
// that cannot be read gives an empty result and no refusal.
TPreviewResult ReadPreviewPicture(const QString& fileName, std::int64_t pixelBudget,
                                  const std::function<bool()>& cancelled);

// As above with the usual budget and no cancelling.
QImage LoadPreviewPicture(const QString& fileName);
