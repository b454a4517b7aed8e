// What the revisions after a signature changed, object by object: the
// revision as it was signed against the document as it is now.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <qpdf/QPDF.hh>

struct TRevisionChanges {
    bool readable = true;                 // the signed revision could be read on its own
    std::vector<std::string> allowed;     // new signatures, their widgets, form filling
    std::vector<std::string> modified;    // everything else, naming the page or object
};

// bytes[0, revisionEnd) is the signed revision; now is the whole file read.
// certification is the document's DocMDP P (0 when not certified): 1 allows
// nothing, 3 also allows annotations.
TRevisionChanges ChangesSince(const std::vector<std::uint8_t>& bytes, std::size_t revisionEnd, QPDF& now,
                              int certification);
