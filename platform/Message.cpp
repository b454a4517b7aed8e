/*
 * Keeps a stable name and an English pattern for each message kind, and fills the patterns with
 * arguments. Entry is the single lookup: MessageKindName and MessageSource each return one half of
 * its pair. TMessage::EnglishText passes the pattern and Args to FillMessage, English adds the
 * Field prefix, and EnglishTexts renders a list in order. Patterns are string literals, so the
 * returned pointers stay valid for the whole program.
 */
#include "platform/Message.h"

// lupdate reads the sources below by this marker; the platform layer has no Qt.
#ifndef QT_TRANSLATE_NOOP
#define QT_TRANSLATE_NOOP(scope, text) text
#endif

namespace {

// name is a hyphenated identifier; source is the untranslated pattern with %1 to %9 placeholders.
struct TEntry {
    const char* name;
    const char* source;
};

// A switch, so that a kind added without its text is a compiler warning.
TEntry Entry(TMessageKind kind) {
    // Names do not follow the enumerators mechanically: CarriedMovedInside is
    // "moved-inside-border" and FileKeyNotUtf8 is "file-field-name-not-utf8". Code that matches on
    // names needs these exact strings.
    switch (kind) {
    case TMessageKind::RunCompressedArc:
        // Placeholders are positional, so a pattern can use them in any order without the caller
        // changing: here args[0] fills %1 and args[3] fills "compressed to %4".
        return {"run-compressed", QT_TRANSLATE_NOOP("TMessage", "%1 characters do not fit over %2 degrees at width ratio %3; compressed to %4")};
    case TMessageKind::RunCompressedStraight:
        return {"run-compressed-straight", QT_TRANSLATE_NOOP("TMessage", "%1 mm of text in %2 mm; compressed to width ratio %3")};
    case TMessageKind::LineCompressed:
        // The quotes are literal and go around whatever fills %1.
        return {"line-compressed", QT_TRANSLATE_NOOP("TMessage", "'%1' is %2 mm wide, the border allows %3 mm; compressed to width ratio %4")};
    case TMessageKind::ItemsOverlap:
        return {"items-overlap", QT_TRANSLATE_NOOP("TMessage", "%1 and %2 overlap")};
    case TMessageKind::ItemsTooClose:
        return {"items-too-close", QT_TRANSLATE_NOOP("TMessage", "%1 and %2 come within %3 mm")};
    case TMessageKind::TitleLoweredOverItems:
        // Like many patterns here, it starts in lower case with no subject, reading on after the
        // "Field: " prefix that English adds when Field is set.
        return {"title-lowered-over-items", QT_TRANSLATE_NOOP("TMessage", "lowered from %1 mm to %2 mm to pass over the items below it")};
    case TMessageKind::TitleArcLowered:
        return {"title-lowered", QT_TRANSLATE_NOOP("TMessage", "%1 characters do not fit over %2 degrees at width ratio %3; lowered from %4 mm to %5 mm")};
    case TMessageKind::TitleArcOverrun:
        return {"title-overrun", QT_TRANSLATE_NOOP("TMessage", "%1 characters need %2 degrees at width ratio %3 and %4 mm high; they run past the other items")};
    case TMessageKind::LineMovedUp:
        return {"line-moved-up", QT_TRANSLATE_NOOP("TMessage", "moved up %1 mm to keep clear of the code")};
    case TMessageKind::LineLoweredMovedUp:
        return {"line-lowered-moved-up", QT_TRANSLATE_NOOP("TMessage", "lowered from %1 mm to %2 mm and moved up to keep clear of the code")};
    case TMessageKind::RectTitleSquashed:
        return {"rect-title-squashed", QT_TRANSLATE_NOOP("TMessage", "%1 characters do not fit the frame's top at %2 mm high and width ratio %3; compressed to %4")};
    case TMessageKind::RectTitleLowered:
        return {"rect-title-lowered", QT_TRANSLATE_NOOP("TMessage", "%1 characters lowered from %2 mm to %3 mm at width ratio %4 to fit the frame's top")};
    case TMessageKind::RectTitleCompressed:
        return {"rect-title-compressed", QT_TRANSLATE_NOOP("TMessage", "%1 characters do not fit the frame's top at width ratio %2; compressed to %3")};
    case TMessageKind::EmblemOutside:
        return {"emblem-outside", QT_TRANSLATE_NOOP("TMessage", "its %1 mm box %2 mm below the centre reaches outside the %3 x %4 mm seal")};
    case TMessageKind::FaceNotInstalled:
        // A whole sentence with its own subject and capital letter.
        return {"face-not-installed", QT_TRANSLATE_NOOP("TMessage", "The face '%1' is not installed; using '%2'")};
    case TMessageKind::CarriedMovedInside:
        return {"moved-inside-border", QT_TRANSLATE_NOOP("TMessage", "moved from %1 mm to %2 mm to sit inside the border")};
    case TMessageKind::CarriedLoweredInside:
        return {"lowered-inside-border", QT_TRANSLATE_NOOP("TMessage", "lowered from %1 mm to %2 mm to sit inside the border")};
    case TMessageKind::CarriedTitleLoweredInside:
        return {"lowered-inside-ring", QT_TRANSLATE_NOOP("TMessage", "lowered from %1 mm to %2 mm to sit inside the ring")};
    case TMessageKind::RunCannotPlace:
        return {"run-cannot-place", QT_TRANSLATE_NOOP("TMessage", "%1 characters %2 mm high cannot be placed over %3 degrees without overlapping")};
    case TMessageKind::TextTallerThanFrame:
        return {"taller-than-frame", QT_TRANSLATE_NOOP("TMessage", "%1 mm does not fit inside the frame")};
    case TMessageKind::TextNoRoomInRing:
        return {"no-room-in-ring", QT_TRANSLATE_NOOP("TMessage", "%1 mm leaves no room inside the ring; allowed up to %2 mm")};
    case TMessageKind::LineOutsideBorder:
        return {"line-outside-border", QT_TRANSLATE_NOOP("TMessage", "%1 mm puts the line outside the border")};
    case TMessageKind::NameTooLong:
        // Takes three arguments: the quoted text, the height it would get, then the smallest
        // height allowed.
        return {"name-too-long", QT_TRANSLATE_NOOP("TMessage", "'%1' is too long for this name seal: on one line or two its letters would be %2 mm high; allowed at least %3 mm")};
    case TMessageKind::NameMarginNoRoom:
        return {"name-margin-no-room", QT_TRANSLATE_NOOP("TMessage", "%1 mm leaves no room for %2 characters")};
    case TMessageKind::CharacterMissing:
        // Singular and plural are separate kinds, so the caller picks the kind by count.
        return {"character-missing", QT_TRANSLATE_NOOP("TMessage", "No installed face has the character %1")};
    case TMessageKind::CharactersMissing:
        return {"characters-missing", QT_TRANSLATE_NOOP("TMessage", "No installed face has the characters %1")};
    case TMessageKind::EmblemUnreadable:
        return {"emblem-unreadable", QT_TRANSLATE_NOOP("TMessage", "cannot read '%1': %2")};
    case TMessageKind::GifPlacedSize:
        return {"gif-placed-size", QT_TRANSLATE_NOOP("TMessage", "a GIF records no size; office programs place this one at %1 mm wide, not its true %2 mm")};
    case TMessageKind::DpiOutOfRange:
        return {"dpi-out-of-range", QT_TRANSLATE_NOOP("TMessage", "%1 DPI is out of range; allowed %2 to %3")};
    case TMessageKind::PixelCap:
        // Nine arguments, the most FillMessage can fill. It reads one digit after %, so "%10"
        // would come out as the first argument followed by 0.
        return {"pixel-cap", QT_TRANSLATE_NOOP("TMessage", "A %1 x %2 mm seal at %3 DPI is %4 x %5 pixels (%6 megapixels), more than the %7 megapixel limit; lower the resolution to %8 DPI or less (--dpi), or the longer side to %9 pixels or less (--px)")};
    case TMessageKind::InkUnknown:
        // The allowed inks are fixed in the text; only the rejected input fills %1.
        return {"ink-unknown", QT_TRANSLATE_NOOP("TMessage", "'%1' is not an ink; allowed red, green, blue, purple or #RRGGBB")};
    case TMessageKind::OutOfRange:
        return {"out-of-range", QT_TRANSLATE_NOOP("TMessage", "%1 is out of range; allowed %2 to %3")};
    case TMessageKind::OutOfRangeUnit:
        return {"out-of-range-unit", QT_TRANSLATE_NOOP("TMessage", "%1 is out of range; allowed %2 to %3 %4")};
    case TMessageKind::OutOfRangeSteps:
        // %4, the unit, appears twice, and every occurrence is filled, so five arguments suffice:
        // {"size", "10", "60", "mm", "0.5"} gives "size is out of range; allowed 10 to 60 mm in
        // 0.5 mm steps".
        return {"out-of-range-steps", QT_TRANSLATE_NOOP("TMessage", "%1 is out of range; allowed %2 to %3 %4 in %5 %4 steps")};
    case TMessageKind::NotMultiple:
        // Here %2 and %3 each appear twice, with %3 as the unit throughout.
        return {"not-multiple", QT_TRANSLATE_NOOP("TMessage", "%1 is not a multiple of %2 %3; allowed %4 to %5 %3 in %2 %3 steps")};
    case TMessageKind::IndexOutOfRange:
        // The lower bound 0 is fixed; %2 is the highest index allowed.
        return {"index-out-of-range", QT_TRANSLATE_NOOP("TMessage", "%1 is out of range; allowed 0 to %2")};
    case TMessageKind::TextTooManyBytes:
        // The first number counts bytes, but the limit counts characters.
        return {"text-too-many-bytes", QT_TRANSLATE_NOOP("TMessage", "%1 bytes of text; allowed at most %2 characters")};
    case TMessageKind::TextNotUtf8:
        return {"text-not-utf8", QT_TRANSLATE_NOOP("TMessage", "is not UTF-8 text: byte %1 at offset %2 starts no character")};
    case TMessageKind::TextTooManyChars:
        return {"text-too-many-characters", QT_TRANSLATE_NOOP("TMessage", "%1 characters; allowed at most %2")};
    case TMessageKind::RoundTwoDiameters:
        return {"round-two-diameters", QT_TRANSLATE_NOOP("TMessage", "a round seal has one diameter; width %1 mm and height %2 mm differ")};
    case TMessageKind::CornersOnlyOnRect:
        return {"corners-only-on-rect", QT_TRANSLATE_NOOP("TMessage", "only a rectangle has corners; allowed 0 for this shape")};
    case TMessageKind::RingsLeaveNoRoom:
        return {"rings-leave-no-room", QT_TRANSLATE_NOOP("TMessage", "the rings are %1 mm deep and leave no room inside a %2 mm seal")};
    case TMessageKind::ArcEndBeforeStart:
        return {"arc-end-before-start", QT_TRANSLATE_NOOP("TMessage", "%1 is before the start %2; allowed %3 to 180 degrees")};
    case TMessageKind::TooManyLines:
        return {"too-many-lines", QT_TRANSLATE_NOOP("TMessage", "%1 lines; allowed at most %2")};
    case TMessageKind::EmblemFileEmpty:
        return {"emblem-file-empty", QT_TRANSLATE_NOOP("TMessage", "is empty; allowed the path of an SVG or PNG picture")};
    case TMessageKind::NameNeedsRect:
        return {"name-needs-rect", QT_TRANSLATE_NOOP("TMessage", "a name seal is a rectangle; allowed only with shape kind rect")};
    case TMessageKind::PresetUnknown:
        return {"preset-unknown", QT_TRANSLATE_NOOP("TMessage", "'%1' is not a preset; allowed %2")};
    case TMessageKind::StrictRefused:
        return {"strict-refused", QT_TRANSLATE_NOOP("TMessage", "the seal's items overlap or come too near (see the warnings); nothing written")};
    case TMessageKind::NotMillimetres:
        return {"not-millimetres", QT_TRANSLATE_NOOP("TMessage", "'%1' is not a number of millimetres")};
    case TMessageKind::RoundOneSize:
        return {"round-one-size", QT_TRANSLATE_NOOP("TMessage", "a round seal has one diameter; use --shape oval for %1")};
    case TMessageKind::NotArc:
        return {"not-arc", QT_TRANSLATE_NOOP("TMessage", "'%1' is not START,END in degrees, or auto")};
    case TMessageKind::NotDegrees:
        return {"not-degrees", QT_TRANSLATE_NOOP("TMessage", "'%1' is not a number of degrees")};
    case TMessageKind::ExpectedText:
        return {"expected-text", QT_TRANSLATE_NOOP("TMessage", "expected a text, got %1")};
    case TMessageKind::ExpectedNumber:
        return {"expected-number", QT_TRANSLATE_NOOP("TMessage", "expected a number, got %1")};
    case TMessageKind::ExpectedBool:
        return {"expected-bool", QT_TRANSLATE_NOOP("TMessage", "expected true or false, got %1")};
    case TMessageKind::ExpectedWhole:
        return {"expected-whole-number", QT_TRANSLATE_NOOP("TMessage", "expected a whole number, got %1")};
    case TMessageKind::ExpectedObject:
        return {"expected-object", QT_TRANSLATE_NOOP("TMessage", "expected an object, got %1")};
    case TMessageKind::ExpectedList:
        return {"expected-list", QT_TRANSLATE_NOOP("TMessage", "expected a list, got %1")};
    case TMessageKind::ExpectedArc:
        // The escaped quotes come out as plain double quotes in the text.
        return {"expected-arc", QT_TRANSLATE_NOOP("TMessage", "expected \"auto\" or {\"start\", \"end\"}, got %1")};
    case TMessageKind::ExpectedEmblem:
        return {"expected-emblem", QT_TRANSLATE_NOOP("TMessage", "expected \"none\" or an object, got %1")};
    case TMessageKind::LoneSurrogate:
        // The doubled backslash in the literal leaves a single backslash before each u in the
        // text.
        return {"lone-surrogate", QT_TRANSLATE_NOOP("TMessage", "holds half a character (a lone \\ud800-\\udfff escape); not text")};
    case TMessageKind::UnknownField:
        return {"unknown-field", QT_TRANSLATE_NOOP("TMessage", "unknown field; allowed %1")};
    case TMessageKind::ShapeUnknown:
        return {"shape-unknown", QT_TRANSLATE_NOOP("TMessage", "'%1' is not a shape; allowed round, oval, rect")};
    case TMessageKind::ArcNeedsBoth:
        return {"arc-needs-both", QT_TRANSLATE_NOOP("TMessage", "an explicit arc needs both start and end, in degrees")};
    case TMessageKind::EmblemBuiltinOrFile:
        return {"emblem-builtin-or-file", QT_TRANSLATE_NOOP("TMessage", "an emblem is builtin or a file, not both")};
    case TMessageKind::EmblemNeither:
        // The builtin range 0 to 24 is written into the text.
        return {"emblem-neither", QT_TRANSLATE_NOOP("TMessage", "missing; an emblem object names \"builtin\" (0 to 24) or \"file\"")};
    case TMessageKind::StyleUnknown:
        return {"style-unknown", QT_TRANSLATE_NOOP("TMessage", "'%1' is not a style; allowed yang (ink characters), yin (white characters on ink)")};
    case TMessageKind::FormatMissing:
        return {"format-missing", QT_TRANSLATE_NOOP("TMessage", "missing; expected \"%1\"")};
    case TMessageKind::FormatWrong:
        return {"format-wrong", QT_TRANSLATE_NOOP("TMessage", "'%1' is not a seal design; expected \"%2\"")};
    case TMessageKind::VersionMissing:
        return {"version-missing", QT_TRANSLATE_NOOP("TMessage", "missing; expected 1")};
    case TMessageKind::VersionWrong:
        return {"version-wrong", QT_TRANSLATE_NOOP("TMessage", "%1 is not supported; allowed 1")};
    case TMessageKind::NotJson:
        return {"not-json", QT_TRANSLATE_NOOP("TMessage", "not JSON: %1 at byte %2")};
    case TMessageKind::NotJsonObject:
        return {"not-json-object", QT_TRANSLATE_NOOP("TMessage", "expected a JSON object at the top")};
    case TMessageKind::FileNotUtf8:
        // The bad byte is given by three positions: its value, its line, and its byte offset in
        // the file. The next two kinds use the same order.
        return {"file-not-utf8", QT_TRANSLATE_NOOP("TMessage", "is not UTF-8 text: byte %1 at line %2, byte %3 of the file, starts no character")};
    case TMessageKind::FileKeyNotUtf8:
        return {"file-field-name-not-utf8", QT_TRANSLATE_NOOP("TMessage", "a field name is not UTF-8 text: byte %1 at line %2, byte %3 of the file, starts no character")};
    case TMessageKind::FileNotJsonUtf8:
        return {"file-not-json-utf8", QT_TRANSLATE_NOOP("TMessage", "not JSON: byte %1 at line %2, byte %3 of the file, starts no character")};
    case TMessageKind::NotFieldPath:
        // Has no placeholders: the field prefix from English supplies the subject.
        return {"not-field-path", QT_TRANSLATE_NOOP("TMessage", "is not a field path")};
    }
    // Reached only for a value outside the enumerators, such as a cast integer, giving the name
    // "unknown" and no pattern text.
    return {"unknown", ""};
}

}  // namespace

