// What `make` does, as plain values: the command line fills a job from its
// options and the studio's export from its dialog, and both run it over a
// prepared seal, so that one design in one format gives the same bytes
// either way.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/Message.h"
#include "seal/render/PreparedSeal.h"
#include "seal/render/SealFormats.h"
#include "seal/render/SealRaster.h"

class TSealCanvas;

struct TMakeJob {
    std::optional<TSealFormat> Format;  // the picture; none when only the JSON files are asked for
    double Dpi = 0;                     // rasters; 0: the format's default (DefaultDpiFor)
    double DefaultDpi = DefaultSealDpi; // what "the format's default" falls back to
    bool Strict = false;                // items that collide are an error, nothing made
    bool WithLayout = false;            // the placed items as JSON
    bool WithDesign = false;            // the design as its file
    // Where the outputs go, for WriteMakeOutputs; an empty name writes none.
    std::string Output, LayoutFile, DesignFile;
};

struct TMakeOutput {
    std::vector<std::uint8_t> Bytes;
    std::string LayoutJson, DesignJson;
    double Dpi = 0;  // what a raster was made at
    // The job's own (a GIF placed at another size); the seal's are in its Warnings.
    std::vector<TMessage> Warnings;
};

// Raises EConvertError (StrictRefused) for a strict job over colliding
// items, and what drawing raises; nothing is written.
TMakeOutput RunMakeJob(const TPreparedSeal& seal, const TMakeJob& job, TSealCanvas* canvas = nullptr);

// The job's files from its output, replaced all together or not at all.
// An Output of "-" is left to the caller (standard output).
void WriteMakeOutputs(const TMakeJob& job, const TMakeOutput& output);
