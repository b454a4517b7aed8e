/*
 * Reads and writes seal designs as JSON. The field table from DesignFields drives it: each row's
 * path decides which object the row sits in, and the read, write and key-listing loops walk that
 * table instead of naming fields. DesignFromJsonText first scans the raw bytes for bad UTF-8 so it
 * can name the field holding the byte, then parses the text. DesignFromJson then checks format and
 * version and fills a default TSealDesign object by object; each Reader records every key it asked
 * about, and Finish refuses any other key. DesignToJson walks the same top-level names, and
 * SetDesignField edits a copy from one path and text value, handing it back only after
 * ValidateDesign passes.
 */
#include "seal/model/DesignJson.h"
#include "seal/model/DesignFields.h"

#include "seal/model/DisplayChars.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <cmath>
#include <vector>
#include <string>
#include <cstdio>
#include <functional>
#include <map>
#include <string_view>

#include "platform/Stream.h"
#include "seal/model/DesignLimits.h"

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }
// A string_view need not end in a null, so its data and size are passed together.
QString Q(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// Reads one JSON object, field by field. Every field read is ticked off;
// Finish() reports the first one nobody asked for.
class Reader {
public:
    // path_ is the prefix used in error messages; it is empty for the top-level object.
    Reader(const QJsonObject& o, std::string path) : o_(o), path_(std::move(path)) {}

    // At the top level the key stands alone ("ink"); under path_ "title" the key "height" gives
    // "title.height".
    std::string Path(std::string_view key) const { return path_.empty() ? std::string(key) : path_ + "." + std::string(key); }
    // A key is recorded as known even when it is absent, so Finish accepts it; a key asked about
    // twice is stored once.
    bool Has(std::string_view key) {
        bool listed = false;
        for (const std::string& k : known_) listed = listed || k == key;
        if (!listed) known_.emplace_back(key);
        return o_.contains(Q(key));
    }
    QJsonValue Value(std::string_view key) { return o_.value(Q(key)); }

    // A missing key leaves out unchanged, so the design keeps its default; any other reader here
    // behaves the same way.
    void Text(std::string_view key, std::string& out) {
        if (Has(key)) ReadJsonText(Value(key), Path(key), out);
    }
    void Number(std::string_view key, double& out) {
        if (!Has(key)) return;
        const QJsonValue v = Value(key);
        if (!v.isDouble()) throw EDesignError(Path(key), TMessageKind::ExpectedNumber, {JsonTypeName(v)});
        out = v.toDouble();
    }
    void Boolean(std::string_view key, bool& out) {
        if (!Has(key)) return;
        const QJsonValue v = Value(key);
        if (!v.isBool()) throw EDesignError(Path(key), TMessageKind::ExpectedBool, {JsonTypeName(v)});
        out = v.toBool();
    }
    // A JSON number is accepted only when it is whole and within ±1e9, which keeps the cast in int
    // range: 3.0 gives 3, 2.5 is refused as "a fraction", and a text is refused naming its type.
    void Integer(std::string_view key, int& out) {
        if (!Has(key)) return;
        const QJsonValue v = Value(key);
        const double d = v.toDouble();
        if (!v.isDouble() || d != std::floor(d) || std::abs(d) > 1e9)
            throw EDesignError(Path(key), TMessageKind::ExpectedWhole, {v.isDouble() ? "a fraction" : JsonTypeName(v)});
        out = static_cast<int>(d);
    }
    // Object does not call Has, so callers call Has first; that call both records the key and
    // makes sure it exists.
    QJsonObject Object(std::string_view key) {
        const QJsonValue v = Value(key);
        if (!v.isObject()) throw EDesignError(Path(key), TMessageKind::ExpectedObject, {JsonTypeName(v)});
        return v.toObject();
    }
    // One field of the table, by its type or its codec.
    void Field(const TDesignField& f, TSealDesign& d, std::size_t line) {
        const std::string_view key = f.Key();
        if (f.Codec) {
            if (Has(key)) f.Codec->Read(d, Value(key), Path(key));
            return;
        }
        const TFieldRef r = f.Ref(d, line);
        switch (f.Type) {
        case TFieldType::Text: Text(key, *r.Text); break;
        case TFieldType::Number: Number(key, *r.Number); break;
        case TFieldType::Whole: Integer(key, *r.Whole); break;
        case TFieldType::Bool: Boolean(key, *r.Bool); break;
        case TFieldType::Choice: break;
        }
    }
    // Every field of the table under parent that applies to d so far.
    void Fields(std::string_view parent, TSealDesign& d, std::size_t line) {
        // Rows are read in table order, and AppliesTo is tested against d as filled so far, so a
        // row read earlier can decide whether a later row applies. A row that does not apply is
        // never asked about, so Finish rejects it as unknown.
        for (const TDesignField& f : DesignFields())
            if (FieldParent(f) == parent && f.AppliesTo(d)) Field(f, d, line);
    }
    // The first stray key found in the object's own key order is reported, together with the list
    // of asked-about keys in the order they were first asked.
    void Finish() const {
        for (auto it = o_.begin(); it != o_.end(); ++it) {
            const std::string key = it.key().toStdString();
            bool found = false;
            for (const std::string& k : known_) found = found || key == k;
            if (found) continue;
            std::string allowed;
            for (const std::string& k : known_) allowed += (allowed.empty() ? "" : ", ") + k;
            throw EDesignError(Path(key), TMessageKind::UnknownField, {allowed});
        }
    }

private:
    QJsonObject o_;
    std::string path_;
    // Every key asked about through Has, in first-asked order; Finish compares the object's keys
    // against it.
    std::vector<std::string> known_;
};

// The top-level names in the file's order: a field ("ink") or an object
// or list of fields ("title", "lines").
std::vector<std::string_view> TopNames() {
    // Rows that share a top name are merged only when they are adjacent: "title.height" and
    // "title.text" give one "title", and "lines[].text" gives "lines".
    std::vector<std::string_view> names;
    for (const TDesignField& f : DesignFields()) {
        const std::string_view p(f.Path);
        const std::string_view top = p.substr(0, p.find_first_of(".["));
        if (names.empty() || names.back() != top) names.push_back(top);
    }
    return names;
}

// The emblem: "none", or an object holding a built-in emblem's number or a
// picture file, never both.
void ReadEmblem(Reader& r, TSealDesign& d) {
    // Both keys are asked about before either check so that both are recorded. Kind is set before
    // the rows are read because Fields tests AppliesTo against d.
    const bool builtin = r.Has(DesignField("emblem.builtin").Key()), file = r.Has(DesignField("emblem.file").Key());
    if (builtin && file) throw EDesignError(r.Path("file"), TMessageKind::EmblemBuiltinOrFile);
    if (!builtin && !file) throw EDesignError(r.Path("builtin"), TMessageKind::EmblemNeither);
    d.Emblem.Kind = builtin ? TEmblemKind::Builtin : TEmblemKind::File;
    r.Fields("emblem", d, 0);
}

}  // namespace

