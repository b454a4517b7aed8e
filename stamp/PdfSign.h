// Signing a PDF (PAdES baseline B-B, or B-T with a time-stamp authority):
// the seal's vector form as the signature widget's appearance, placed as
// `stamp` places it, and the signature appended as an incremental update so
// that the bytes before it, and every earlier signature, stay as they were.
#pragma once
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "stamp/PdfStamp.h"
#include "stamp/SignKeys.h"

struct TSignJob {
    TStampPlacement place;      // where the seal appears, as stamp places it
    std::string field;          // the field's name; empty: fieldFallback
    std::string fieldFallback;  // the seal's own name; made unique when taken
    std::string reason, location;
    int certify = 0;            // DocMDP P (1 no changes, 2 form filling, 3 annotations); 0 approval
    std::string tsaUrl;         // empty: B-B
    int tsaTimeoutSeconds = 30;
    std::time_t when = 0;       // the signing time (/M); 0: now
    std::size_t tokenBytesGuess = 6144;  // room kept for the time-stamp token
};

// The signed document: bytes, then the update. Raises EPdfError for a PDF
// that cannot be signed (encrypted, damaged, no such page), ESignError for
// a key that cannot sign, a field name in use, a certification that forbids
// it, or a time-stamp that failed. Nothing is written.
std::vector<std::uint8_t> SignPdf(const std::vector<std::uint8_t>& bytes, const std::string& name,
                                  const std::vector<std::uint8_t>& sealPdf, const TSigningKey& key,
                                  const TSignJob& job);

// File to file, atomically; outName may be inName only with inPlace.
void SignPdfFile(const std::string& inName, const std::string& outName, const std::vector<std::uint8_t>& sealPdf,
                 const TSigningKey& key, const TSignJob& job, bool inPlace);
