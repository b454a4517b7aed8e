// Verifying the signatures of a PDF: each one's integrity (digest and
// signature over its byte ranges), coverage, level, chain and validity at
// signing time, and — what common checkers miss — what every later
// revision changed: new signatures and form filling are allowed as DocMDP
// allows them, anything else is reported as modified, naming the page or
// object. Nothing of OpenSSL or qpdf shows through this header.
#pragma once
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

struct TSignatureReport {
    std::string field;
    int page = 0;                 // of its widget; 0 when on no page
    std::string subFilter;        // "ETSI.CAdES.detached", "adbe.pkcs7.detached", ...
    std::string signer;           // "CN, O"
    std::string signerCn, signerOrg;
    std::string reason, location;
    std::time_t signedAt = 0;     // /M; 0 when absent or unreadable
    std::string algorithm;        // "SHA-256 with RSA 2048"
    int certification = 0;        // DocMDP P of a certification signature, else 0

    // Byte ranges: [0 a b c]; covering means starting at 0, leaving out
    // exactly the /Contents value, and ending where a revision ends.
    std::vector<long long> byteRange;
    bool coversRevision = false;
    bool coversWholeFile = false;  // no bytes after this signature's revision
    long long revisionEnd = 0;
    long long fileSize = 0;

    bool digestValid = false;      // the message-digest attribute is the ranges' hash
    bool signatureValid = false;   // the signature over the signed attributes
    bool hasSigningTime = false;   // PAdES forbids it
    bool hasSigningCertificateV2 = false;

    // RFC 3161 token in the unsigned attributes (B-T).
    bool hasTimestamp = false;
    bool timestampValid = false;   // readable, imprint matches, token signature sound
    std::time_t timestampTime = 0;
    std::string timestampAuthority;
    bool timestampTrusted = false;

    std::string level;             // "B-B", "B-T", or "" when not PAdES
    bool chainTrusted = false;
    std::vector<std::string> chain;  // subject names, signer first
    std::string chainProblem;
    bool certValidAtSigning = false;
    std::time_t certNotBefore = 0, certNotAfter = 0;

    std::vector<std::string> allowedChanges;  // after this signature, allowed
    std::vector<std::string> modifications;   // after this signature, not allowed
    std::vector<std::string> problems;        // why the signature itself is invalid

    bool Valid() const { return problems.empty() && digestValid && signatureValid && coversRevision; }
    bool Ok() const { return Valid() && chainTrusted && certValidAtSigning && modifications.empty(); }
};

struct TVerifyOptions {
    std::vector<std::string> trustFiles;  // PEM anchors, beside the system store
    bool systemStore = true;
};

// Raises EPdfError for a file that is not a readable PDF, ESignError
// (CannotRead) for an anchor file that cannot be read.
std::vector<TSignatureReport> VerifyPdf(const std::vector<std::uint8_t>& bytes, const std::string& name,
                                        const TVerifyOptions& options);
