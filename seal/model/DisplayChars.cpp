#include "seal/model/DisplayChars.h"

#include <cstdint>

std::vector<std::string> SplitDisplayChars(const std::string& text) {
    std::vector<std::string> chars;
    const auto* s = reinterpret_cast<const std::uint8_t*>(text.data());
    std::size_t n = text.size(), i = 0;
    while (i < n) {
        std::uint8_t b = s[i];
        std::size_t len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
        bool ok = len != 0 && i + len <= n;
        for (std::size_t k = 1; ok && k < len; ++k) ok = (s[i + k] & 0xC0) == 0x80;
        if (ok && len >= 2) {
            // Overlong forms and code points beyond U+10FFFF or in the
            // surrogate range are not characters either.
            std::uint32_t cp = len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
            for (std::size_t k = 1; k < len; ++k) cp = (cp << 6) | (s[i + k] & 0x3F);
            static constexpr std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
            ok = cp >= least[len] && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
        }
        if (ok) {
            chars.emplace_back(text, i, len);
            i += len;
        } else {
            ++i;  // not part of a character: dropped, as a cut-off lead byte is
        }
    }
    return chars;
}

// Characters of well-formed UTF-8, or npos with the offset of the first
// byte that is not: stray continuation bytes, overlong forms, surrogate
// halves (as CESU or WTF-8 write them) and values past U+10FFFF.
std::size_t Utf8Chars(const std::string& s, std::size_t& bad) {
    std::size_t chars = 0;
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const std::size_t n = s.size();
    for (std::size_t i = 0; i < n; ++chars) {
        const unsigned c = p[i];
        std::size_t len = 0;
        unsigned min = 0, cp = 0;
        if (c < 0x80) len = 1, cp = c;
        else if ((c & 0xE0) == 0xC0) len = 2, cp = c & 0x1F, min = 0x80;
        else if ((c & 0xF0) == 0xE0) len = 3, cp = c & 0x0F, min = 0x800;
        else if ((c & 0xF8) == 0xF0) len = 4, cp = c & 0x07, min = 0x10000;
        bool ok = len > 0 && i + len <= n;
        for (std::size_t k = 1; ok && k < len; ++k) {
            ok = (p[i + k] & 0xC0) == 0x80;
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        if (!ok || cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            bad = i;
            return std::string::npos;
        }
        i += len;
    }
    return chars;
}
