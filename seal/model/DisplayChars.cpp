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
