/*
 * Chooses the installed font family a seal's glyphs are drawn in and finds the characters that no
 * installed family can draw. ChooseFace does the matching over plain lists of names, so
 * ResolveFace only supplies the families installed now and asks Qt for its default face last.
 * MissingCharacters opens the chosen family exactly as OutlineFont sets it up, and opens the other
 * installed families only once a character is missing from it. The message helpers turn a
 * substitution or a list of missing characters into a TMessage, and the string forms return that
 * message's English text.
 */
#include "seal/render/FontResolve.h"

#include <QChar>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QRawFont>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <optional>

#include "seal/model/DisplayChars.h"

namespace {

// Compared through QString with Qt's case folding, not byte by byte, so names in any script match
// regardless of case.
bool SameName(const std::string& a, const std::string& b) {
    return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) == 0;
}

// Returns the installed spelling, not the one asked for; the first match in the list's order wins.
std::optional<std::string> FindInstalled(const std::string& name, const std::vector<std::string>& installed) {
    for (const std::string& f : installed)
        if (SameName(f, name)) return f;
    return std::nullopt;
}

// The first code point of one display character, or 0 for an empty string; any further code points
// in it are ignored.
char32_t CodePoint(const std::string& ch) {
    const QString s = QString::fromUtf8(ch.data(), static_cast<qsizetype>(ch.size()));
    return s.isEmpty() ? 0 : s.toUcs4().value(0);
}

// Characters that occupy no glyph: a face lacking them draws nothing amiss.
bool NeedsNoGlyph(char32_t cp) {
    // The char32_t overload, so characters beyond the Basic Multilingual Plane are classified too.
    switch (QChar::category(cp)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Separator_Space:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        return false;
    }
}

bool Has(const QRawFont& face, char32_t cp) { return face.isValid() && face.supportsCharacter(cp); }

// At least four hex digits: 0xE000 gives "U+E000", 0x20000 gives "U+20000".
std::string Hex(char32_t cp) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(cp));
    return buf;
}

}  // namespace

const std::vector<std::string>& ClassicFaceOrder() {
    static const std::vector<std::string> order{"方正小标宋简体", "宋体", "SimSun", "Noto Serif CJK SC",
                                                "AR PL UMing CN"};
    return order;
}

TFaceChoice ChooseFace(const std::string& requested, const std::vector<std::string>& installed,
                       const std::vector<std::string>& preferred, const std::string& systemDefault) {
    TFaceChoice c;
    c.Requested = requested;
    // An empty request goes straight to the preferred order and is never marked as substituted.
    if (!requested.empty()) {
        if (auto f = FindInstalled(requested, installed)) {
            c.Family = *f;
            return c;
        }
        // Stays set even when the search below ends at systemDefault.
        c.Substituted = true;
    }
    for (const std::string& p : preferred)
        if (auto f = FindInstalled(p, installed)) {
            c.Family = *f;
            return c;
        }
    c.Family = systemDefault;
    return c;
}

TFaceChoice ResolveFace(const std::string& requested) {
    std::vector<std::string> installed;
    for (const QString& f : QFontDatabase::families()) installed.push_back(f.toStdString());
    // Qt's own default is asked for only when nothing else fits: finding it
    // opens a face.
    TFaceChoice c = ChooseFace(requested, installed, ClassicFaceOrder(), std::string());
    // ChooseFace was given an empty systemDefault, so an empty Family here means that no requested
    // or preferred face is installed.
    if (c.Family.empty()) c.Family = QFontInfo(QFont()).family().toStdString();
    return c;
}

std::string SubstitutionWarning(const TFaceChoice& choice) {
    if (!choice.Substituted) return {};
    return SubstitutionMessage(choice).English();
}

TMessage SubstitutionMessage(const TFaceChoice& choice) {
    return {TMessageKind::FaceNotInstalled, {choice.Requested, choice.Family}};
}

QFont OutlineFont(const std::string& family, bool bold) {
    QFont f(QString::fromStdString(family));
    f.setBold(bold);
    f.setPixelSize(kOutlineEmPx);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(false);
    return f;
}

std::vector<std::string> MissingCharacters(const std::string& text, const std::string& family, bool bold) {
    std::vector<std::string> missing;
    std::vector<char32_t> seen;
    const QRawFont primary = QRawFont::fromFont(OutlineFont(family, bold));
    std::optional<std::vector<QRawFont>> others;  // made only when the face itself falls short
    for (const std::string& ch : SplitDisplayChars(text)) {
        const char32_t cp = CodePoint(ch);
        // Each code point is checked once; seen keeps the first occurrence, so the result stays in
        // text order with no duplicates.
        if (NeedsNoGlyph(cp) || std::find(seen.begin(), seen.end(), cp) != seen.end()) continue;
        seen.push_back(cp);
        if (Has(primary, cp)) continue;
        if (!others) {
            others.emplace();
            // Every installed family is opened, at most once per call, and only when the first
            // character the primary face lacks is met.
            for (const QString& f : QFontDatabase::families()) others->push_back(QRawFont::fromFont(QFont(f)));
        }
        // A character another face can supply is not reported; only one that no face has is.
        if (std::none_of(others->begin(), others->end(), [&](const QRawFont& f) { return Has(f, cp); }))
            missing.push_back(ch);
    }
    return missing;
}

std::string MissingCharactersMessage(const std::vector<std::string>& characters) {
    return MissingCharactersProblem(characters).English();
}

TMessage MissingCharactersProblem(const std::vector<std::string>& characters, const std::string& field) {
    std::string list;
    for (const std::string& ch : characters) {
        if (!list.empty()) list += ", ";
        list += Hex(CodePoint(ch)) + " \"" + ch + "\"";
    }
    // Exactly one character takes the singular kind; none or several take the plural.
    return {characters.size() == 1 ? TMessageKind::CharacterMissing : TMessageKind::CharactersMissing, {list}, field};
}
