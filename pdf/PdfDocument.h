// Opening and writing PDFs through qpdf, with the checks every stamping
// job needs first: a PDF at all, not encrypted, not damaged.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include "pdf/PageGeometry.h"
#include "pdf/PdfError.h"

class QPDFWriter;

// Writes w (set to write to memory) and returns what it wrote.
std::vector<std::uint8_t> WriteToBytes(QPDFWriter& w);

// The file's bytes, its header checked before the rest is read. Raises
// EPdfError (NotPdf) for a file without a PDF header or that is no regular
// file, EFOpenError or EReadError when it cannot be read.
std::vector<std::uint8_t> ReadPdfFile(const std::string& name);

// How a protected document may be opened: by default it is refused.
struct TPdfOpen {
    // Opened with password (none: with the empty user password) and
    // written back with its protection as it was.
    bool keepProtection = false;
    std::string password;
};

// Reads the document and every page's geometry, or raises EPdfError (kind
// NotPdf, Encrypted or Damaged). The bytes must outlive the QPDF.
std::shared_ptr<QPDF> OpenPdf(const std::vector<std::uint8_t>& bytes, const std::string& name,
                              const TPdfOpen& how = {});

// The page as displayed: crop box (falling back to the media box, clipped
// to it), /Rotate and /UserUnit, inherited ones included.
TPageView PageViewOf(QPDFPageObjectHelper& page, const std::string& name, int number);

// The whole document, its objects' streams left as they were read; its
// header version at least minVersion ("1.4"), when given.
std::vector<std::uint8_t> WritePdf(QPDF& pdf, const std::string& name, const std::string& minVersion = {});