// The phrases fill messages such as "expected a number, got a list". A missing key's undefined
// value falls to "nothing".
const char* JsonTypeName(const QJsonValue& v) {
    switch (v.type()) {
    case QJsonValue::Null: return "null";
    case QJsonValue::Bool: return "true or false";
    case QJsonValue::Double: return "a number";
    case QJsonValue::String: return "a text";
    case QJsonValue::Array: return "a list";
    case QJsonValue::Object: return "an object";
    default: return "nothing";
    }
}

void ReadJsonText(const QJsonValue& v, const std::string& path, std::string& out) {
    if (!v.isString()) throw EDesignError(path, TMessageKind::ExpectedText, {JsonTypeName(v)});
    const QString text = v.toString();
    // A \udc00 escape alone decodes to half a character, which would
    // become "?" unseen.
    if (!text.isValidUtf16()) throw EDesignError(path, TMessageKind::LoneSurrogate);
    // toStdString gives UTF-8, which is the form the design stores its texts in.
    out = text.toStdString();
}

// Used for each entry of "lines" and by other callers for nested objects. With requireAll, every
// row under parent is asked about before anything is read.
void ReadDesignFields(const QJsonObject& o, const std::string& path, std::string_view parent, TSealDesign& d,
                      std::size_t line, bool requireAll) {
    Reader r(o, path);
    if (requireAll) {
        bool all = true;
        for (const TDesignField& f : DesignFields())
            if (FieldParent(f) == parent) all = r.Has(f.Key()) && all;
        if (!all) throw EDesignError(path, TMessageKind::ArcNeedsBoth);
    }
    r.Fields(parent, d, line);
    r.Finish();
}

