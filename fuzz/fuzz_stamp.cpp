// Fuzz target: a PDF from anywhere is stamped in memory, with a seal on the
// first and the last page and the cross-page seal over all of them. Errors
// of our own kinds are the expected outcome of bad input; anything else (a
// crash, a foreign exception, a sanitizer report) is a finding.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include "platform/Errors.h"
#include "stamp/PdfStamp.h"

namespace {

std::vector<std::uint8_t>& Seal() {
    static std::vector<std::uint8_t> seal;
    return seal;
}

// A stand-in seal, 40 mm square: a red ring and a block, drawn by hand so
// that the target needs no drawing library.
std::vector<std::uint8_t> StandInSeal() {
    QPDF q;
    q.emptyPDF();
    QPDFObjectHandle page = q.makeIndirectObject(QPDFObjectHandle::parse(
        "<< /Type /Page /MediaBox [0 0 113.386 113.386] /Resources << /ExtGState << /G << /CA 1 /ca 1 >> >> >> >>"));
    page.replaceKey("/Contents", q.newStream(std::string(
        "q /G gs 0.86 0 0 rg 0.86 0 0 RG 6 w 56.7 56.7 m 107 56.7 l S 56.7 6 m 56.7 107 l S\n"
        "45 80 24 20 re f Q\n")));
    QPDFPageDocumentHelper(q).addPage(QPDFPageObjectHelper(page), false);
    QPDFWriter w(q);
    w.setOutputMemory();
    w.write();
    auto b = w.getBufferSharedPointer();
    return std::vector<std::uint8_t>(b->getBuffer(), b->getBuffer() + b->getSize());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Seal() = StandInSeal();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t> pdf(data, data + size);
    TStampJob job;
    job.placements = {{1, 50, 50, 30}, {-1, 100, 120, 0}};
    job.across = {{1, 0, 60, 0}};
    std::vector<std::string> warnings;
    try {
        std::vector<std::uint8_t> out = StampPdf(pdf, "fuzz.pdf", Seal(), job, &warnings);
        // What we wrote must read back as a document we can stamp again.
        (void)ReadPdfPages(out, "stamped");
    } catch (const Exception&) {
    }
    return 0;
}
