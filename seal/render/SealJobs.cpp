/*
 * Runs a make job entirely in memory: design JSON, the strict check, layout JSON, then a vector or
 * raster picture. WriteMakeOutputs then writes the results as one TFileSet committed together.
 */
#include "seal/render/SealJobs.h"

#include "platform/Errors.h"
#include "platform/Stream.h"
#include "seal/model/DesignJson.h"
#include "seal/render/LayoutJson.h"

TMakeOutput RunMakeJob(const TPreparedSeal& seal, const TMakeJob& job, TSealCanvas* canvas) {
    TMakeOutput out;
    if (job.WithDesign) out.DesignJson = DesignToJsonText(seal.Design);
    // The strict refusal comes before any picture is drawn, so a colliding seal costs no raster.
    if (job.Strict && seal.Layout.Collides) throw EConvertError(TMessage(TMessageKind::StrictRefused, {}, "--strict"));
    if (job.WithLayout) out.LayoutJson = LayoutToJsonText(seal.Layout, seal.Faces.get());
    if (!job.Format) return out;
    const TSealFormatInfo& f = SealFormatInfo(*job.Format);
    if (f.Vector) {
        out.Bytes = seal.VectorBytes(f.Vectors);
        return out;
    }
    // An asked-for DPI wins. Otherwise the format's default applies (96 for GIF), else the job's
    // DefaultDpi.
    out.Dpi = job.Dpi > 0 ? job.Dpi : DefaultDpiFor(*job.Format, job.DefaultDpi);
    // The warning uses the outline's width, not the canvas with its margins.
    if (const auto w = PlacedSizeWarning(f.Raster, out.Dpi, seal.Layout.Width)) out.Warnings.push_back(*w);
    out.Bytes = seal.FileBytes(f.Raster, out.Dpi, canvas);
    return out;
}

void WriteMakeOutputs(const TMakeJob& job, const TMakeOutput& output) {
    TFileSet files;
    auto add = [&files](const std::string& path, const void* data, std::size_t size) {
        // A job with an empty path for an output skips that file.
        if (!path.empty()) files.Add(path, data, static_cast<std::int64_t>(size));
    };
    if (job.WithDesign) add(job.DesignFile, output.DesignJson.data(), output.DesignJson.size());
    if (job.WithLayout) add(job.LayoutFile, output.LayoutJson.data(), output.LayoutJson.size());
    if (job.Format && job.Output != "-") add(job.Output, output.Bytes.data(), output.Bytes.size());
    files.Commit();
}