// Format and version are checked before any field, and a missing one is reported apart from a
// wrong one.
TSealDesign DesignFromJson(const QJsonObject& o) {
    Reader top(o, "");
    std::string format;
    if (!top.Has("format")) throw EDesignError("format", TMessageKind::FormatMissing, {DesignFormatName});
    top.Text("format", format);
    if (format != DesignFormatName)
        throw EDesignError("format", TMessageKind::FormatWrong, {format, DesignFormatName});
    int version = 0;
    if (!top.Has("version")) throw EDesignError("version", TMessageKind::VersionMissing);
    // The version must be a JSON number: the text "1" is refused by Integer, while 1.0 is accepted
    // as 1.
    top.Integer("version", version);
    if (version != DesignFormatVersion)
        throw EDesignError("version", TMessageKind::VersionWrong, {std::to_string(version)});

    // The design starts at its defaults, and every field that is left out keeps its default value.
    TSealDesign d;
    for (const std::string_view name : TopNames()) {
        // A top name that is itself a row ("ink", "bold") is read straight from the top object;
        // the others name a list, the emblem or an object of rows.
        if (const TDesignField* f = FindDesignField(name)) {
            top.Field(*f, d, 0);
        } else if (name == "lines") {
            if (!top.Has(name)) continue;
            const QJsonValue v = top.Value(name);
            if (!v.isArray()) throw EDesignError("lines", TMessageKind::ExpectedList, {JsonTypeName(v)});
            const QJsonArray a = v.toArray();
            // Each element adds a default line first and is then read into it as index size-1, so
            // "lines[2]" in a message is the third entry.
            for (qsizetype i = 0; i < a.size(); ++i) {
                const std::string path = "lines[" + std::to_string(i) + "]";
                if (!a[i].isObject()) throw EDesignError(path, TMessageKind::ExpectedObject, {JsonTypeName(a[i])});
                d.Lines.emplace_back();
                ReadDesignFields(a[i].toObject(), path, "lines[]", d, d.Lines.size() - 1);
            }
        } else if (name == "emblem") {
            if (!top.Has(name)) continue;
            const QJsonValue v = top.Value(name);
            // Only the exact text "none" clears the emblem; any other text is refused as
            // ExpectedEmblem.
            if (v.isString() && v.toString() == QLatin1String("none")) {
                d.Emblem.Kind = TEmblemKind::None;
            } else if (v.isObject()) {
                Reader r(v.toObject(), "emblem");
                ReadEmblem(r, d);
                r.Finish();
            } else {
                throw EDesignError("emblem", TMessageKind::ExpectedEmblem, {JsonTypeName(v)});
            }
        } else {
            // An absent object is skipped, so all its rows keep their defaults.
            if (!top.Has(name)) continue;
            Reader r(top.Object(name), std::string(name));
            r.Fields(name, d, 0);
            r.Finish();
        }
    }
    // This comes after every top name has been asked about, together with format and version, so
    // only keys the table does not know are left for Finish to refuse.
    top.Finish();
    // The readers check only types; ValidateDesign then checks the design as a whole.
    ValidateDesign(d);
    return d;
}

namespace {

// The fields under parent that apply, in their file form.
QJsonObject WriteFields(std::string_view parent, const TSealDesign& d, std::size_t line) {
    QJsonObject o;
    for (const TDesignField& f : DesignFields()) {
        if (FieldParent(f) != parent || !f.AppliesTo(d)) continue;
        const QJsonValue v = FieldJson(f, d, line);
        // Written only when set, so that other designs' files stay as they were.
        if ((f.Flags & FieldOmitDefault) && v == FieldJson(f, TSealDesign{}, 0)) continue;
        o[Q(f.Key())] = v;
    }
    return o;
}

}  // namespace

