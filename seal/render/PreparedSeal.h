// A design made ready once: its faces resolved, laid out in millimetres,
// its emblem read, its warnings gathered. Everything drawn or written of
// the seal (a raster at any DPI or of any part, a raster or vector file,
// the vector form stamping and signing place) comes from here, so that a
// design is laid out once however many ways it is shown.
#pragma once
#include <QImage>
#include <QRect>
#include <QSizeF>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Message.h"
#include "seal/model/SealDesign.h"
#include "seal/render/SealExport.h"
#include "seal/render/SealFiles.h"
#include "seal/render/SealFonts.h"
#include "seal/render/SealLayout.h"

class TSealCanvas;

// What preparing does with an emblem file that cannot be read.
enum class TEmblemTrouble {
    Warn,    // the seal goes without it, the reason first among the warnings
    Refuse,  // raises EDesignError ("emblem.file"), as drawing it would
};

struct TPreparedSeal {
    TSealDesign Design;
    std::shared_ptr<const TDesignFaces> Faces;  // the layout's advances refer to it
    TSealLayout Layout;
    QSizeF CanvasMm;                    // the outline plus its margin
    std::vector<TMessage> Warnings;  // face substitutions, then the layout's

    // Raises EDesignError for a design the engine refuses. An emblem file
    // that cannot be read is as trouble says; the picture once read is kept
    // should the file go away later.
    static std::shared_ptr<const TPreparedSeal> Prepare(const TSealDesign& design,
                                                        TEmblemTrouble trouble = TEmblemTrouble::Warn);

    // What the seal is called in its files' metadata: the name's text,
    // else the title's, else "Seal".
    std::string Title() const { return SealTitle(Design); }
    // The same, made fit to name a file (no folder separators, no control
    // characters), without an extension.
    std::string FileBaseName() const;

    // The whole canvas at dpi, worn by the aged look: Format_ARGB32, pure
    // ink with coverage as alpha (RasterizeSeal's terms and errors).
    // Drawn in canvas's memory when one is given (a worker's, kept from
    // seal to seal); the same pixels.
    QImage Raster(double dpi, TSealCanvas* canvas = nullptr) const;
    // The part `region` of the canvas at dpi (canvas pixels, top-left
    // origin) into target, which is reused when it already has the region's
    // size (its device pixel ratio set to 1): premultiplied ink, aged,
    // pixel for pixel what Raster(dpi)
    // premultiplied holds there. Raises EConvertError for a dpi outside
    // MinSealDpi..MaxSealDpi; no pixel cap applies, only the region is made.
    void DrawRegion(QImage& target, const QRect& region, double dpi) const;

    std::vector<std::uint8_t> FileBytes(TSealFileFormat format, double dpi, TSealCanvas* canvas = nullptr) const;
    std::vector<std::uint8_t> VectorBytes(TSealVectorFormat format) const;
};
