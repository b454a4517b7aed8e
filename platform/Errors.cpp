/*
 * Parses strict decimal integers, resolves colour values to plain RGB, and gives the system's text
 * and short kind names that error reports use.
 */
#include "platform/Errors.h"

#include <climits>
#include <system_error>

#include "platform/Types.h"

bool TryStrToInt(const std::string& text, int& value) {
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    // An empty text or a lone sign is refused.
    if (i == text.size()) return false;
    // The value builds up in long long. Stopping just past INT_MAX + 1 keeps it from overflowing
    // on long digit runs, while "-2147483648" still gets through to the range check below.
    long long v = 0;
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
        if (v > static_cast<long long>(INT_MAX) + 1) return false;
    }
    if (negative) v = -v;
    // This refuses "+2147483648" and "2147483648", which passed the digit loop only because of the
    // negative limit.
    if (v < INT_MIN || v > INT_MAX) return false;
    value = static_cast<int>(v);
    return true;
}

int StrToInt(const std::string& text) {
    int v = 0;
    if (!TryStrToInt(text, v)) throw EConvertError(PlatformMsg::InvalidInteger(text));
    return v;
}

TColor ColorToRGB(TColor c) {
    // A negative value has its top bit set. Only its low byte is looked at, and any unlisted
    // system colour becomes black.
    if (c < 0) {
        // The few system colours the system uses, at their usual values.
        switch (static_cast<std::uint32_t>(c) & 0xFF) {
            case 0x05: return clWhite;                   // window
            case 0x08: return clBlack;                   // window text
            case 0x0F: return RGBColor(240, 240, 240);   // button face
            default: return clBlack;
        }
    }
    // A plain colour keeps its red, green and blue bytes, and its top byte is dropped.
    return c & 0x00FFFFFF;
}

std::string PlatformMsg::SystemReason(int error) { return std::generic_category().message(error); }

const char* ErrorKindName(TErrorKind kind) {
    switch (kind) {
        case TErrorKind::Other: return "other";
        case TErrorKind::Truncated: return "truncated";
        case TErrorKind::BadSignature: return "bad-signature";
        case TErrorKind::UnknownVersion: return "unknown-version";
        case TErrorKind::BadBlock: return "bad-block";
        case TErrorKind::UnknownExtension: return "unknown-extension";
        case TErrorKind::WrongColorCount: return "wrong-color-count";
        case TErrorKind::DamagedData: return "damaged-data";
        case TErrorKind::TooLarge: return "too-large";
        case TErrorKind::TooManyFrames: return "too-many-frames";
        case TErrorKind::MemoryLimit: return "memory-limit";
        case TErrorKind::CannotOpen: return "cannot-open";
        case TErrorKind::CannotCreate: return "cannot-create";
        case TErrorKind::NotPdf: return "not-pdf";
        case TErrorKind::Encrypted: return "encrypted";
        case TErrorKind::DamagedFile: return "damaged-file";
        case TErrorKind::NoSuchPage: return "no-such-page";
        case TErrorKind::OffPage: return "off-page";
        case TErrorKind::BadSeal: return "bad-seal";
        case TErrorKind::SameFile: return "same-file";
        case TErrorKind::Signed: return "signed";
        case TErrorKind::Certified: return "certified";
        case TErrorKind::WrongPassword: return "wrong-password";
        case TErrorKind::NoPassword: return "no-password";
        case TErrorKind::LegacyKey: return "legacy-key";
        case TErrorKind::BadKey: return "bad-key";
        case TErrorKind::KeyMismatch: return "key-mismatch";
        case TErrorKind::Expired: return "expired";
        case TErrorKind::NotYetValid: return "not-yet-valid";
        case TErrorKind::KeyUsage: return "key-usage";
        case TErrorKind::Timestamp: return "timestamp";
        case TErrorKind::BadField: return "bad-field";
        case TErrorKind::Internal: return "internal";
    }
    // This is reached only for a value outside the named kinds.
    return "other";
}