QJsonObject DesignToJson(const TSealDesign& d) {
    // Setting format and version after the rows replaces any row written under those keys.
    // QJsonObject keeps its keys sorted, so the order of insertion does not change the output.
    QJsonObject o = WriteFields("", d, 0);
    o["format"] = DesignFormatName;
    o["version"] = DesignFormatVersion;
    for (const std::string_view name : TopNames()) {
        if (FindDesignField(name)) continue;
        if (name == "lines") {
            QJsonArray lines;
            // "lines" is always written, as an empty list when there are no lines.
            for (std::size_t i = 0; i < d.Lines.size(); ++i) lines.append(WriteFields("lines[]", d, i));
            o["lines"] = lines;
        } else if (name == "emblem" && d.Emblem.Kind == TEmblemKind::None) {
            o["emblem"] = "none";
        } else {
            // Every other object is always written, even when each of its rows was left out as a
            // default, which gives {}.
            o[Q(name)] = WriteFields(name, d, 0);
        }
    }
    return o;
}

std::string DesignToJsonText(const TSealDesign& design) {
    return QJsonDocument(DesignToJson(design)).toJson(QJsonDocument::Indented).toStdString();
}

namespace {

// Where the first byte that starts no UTF-8 character is, or npos.
std::size_t FirstBadUtf8(const std::string& s) {
    // Utf8Chars returns npos when it stops early and sets bad to the offset of the byte; a full
    // walk means no bad byte.
    std::size_t bad = std::string::npos;
    return Utf8Chars(s, bad) == std::string::npos ? bad : std::string::npos;
}

// Refuses a stray byte naming the field it lies in: the JSON parser only
// gives an offset. The text before the byte is walked as far as needed to
// know the path of keys and indices to it.
void CheckUtf8(const std::string& text) {
    // Valid text returns at once, so the walk below runs only when there is an error to report.
    const std::size_t bad = FirstBadUtf8(text);
    if (bad == std::string::npos) return;

    // One level per open { or [. It tracks the member name or element index currently open, and
    // whether an object is waiting for a key.
    struct TLevel {
        bool Array;
        std::string Key;  // object: the current member's name
        int Index = 0;    // array: the current element
        bool WantKey = true;
    };
    std::vector<TLevel> stack;
    bool inString = false, stringIsKey = false;
    std::string current;  // the string being read
    int line = 1;
    // Only the bytes before the bad one are walked; line counts newlines from 1 for the message.
    for (std::size_t i = 0; i < bad; ++i) {
        const char c = text[i];
        if (c == '\n') ++line;
        if (inString) {
            // The character after a backslash is kept as it is, so an escaped quote does not end
            // the string; escapes are not decoded.
            if (c == '\\' && i + 1 < bad) current += text[++i];
            else if (c == '"') {
                inString = false;
                if (stringIsKey && !stack.empty()) stack.back().Key = current;
            } else current += c;
            continue;
        }
        switch (c) {
        case '"':
            inString = true;
            current.clear();
            // A string is a key only when it sits directly in an object that is waiting for a key.
            stringIsKey = !stack.empty() && !stack.back().Array && stack.back().WantKey;
            break;
        case '{': stack.push_back({false, {}}); break;
        case '[': stack.push_back({true, {}}); break;
        case '}':
        case ']':
            if (!stack.empty()) stack.pop_back();
            break;
        case ':':
            if (!stack.empty()) stack.back().WantKey = false;
            break;
        case ',':
            if (!stack.empty()) {
                // In a list a comma moves on to the next index. In an object it returns to waiting
                // for a key and drops the old member name.
                if (stack.back().Array) ++stack.back().Index;
                else stack.back().WantKey = true, stack.back().Key.clear();
            }
            break;
        default: break;
        }
    }
    // Example: with the bytes {"title": {"text": "ab then the bad byte, the stack holds title and
    // text, so the path is "title.text". A byte inside a key such as {"tit stops at that level,
    // which gives "(file)" there.
    std::string path;
    for (std::size_t k = 0; k < stack.size(); ++k) {
        const TLevel& l = stack[k];
        const bool last = k + 1 == stack.size();
        // A byte inside a key belongs to no member yet.
        if (last && inString && stringIsKey) break;
        if (l.Array) path += "[" + std::to_string(l.Index) + "]";
        else if (!l.Key.empty()) path += (path.empty() ? "" : ".") + l.Key;
        else break;
    }
    char byte[8];
    // "0x" plus two hex digits plus the null is 5 bytes, which fits in 8.
    std::snprintf(byte, sizeof byte, "0x%02X", static_cast<unsigned char>(text[bad]));
    // Three cases: a byte outside any string, a byte inside a key, and a byte inside a value.
    const TMessageKind kind = !inString ? TMessageKind::FileNotJsonUtf8
                              : stringIsKey ? TMessageKind::FileKeyNotUtf8
                                            : TMessageKind::FileNotUtf8;
    throw EDesignError(path.empty() ? "(file)" : path, kind, {byte, std::to_string(line), std::to_string(bad)});
}

}  // namespace

