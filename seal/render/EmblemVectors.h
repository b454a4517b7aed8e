// An SVG picture as one-ink vector areas. The pictures are red, pink tints
// and white knock-outs painted over each other; on paper, white is no ink
// and a tint is light ink. Here every visible area becomes a path with its
// ink strength (0..1), so that a painter of any kind
// (raster, SVG, PDF) fills each in the ink at that strength and shows what
// the picture shows on white, as vectors.
#pragma once
#include <QByteArray>
#include <QPainterPath>
#include <QSizeF>
#include <QString>

#include <memory>
#include <vector>

struct TInkArea {
    // In the picture's own units, origin at its view box's top-left; filled
    // by its own fill rule (a tint's many shapes: the winding rule).
    QPainterPath Path;
    double Strength = 1; // of the ink: 1 full, 0.4 a light tint
};

// Areas of different strengths never overlap; areas of full ink may
// overlap each other, which fills the same either way.
struct TInkPicture {
    QSizeF Size;                  // of the view box
    std::vector<TInkArea> Areas;  // strongest first
};

// Points and curve segments an SVG picture's outlines may have, all told:
// at most this many, and a file read from bytes at most
// EmblemPathElementsPerFile plus one a byte. Text is the outlines of its
// letters, a dozen elements a byte; this keeps the vectors a seal carries
// into an SVG or PDF within a small multiple of the emblem's file. 10000
// circles (130 thousand elements in 440 KB) pass.
inline constexpr long long MaxEmblemPathElements = 500000;
inline constexpr long long EmblemPathElementsPerFile = 20000;

// Raises EInvalidGraphic for a file that is not a readable SVG, whose
// outlines have more elements than allowed above, or whose
// shapes cut each other so often that the work would take minutes. The same
// file yields the same areas; the built-in emblems are made once and kept.
std::shared_ptr<const TInkPicture> InkPictureFromSvg(const QString& fileName);
// The same from an SVG's bytes already read; the message is the reason
// alone ("not an SVG picture"), for the caller to name the file.
std::shared_ptr<const TInkPicture> InkPictureFromSvgData(const QByteArray& svg);

// Ink strength of a colour on white paper: white none, any colour or
// darkness ink, a light tint light ink.
double InkStrengthOf(const class QColor& colour);
