#include "pdf/PdfDocument.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <qpdf/Buffer.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFWriter.hh>

namespace {

using K = EPdfError::TKind;

// A reader looks for the header within the first kilobyte; so do we, so
// that a picture or a text file gets its own message rather than qpdf's.
bool HasPdfHeader(const std::vector<std::uint8_t>& bytes) {
    static const char tag[] = "%PDF-";
    std::size_t n = std::min<std::size_t>(bytes.size(), 1024);
    auto end = bytes.begin() + static_cast<std::ptrdiff_t>(n);
    return std::search(bytes.begin(), end, tag, tag + 5) != end;
}

std::string FirstWarning(QPDF& pdf) {
    auto w = pdf.getWarnings();
    return w.empty() ? std::string() : w.front().getMessageDetail();
}

[[noreturn]] void Damaged(const std::string& name, const std::string& detail) {
    throw EPdfError(K::Damaged, name + " is damaged" + (detail.empty() ? "" : ": " + detail));
}

double Number(QPDFObjectHandle h, double fallback) {
    double v;
    return h.getValueAsNumber(v) && std::isfinite(v) ? v : fallback;
}

bool ReadBox(QPDFObjectHandle h, TPdfBox& box) {
    if (!h.isArray() || h.getArrayNItems() != 4) return false;
    double v[4];
    for (int i = 0; i < 4; ++i)
        if (!h.getArrayItem(i).getValueAsNumber(v[i]) || !std::isfinite(v[i])) return false;
    // Any two opposite corners make a box.
    box = {std::min(v[0], v[2]), std::min(v[1], v[3]), std::max(v[0], v[2]), std::max(v[1], v[3])};
    return box.urx > box.llx && box.ury > box.lly;
}

}  // namespace

std::shared_ptr<QPDF> OpenPdf(const std::vector<std::uint8_t>& bytes, const std::string& name) {
    if (!HasPdfHeader(bytes)) throw EPdfError(K::NotPdf, name + " is not a PDF file");
    auto pdf = std::make_shared<QPDF>();
    pdf->setSuppressWarnings(true);
    // A file qpdf would have to reconstruct is one we would silently rewrite
    // from a guess: refuse it instead.
    pdf->setAttemptRecovery(false);
    try {
        pdf->processMemoryFile(name.c_str(), reinterpret_cast<const char*>(bytes.data()), bytes.size());
    } catch (const QPDFExc& e) {
        if (e.getErrorCode() == qpdf_e_password)
            throw EPdfError(K::Encrypted, name + " is encrypted with a password; remove it first");
        Damaged(name, e.getMessageDetail());
    } catch (const std::exception& e) {
        Damaged(name, e.what());
    }
    if (pdf->isEncrypted())
        throw EPdfError(K::Encrypted,
                        name + " is encrypted; stamping would drop its protection, so remove it first "
                               "(for example qpdf --decrypt)");
    try {
        auto& pages = pdf->getAllPages();
        if (pages.empty()) throw EPdfError(K::Damaged, name + " has no pages");
        for (std::size_t i = 0; i < pages.size(); ++i) {
            QPDFPageObjectHelper page(pages[i]);
            PageViewOf(page, name, static_cast<int>(i) + 1);
        }
    } catch (const EPdfError&) {
        throw;
    } catch (const std::exception& e) {
        Damaged(name, e.what());
    }
    if (pdf->anyWarnings()) Damaged(name, FirstWarning(*pdf));
    return pdf;
}

TPageView PageViewOf(QPDFPageObjectHelper& page, const std::string& name, int number) {
    TPageView view;
    TPdfBox media;
    if (!ReadBox(page.getAttribute("/MediaBox", false), media))
        Damaged(name, "page " + std::to_string(number) + " has no usable /MediaBox");
    view.box = media;
    TPdfBox crop;
    if (ReadBox(page.getAttribute("/CropBox", false), crop)) {
        // Readers show the crop box as far as it lies within the media box.
        crop = {std::max(crop.llx, media.llx), std::max(crop.lly, media.lly), std::min(crop.urx, media.urx),
                std::min(crop.ury, media.ury)};
        if (crop.urx > crop.llx && crop.ury > crop.lly) view.box = crop;
    }
    double rotate = Number(page.getAttribute("/Rotate", false), 0);
    // Readers round an odd /Rotate down to a quarter turn.
    view.rotate = static_cast<int>(std::lround(rotate)) / 90 * 90;
    view.userUnit = Number(page.getObjectHandle().getKey("/UserUnit"), 1);
    if (view.userUnit <= 0) view.userUnit = 1;
    return view;
}

std::vector<std::uint8_t> WritePdf(QPDF& pdf, const std::string& name) {
    try {
        QPDFWriter w(pdf);
        w.setOutputMemory();
        // Streams go out as they came in, compressed or not, and object
        // streams stay object streams. (qpdf renumbers objects on writing;
        // it has no way to keep the numbers.)
        w.setCompressStreams(false);
        w.setDecodeLevel(qpdf_dl_none);
        w.setObjectStreamMode(qpdf_o_preserve);
        w.write();
        if (pdf.anyWarnings()) Damaged(name, FirstWarning(pdf));
        auto buf = w.getBufferSharedPointer();
        const auto* p = buf->getBuffer();
        return std::vector<std::uint8_t>(p, p + buf->getSize());
    } catch (const EPdfError&) {
        throw;
    } catch (const std::exception& e) {
        Damaged(name, e.what());
    }
}