TSealDesign DesignFromJsonText(const std::string& utf8) {
    // The check runs before parsing so that a stray byte is reported with its field and line
    // rather than only as a parser offset.
    CheckUtf8(utf8);
    QJsonParseError err;
    const QJsonDocument doc =
        QJsonDocument::fromJson(QByteArray(utf8.data(), static_cast<qsizetype>(utf8.size())), &err);
    if (err.error != QJsonParseError::NoError)
        throw EDesignError("(file)", TMessageKind::NotJson, {err.errorString().toStdString(), std::to_string(err.offset)});
    if (!doc.isObject()) throw EDesignError("(file)", TMessageKind::NotJsonObject);
    return DesignFromJson(doc.object());
}

TSealDesign LoadDesignFile(const std::string& path) {
    // ReadRegularFile is outside the try, so its errors pass on unchanged; only design errors get
    // the file name added.
    const std::vector<std::uint8_t> bytes = ReadRegularFile(path, MaxDesignFileBytes);
    TSealDesign design;
    try {
        design = DesignFromJsonText(std::string(bytes.begin(), bytes.end()));
    } catch (const EDesignError& e) {
        throw EDesignError(path + ": " + e.Field(), e);
    }
    if (design.Emblem.Kind == TEmblemKind::File) {
        const QString file = QString::fromStdString(design.Emblem.File);
        // Example: for the design file /work/seals/d.json with emblem "../art/e.png", the result
        // is /work/art/e.png. cleanPath removes the "..".
        if (QFileInfo(file).isRelative())
            design.Emblem.File =
                QDir::cleanPath(QFileInfo(QString::fromStdString(path)).absoluteDir().filePath(file)).toStdString();
    }
    return design;
}

