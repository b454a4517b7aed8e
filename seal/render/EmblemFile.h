// A placed emblem's picture, read once: the vector areas of an SVG (every
// built-in emblem), or a PNG's ink as the alpha of a one-colour picture.
// A user's file is read under caps on its bytes, its pixels and its SVG
// elements, and only when it is a regular file.
#pragma once
#include <QByteArray>
#include <QImage>
#include <QSizeF>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/Message.h"

#include "seal/render/EmblemVectors.h"

struct TPlacedEmblem;

struct TEmblemPicture {
    std::shared_ptr<const TInkPicture> Vectors;  // an SVG's areas, or null
    QImage Ink;                                  // otherwise: alpha is ink, ARGB32
    QSizeF Size() const { return Vectors ? Vectors->Size : QSizeF(Ink.size()); }
};

namespace EmblemCaps {
inline constexpr std::int64_t FileBytes = 8 << 20;
inline constexpr std::int64_t Pixels = 4 << 20;  // 2048 x 2048
inline constexpr int SvgElements = 50000;
}  // namespace EmblemCaps

// Raises EDesignError (field "emblem.file", the file named) for a file that
// cannot be read, is no picture or is past a cap, and EInvalidGraphic for a
// built-in emblem that is missing.
std::shared_ptr<const TEmblemPicture> LoadEmblemPicture(const TPlacedEmblem& emblem);
// The same from a file's bytes already read: name is for messages, and its
// suffix (.svg or not) says how the bytes are read.
std::shared_ptr<const TEmblemPicture> EmblemPictureFromData(const QByteArray& bytes, const std::string& name);

// A warning when the emblem's box reaches outside the seal's outline (the
// middle of any of its sides beyond it), empty otherwise.
std::optional<TMessage> EmblemOutsideWarning(const struct TSealLayout& layout);
