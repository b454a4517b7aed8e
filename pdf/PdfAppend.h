// Appending an incremental update to a PDF: the objects that changed and
// the new ones, written after the file's last byte with a cross-reference
// section that points back to the previous one. The bytes before are never
// touched, which is what keeps earlier signatures valid. qpdf reads the
// file and holds the edits; it has no append mode, so the writing is ours.
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <qpdf/QPDF.hh>

class TPdfAppender {
public:
    // pdf must have been read from original, which must outlive this.
    TPdfAppender(QPDF& pdf, const std::vector<std::uint8_t>& original);

    // An object of the original that was edited and goes into the update.
    void MarkChanged(QPDFObjectHandle object);
    // The object's body as given, in place of its unparsed form (a
    // signature dictionary whose offsets the caller needs).
    void SetBody(QPDFObjectHandle object, std::string body);

    struct TResult {
        std::vector<std::uint8_t> bytes;             // the original, then the update
        std::map<QPDFObjGen, std::size_t> bodyAt;    // where each SetBody body starts
    };
    // The whole file: every marked object, and every object made since
    // construction (new object numbers), then an xref table after a table
    // (hybrid files included) or an xref stream after a stream.
    TResult Write() const;

private:
    QPDF& pdf_;
    const std::vector<std::uint8_t>& original_;
    int firstNew_;
    std::set<QPDFObjGen> changed_;
    std::map<QPDFObjGen, std::string> bodies_;
};

// Where the last cross-reference section starts (the number after the
// file's last "startxref"), and whether it is a stream; -1 when missing.
struct TLastXref {
    long long offset = -1;
    bool isStream = false;
};
TLastXref FindLastXref(const std::vector<std::uint8_t>& bytes);