namespace {

// A value given as text, as the file would hold it: a number when it reads
// as one, else a text.
QJsonValue AsJson(const std::string& value) {
    bool isNumber = false;
    const double n = Q(value).toDouble(&isNumber);
    return isNumber ? QJsonValue(n) : QJsonValue(Q(value));
}

// The keys a field of parent may have in d, for the message about an unknown one.
std::string AllowedKeys(std::string_view parent, const TSealDesign& d) {
    std::string allowed;
    // At the top level, the keys are format, version and each top name.
    if (parent.empty()) {
        allowed = "format, version";
        for (const std::string_view name : TopNames()) allowed += ", " + std::string(name);
        return allowed;
    }
    // A row with BeforeSet is listed even when it does not yet apply, because setting it runs
    // BeforeSet first.
    for (const TDesignField& f : DesignFields())
        if (FieldParent(f) == parent && (f.AppliesTo(d) || f.BeforeSet))
            allowed += (allowed.empty() ? "" : ", ") + std::string(f.Key());
    return allowed;
}

// Sets one field from its text.
void SetValue(const TDesignField& f, TSealDesign& d, std::size_t line, const std::string& path,
              const std::string& value) {
    const QJsonValue v = AsJson(value);
    if (f.Codec)
        return f.Codec->Read(d, f.Type == TFieldType::Text || f.Type == TFieldType::Choice ? QJsonValue(Q(value)) : v, path);
    const TFieldRef r = f.Ref(d, line);
    switch (f.Type) {
    // A Text row takes the value exactly as given, even when it reads as a number.
    case TFieldType::Text: *r.Text = value; break;
    case TFieldType::Number:
        if (!v.isDouble()) throw EDesignError(path, TMessageKind::ExpectedNumber, {JsonTypeName(v)});
        *r.Number = v.toDouble();
        break;
    case TFieldType::Whole: {
        const double n = v.toDouble();
        // This follows the same whole-number rule as Reader::Integer: within ±1e9 and no fraction.
        if (!v.isDouble() || n != std::floor(n) || std::abs(n) > 1e9)
            throw EDesignError(path, TMessageKind::ExpectedWhole, {v.isDouble() ? "a fraction" : JsonTypeName(v)});
        *r.Whole = static_cast<int>(n);
        break;
    }
    case TFieldType::Bool:
        // Only "true" or "false" is accepted. For "1" the message names "a number", which is the
        // type AsJson gave it.
        if (value != "true" && value != "false") throw EDesignError(path, TMessageKind::ExpectedBool, {JsonTypeName(v)});
        *r.Bool = value == "true";
        break;
    case TFieldType::Choice: break;
    }
}

// The message for a path that goes on past a field ("title.text.x"): the
// field was given an object.
[[noreturn]] void NotAnObject(const TDesignField& f, TSealDesign& d, const std::string& path,
                              const std::string& rest) {
    // A codec row is handed its current JSON object, or an empty one, with the next path key set
    // to {}. This lets the codec raise its own message about that key; if the codec does not
    // throw, the generic message below follows.
    if (f.Codec) {
        // An object where the codec takes one (title.arc): its fields are known.
        QJsonObject o = FieldJson(f, d).isObject() ? FieldJson(f, d).toObject() : QJsonObject();
        o[Q(rest.substr(0, rest.find('.')))] = QJsonObject();
        f.Codec->Read(d, o, path);
    }
    const TMessageKind kind = f.Type == TFieldType::Text     ? TMessageKind::ExpectedText
                              : f.Type == TFieldType::Number ? TMessageKind::ExpectedNumber
                              : f.Type == TFieldType::Whole  ? TMessageKind::ExpectedWhole
                                                             : TMessageKind::ExpectedBool;
    throw EDesignError(path, kind, {"an object"});
}

}  // namespace

