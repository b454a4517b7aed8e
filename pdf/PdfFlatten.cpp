#include "pdf/PdfFlatten.h"

#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include "pdf/PdfDocument.h"

std::vector<std::uint8_t> FlattenedForDisplay(const std::vector<std::uint8_t>& bytes, const std::string& name) {
    auto pdf = OpenPdf(bytes, name);
    try {
        // As a reader shows the page on screen: hidden and invisible ones left out.
        QPDFPageDocumentHelper(*pdf).flattenAnnotations(0, an_invisible | an_hidden | an_no_view);
        QPDFWriter w(*pdf);
        w.setOutputMemory();
        return WriteToBytes(w);
    } catch (const EPdfError&) {
        throw;
    } catch (const std::exception& e) {
        throw EPdfError(TErrorKind::DamagedFile, name + " cannot be shown: " + e.what());
    }
}
