// Text as the seal sees it: one entry per character. The layout, the font
// checks, the design checks and the classic pass all count and place
// characters this way, so it sits below all of them.
#pragma once
#include <string>
#include <vector>

// The UTF-8 text as a list of characters, one entry per code point. Bytes
// that do not form a character (a cut-off sequence at the end, say) are dropped.
std::vector<std::string> SplitDisplayChars(const std::string& text);

// Characters of well-formed UTF-8, or npos with bad set to the offset of
// the first byte that is not: stray continuation bytes, overlong forms,
// surrogate halves and values past U+10FFFF.
std::size_t Utf8Chars(const std::string& s, std::size_t& bad);