// Each call runs the switch again; the returned pointers point to literals and need no freeing.
const char* MessageKindName(TMessageKind kind) { return Entry(kind).name; }
const char* MessageSource(TMessageKind kind) { return Entry(kind).source; }

// Copies the pattern, replacing %1 to %9 by args[0] to args[8]. A % not followed by a digit 1 to
// 9, or whose argument is missing, is copied as it stands: "%1 and %2 overlap" with args {"A"}
// gives "A and %2 overlap". % has no escape, and substituted text is not rescanned, so an argument
// containing %1 stays literal. The reserve is only a capacity guess.
std::string FillMessage(const std::string& pattern, const std::vector<std::string>& args) {
    std::string out;
    out.reserve(pattern.size() + 16 * args.size());
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] >= '1' && pattern[i + 1] <= '9') {
            const std::size_t k = static_cast<std::size_t>(pattern[i + 1] - '1');
            if (k < args.size()) {
                out += args[k];
                ++i;
                continue;
            }
        }
        out += pattern[i];
    }
    return out;
}

// Always fills the English source pattern, never a translation.
std::string TMessage::EnglishText() const { return FillMessage(MessageSource(Kind), Args); }

std::string TMessage::English() const {
    // With Field "width", the result is "width: " followed by the filled text.
    return Field.empty() ? EnglishText() : Field + ": " + EnglishText();
}

std::vector<std::string> EnglishTexts(const std::vector<TMessage>& messages) {
    // Produces one string per message, in input order.
    std::vector<std::string> out;
    out.reserve(messages.size());
    for (const TMessage& m : messages) out.push_back(m.English());
    return out;
}
