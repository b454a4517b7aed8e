// A message of the seal engine as a value: what happened (a kind) and its
// particulars, with an English source text. Windows and the command line
// show it in the user's language; files, logs and --json keep the English.
#pragma once
#include <string>
#include <vector>

enum class TMessageKind {
    // Things the layout had to do to a design.
    RunCompressedArc,
    RunCompressedStraight,
    LineCompressed,
    ItemsOverlap,
    ItemsTooClose,
    TitleLoweredOverItems,
    TitleArcLowered,
    TitleArcOverrun,
    LineMovedUp,
    LineLoweredMovedUp,
    RectTitleSquashed,
    RectTitleLowered,
    RectTitleCompressed,
    EmblemOutside,
    FaceNotInstalled,
    // A seal carried over from the classic window, brought inside its border.
    CarriedMovedInside,
    CarriedLoweredInside,
    CarriedTitleLoweredInside,
    // Designs the layout cannot place.
    RunCannotPlace,
    TextTallerThanFrame,
    TextNoRoomInRing,
    LineOutsideBorder,
    NameTooLong,
    NameMarginNoRoom,
    CharacterMissing,
    CharactersMissing,
    EmblemUnreadable,
    GifPlacedSize,
    // Pictures too large or too fine.
    DpiOutOfRange,
    PixelCap,
    // Field values.
    InkUnknown,
    OutOfRange,
    OutOfRangeUnit,
    OutOfRangeSteps,
    NotMultiple,
    IndexOutOfRange,
    TextTooManyBytes,
    TextNotUtf8,
    TextTooManyChars,
    RoundTwoDiameters,
    CornersOnlyOnRect,
    RingsLeaveNoRoom,
    ArcEndBeforeStart,
    TooManyLines,
    EmblemFileEmpty,
    NameNeedsRect,
    PresetUnknown,
    StrictRefused,
    NotMillimetres,
    RoundOneSize,
    NotArc,
    NotDegrees,
    // The design file.
    ExpectedText,
    ExpectedNumber,
    ExpectedBool,
    ExpectedWhole,
    ExpectedObject,
    ExpectedList,
    ExpectedArc,
    ExpectedEmblem,
    LoneSurrogate,
    UnknownField,
    ShapeUnknown,
    ArcNeedsBoth,
    EmblemBuiltinOrFile,
    EmblemNeither,
    StyleUnknown,
    FormatMissing,
    FormatWrong,
    VersionMissing,
    VersionWrong,
    NotJson,
    NotJsonObject,
    FileNotUtf8,
    FileKeyNotUtf8,
    FileNotJsonUtf8,
    NotFieldPath,
};

// One past the last kind: the kinds run from 0 to this, with no gaps.
inline constexpr int MessageKindCount = static_cast<int>(TMessageKind::NotFieldPath) + 1;

// The kind's short name ("items-overlap"), for --json and logs.
const char* MessageKindName(TMessageKind kind);
// The English source: %1 to %9 stand for the arguments.
const char* MessageSource(TMessageKind kind);
// The context the translations of every source are filed under.
inline constexpr const char* MessageContext = "TMessage";

struct TMessage {
    TMessageKind Kind = TMessageKind::OutOfRange;
    std::vector<std::string> Args;  // already written out ("2.50", "title")
    std::string Field;              // "title.height"; shown before the text, never translated

    TMessage() = default;
    TMessage(TMessageKind kind, std::vector<std::string> args = {}, std::string field = {})
        : Kind(kind), Args(std::move(args)), Field(std::move(field)) {}
    // "field: text" (or the text alone), in English.
    std::string English() const;
    // The text alone, its arguments put in.
    std::string EnglishText() const;
    bool operator==(const TMessage&) const = default;
};

// %1 to %9 in pattern replaced by args, in one pass: an argument that holds
// "%2" is left as it is.
std::string FillMessage(const std::string& pattern, const std::vector<std::string>& args);

// The English texts of a list, for callers that only print.
std::vector<std::string> EnglishTexts(const std::vector<TMessage>& messages);
