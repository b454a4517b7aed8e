// Stamping a seal onto an existing PDF. The seal comes in as a one-page PDF
// (what the seal's PDF renderer writes); it is imported once as a form
// XObject and every placement draws that one object, so a seal on a hundred
// pages adds its drawing to the file once.
//
// Positions are what the reader sees: millimetres from the top-left corner
// of the page as displayed (its crop box, turned by its /Rotate).
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "pdf/PdfError.h"

// The seal centred at (xMm, yMm) on one page. page counts from 1; a
// negative page counts from the end (-1 is the last page).
struct TStampPlacement {
    int page = 1;
    double xMm = 0;
    double yMm = 0;
    double rotateDeg = 0;  // clockwise, as seen on the page
};

// The cross-page seal: the seal cut into one vertical strip a page over
// pages firstPage..lastPage (same counting as TStampPlacement::page; 0 for
// lastPage means the last page). Strip k, from the left, sits on the k-th
// page of the range against its right edge, the seal's centre yMm from the
// top, so that the fanned-out pages show the whole seal.
//
// Over many pages the strips would be too thin to see, so the pages are
// grouped, each group with a whole seal cut into its strips: at most
// `group` pages a group (0: kAcrossGroup), as evenly as they divide.
struct TAcrossPlacement {
    int firstPage = 1;
    int lastPage = 0;
    double yMm = 0;
    int group = 0;
};

inline constexpr int kAcrossGroup = 6;
// A strip narrower than this is hard to match up again, and is warned of.
inline constexpr double kNarrowStripMm = 5;

// The sizes of the groups `pages` pages fall into, in page order: at most
// `group` each (0: kAcrossGroup), none of a single page.
std::vector<int> AcrossGroups(int pages, int group);

struct TStampJob {
    std::vector<TStampPlacement> placements;
    std::vector<TAcrossPlacement> across;
    // A protected document is stamped with its protection kept. One that
    // needs a password to open is opened with this one.
    std::string password;
};

// The page size as displayed, in millimetres.
struct TPdfPageSize {
    double widthMm = 0;
    double heightMm = 0;
};

// Checks that bytes are a PDF we can stamp (not encrypted, not damaged) and
// returns its page sizes. Raises EPdfError; name is used in the messages.
std::vector<TPdfPageSize> ReadPdfPages(const std::vector<std::uint8_t>& pdf, const std::string& name);

// The same for a file, read as stamping reads it, and refusing what
// stamping refuses (a signed document too), so that a preview never shows
// what cannot be stamped. Raises EPdfError, EFOpenError or EReadError.
std::vector<TPdfPageSize> ReadStampablePdf(const std::string& file, const std::string& password = {});

// The stamped document. Raises EPdfError for a document or seal that cannot
// be read, a signed document (stamping rewrites the file, which would break
// its signatures; kind Signed, naming them) and for a placement off its
// page; nothing is half done.
// Warnings (a strip too narrow) go to warnings when given.
std::vector<std::uint8_t> StampPdf(const std::vector<std::uint8_t>& pdf, const std::string& name,
                                   const std::vector<std::uint8_t>& sealPdf, const TStampJob& job,
                                   std::vector<std::string>* warnings = nullptr);

// File to file. outName may name inName only when inPlace is set; the output
// replaces its target atomically, so a failure leaves it as it was.
void StampPdfFile(const std::string& inName, const std::string& outName,
                  const std::vector<std::uint8_t>& sealPdf, const TStampJob& job, bool inPlace,
                  std::vector<std::string>* warnings = nullptr);

// What StampPdfFile does around its stamping, for any stamping of a whole
// document: the input read as stamping reads it, the same-file rule, the
// hard-link warning and the atomic write.
void StampFileToFile(const std::string& inName, const std::string& outName, bool inPlace,
                     const std::function<std::vector<std::uint8_t>(const std::vector<std::uint8_t>&)>& stamp,
                     std::vector<std::string>* warnings = nullptr);