void SetDesignField(TSealDesign& design, const std::string& path, const std::string& value) {
    // The text as given, before it becomes a QString: a stray byte would
    // turn into U+FFFD there and pass unseen.
    CheckDesignText(path, value, Limits::MaxAnyTextChars);
    // Paths such as "a..b", ".a" or "a." produce an empty part and are refused.
    const QStringList parts = Q(path).split(QLatin1Char('.'));
    if (path.empty() || parts.contains(QString())) throw EDesignError(path, TMessageKind::NotFieldPath);

    // The table's form of the path: "lines[2].height" is "lines[].height" of line 2.
    std::vector<std::string> shown, table;
    std::size_t line = 0;
    bool indexed = false;
    for (const QString& p : parts) {
        QString part = p;
        const int bracket = part.indexOf(QLatin1Char('['));
        if (bracket > 0 && part.endsWith(QLatin1Char(']'))) {
            bool ok = false;
            const int index = part.mid(bracket + 1, part.size() - bracket - 2).toInt(&ok);
            if (!ok || index < 0 || index >= static_cast<int>(Limits::MaxLines))
                throw EDesignError(path, TMessageKind::NotFieldPath);
            line = static_cast<std::size_t>(index);
            indexed = true;
            part = part.left(bracket) + "[]";
        }
        // shown keeps the parts as the user wrote them for messages; table holds the form used to
        // look up rows.
        shown.push_back(p.toStdString());
        table.push_back(part.toStdString());
    }
    const auto join = [](const std::vector<std::string>& v, std::size_t n) {
        std::string s;
        for (std::size_t i = 0; i < n; ++i) s += (i ? "." : "") + v[i];
        return s;
    };

    // All work happens on a copy, so any error leaves design unchanged.
    TSealDesign d = design;
    const std::string& top = shown[0];
    // The line is made when the list is shorter.
    if (indexed)
        while (d.Lines.size() <= line) d.Lines.emplace_back();
    const QJsonValue given = AsJson(value);

    if (const TDesignField* f = FindDesignField(join(table, table.size()))) {
        // BeforeSet runs first so that AppliesTo sees its effect on d.
        if (f->BeforeSet) f->BeforeSet(d);
        if (!f->AppliesTo(d)) {
            const std::string_view parent = FieldParent(*f);
            // When the parent is itself a row (an object read by a codec), the message is
            // ArcNeedsBoth on that parent.
            if (FindDesignField(parent)) throw EDesignError(std::string(parent), TMessageKind::ArcNeedsBoth);
            throw EDesignError(path, TMessageKind::UnknownField, {AllowedKeys(parent, d)});
        }
        SetValue(*f, d, line, path, value);
    } else if (shown.size() == 1 && top == "format") {
        if (value != DesignFormatName) throw EDesignError("format", TMessageKind::FormatWrong, {value, DesignFormatName});
    } else if (shown.size() == 1 && top == "version") {
        const double n = given.toDouble();
        if (!given.isDouble() || n != std::floor(n) || std::abs(n) > 1e9)
            throw EDesignError(path, TMessageKind::ExpectedWhole, {given.isDouble() ? "a fraction" : JsonTypeName(given)});
        if (n != DesignFormatVersion)
            throw EDesignError("version", TMessageKind::VersionWrong, {std::to_string(static_cast<int>(n))});
    } else if (shown.size() == 1 && top == "emblem") {
        if (value != "none") throw EDesignError("emblem", TMessageKind::ExpectedEmblem, {"a text"});
        // The file keeps no size or place for no emblem: neither does the design.
        d.Emblem = TDesignEmblem();
    } else if (top == "lines" && !indexed) {
        // Without an index, "lines" alone names the value's type, and "lines.x" is reported as
        // given "an object".
        throw EDesignError("lines", TMessageKind::ExpectedList, {shown.size() == 1 ? JsonTypeName(given) : "an object"});
    } else {
        // The longest known start of the path: a field with more after it,
        // an object of fields, or nothing known.
        if (top == "emblem" && d.Emblem.Kind == TEmblemKind::None) d.Emblem = TDesignEmblem(), d.Emblem.Kind = TEmblemKind::Builtin;
        // Prefixes are tried shortest first. For "title.text.x", "title" is a parent and
        // "title.text" is a row, which gives the NotAnObject message about "x". "shape.foo" is
        // neither, which gives UnknownField with shape's keys. "shape" alone gives ExpectedObject.
        for (std::size_t i = 1; i <= table.size(); ++i) {
            const std::string prefix = join(table, i), at = join(shown, i);
            if (const TDesignField* f = FindDesignField(prefix)) {
                if (f->BeforeSet) f->BeforeSet(d);
                if (!f->AppliesTo(d))
                    throw EDesignError(at, TMessageKind::UnknownField, {AllowedKeys(FieldParent(*f), d)});
                // NotAnObject always throws, so the loop never goes past a row.
                NotAnObject(*f, d, at, path.substr(at.size() + 1));
            }
            bool isParent = false;
            for (const TDesignField& f : DesignFields()) isParent = isParent || FieldParent(f) == prefix;
            if (!isParent)
                throw EDesignError(at, TMessageKind::UnknownField, {AllowedKeys(join(table, i - 1), d)});
            if (i == table.size()) throw EDesignError(at, TMessageKind::ExpectedObject, {JsonTypeName(given)});
        }
    }
    // The copy replaces the caller's design only after it passes validation as a whole.
    ValidateDesign(d);
    design = d;
}
