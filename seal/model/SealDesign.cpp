/*
 * Turns design values into what the model uses and checks them: a named ink or #RRGGBB text into a
 * colour, a name seal's text with its suffix, and a text field against byte, UTF-8 and character
 * limits. It also words range problems, as engine messages or as plain text. Each failure raises
 * EDesignError naming its field.
 */
#include "seal/model/SealDesign.h"

#include <cmath>
#include <cstdio>

#include "seal/model/DesignFields.h"
#include "seal/model/DesignLimits.h"
#include "seal/model/DisplayChars.h"

TColor DesignInkColor(const std::string& ink) {
    for (const TSealInk& named : SealInks)
        if (ink == named.Name) return named.Color;
    auto hex = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    bool ok = ink.size() == 7 && ink[0] == '#';
    for (std::size_t i = 1; ok && i < 7; ++i) ok = hex(ink[i]) >= 0;
    if (!ok)
        throw EDesignError("ink", TMessageKind::InkUnknown, {ink});
    // Each pair of digits is one channel: "#C81E1E" gives 0xC8 = 200 red, 0x1E = 30 green and 30
    // blue.
    auto byte = [&](std::size_t i) { return hex(ink[i]) * 16 + hex(ink[i + 1]); };
    return RGBColor(byte(1), byte(3), byte(5));
}

std::string NameSealText(const TDesignName& name) {
    if (!name.AutoSuffix) return name.Text + name.Suffix;
    // Counted in characters, not bytes, so a two-character CJK name (six bytes) still gets 之印.
    const std::size_t n = SplitDisplayChars(name.Text).size();
    if (n == 2) return name.Text + "之印";
    if (n == 3) return name.Text + "印";
    return name.Text;
}

EConvertError EDesignError::Rebased(const std::string& field, const EDesignError& inner) {
    if (const TMessage* said = inner.Said()) {
        TMessage m = *said;
        m.Field = field;
        return EConvertError(m);
    }
    // An inner error built from plain text reads "field: problem", so the inner field and its ": "
    // are cut off and the new field is put in their place.
    return EConvertError(field + ": " + std::string(inner.what()).substr(inner.Field().size() + 2));
}

namespace {

std::string Num(double v) {
    char buf[32];
    // %g keeps at most six significant digits and drops trailing zeros: 42 prints as "42", 1.2 as
    // "1.2".
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

}  // namespace

// No character takes more than four bytes, so a text over 4 × maxChars bytes can never pass the
// count: with maxChars 10, 41 bytes are refused before any decoding.
void CheckDesignText(const std::string& field, const std::string& text, std::size_t maxChars) {
    // Checked on bytes first: a text far too long is refused unread.
    if (text.size() > 4 * maxChars)
        throw EDesignError(field, TMessageKind::TextTooManyBytes, {std::to_string(text.size()), std::to_string(maxChars)});
    std::size_t bad = 0;
    const std::size_t chars = Utf8Chars(text, bad);
    if (chars == std::string::npos) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "0x%02X", static_cast<unsigned char>(text[bad]));
        throw EDesignError(field, TMessageKind::TextNotUtf8, {hex, std::to_string(bad)});
    }
    if (chars > maxChars)
        throw EDesignError(field, TMessageKind::TextTooManyChars, {std::to_string(chars), std::to_string(maxChars)});
}

std::pair<TMessageKind, std::vector<std::string>> RangeProblem(const std::string& value, const TDesignRange& r) {
    if (r.Step > 0) return {TMessageKind::OutOfRangeSteps, {value, Num(r.Min), Num(r.Max), r.Unit, Num(r.Step)}};
    if (*r.Unit) return {TMessageKind::OutOfRangeUnit, {value, Num(r.Min), Num(r.Max), r.Unit}};
    return {TMessageKind::OutOfRange, {value, Num(r.Min), Num(r.Max)}};
}

std::string DescribeRange(const TDesignRange& r) {
    std::string s = Num(r.Min) + " to " + Num(r.Max);
    // *r.Unit is true for a non-empty unit: 0 to 100, unit "mm", step 0.5 reads "0 to 100 mm in
    // 0.5 mm steps".
    if (*r.Unit) s += std::string(" ") + r.Unit;
    if (r.Step > 0) s += " in " + Num(r.Step) + " " + r.Unit + " steps";
    return s;
}

