#include "seal/model/DesignJson.h"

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

const char* TypeName(const QJsonValue& v) {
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

// Reads one JSON object, field by field. Every field read is ticked off;
// Finish() reports the first one nobody asked for.
class Reader {
public:
    Reader(const QJsonObject& o, std::string path) : o_(o), path_(std::move(path)) {}

    std::string Path(const char* key) const { return path_.empty() ? key : path_ + "." + key; }
    bool Has(const char* key) {
        bool listed = false;
        for (const char* k : known_) listed = listed || std::string_view(k) == key;
        if (!listed) known_.push_back(key);
        return o_.contains(QLatin1String(key));
    }
    QJsonValue Value(const char* key) { return o_.value(QLatin1String(key)); }

    void Text(const char* key, std::string& out) {
        if (!Has(key)) return;
        const QJsonValue v = Value(key);
        if (!v.isString()) throw EDesignError(Path(key), TMessageKind::ExpectedText, {TypeName(v)});
        const QString text = v.toString();
        // A \udc00 escape alone decodes to half a character, which would
        // become "?" unseen.
        if (!text.isValidUtf16())
            throw EDesignError(Path(key), TMessageKind::LoneSurrogate);
        out = text.toStdString();
    }
    void Number(const char* key, double& out) {
        if (!Has(key)) return;
        const QJsonValue v = Value(key);
        if (!v.isDouble()) throw EDesignError(Path(key), TMessageKind::ExpectedNumber, {TypeName(v)});
        out = v.toDouble();
    }
    void Boolean(const char* key, bool& out) {
        if (!Has(key)) return;
        const QJsonValue v = Value(key);
        if (!v.isBool()) throw EDesignError(Path(key), TMessageKind::ExpectedBool, {TypeName(v)});
        out = v.toBool();
    }
    void Integer(const char* key, int& out) {
        if (!Has(key)) return;
        const QJsonValue v = Value(key);
        const double d = v.toDouble();
        if (!v.isDouble() || d != std::floor(d) || std::abs(d) > 1e9)
            throw EDesignError(Path(key), TMessageKind::ExpectedWhole, {v.isDouble() ? "a fraction" : TypeName(v)});
        out = static_cast<int>(d);
    }
    QJsonObject Object(const char* key) {
        const QJsonValue v = Value(key);
        if (!v.isObject()) throw EDesignError(Path(key), TMessageKind::ExpectedObject, {TypeName(v)});
        return v.toObject();
    }
    void Finish() const {
        for (auto it = o_.begin(); it != o_.end(); ++it) {
            const std::string key = it.key().toStdString();
            bool found = false;
            for (const char* k : known_) found = found || key == k;
            if (found) continue;
            std::string allowed;
            for (const char* k : known_) allowed += (allowed.empty() ? "" : ", ") + std::string(k);
            throw EDesignError(Path(key.c_str()), TMessageKind::UnknownField, {allowed});
        }
    }

private:
    QJsonObject o_;
    std::string path_;
    std::vector<const char*> known_;
};

void ReadShape(Reader& r, TDesignShape& s) {
    std::string kind = "round";
    r.Text("kind", kind);
    if (kind == "round") {
        s.Kind = TSealShape::Round;
        double d = s.WidthMm;
        r.Number("diameter", d);
        s.WidthMm = s.HeightMm = d;
        s.CornerMm = 0;
    } else if (kind == "oval" || kind == "rect") {
        s.Kind = kind == "oval" ? TSealShape::Oval : TSealShape::Rect;
        r.Number("width", s.WidthMm);
        r.Number("height", s.HeightMm);
        if (s.Kind == TSealShape::Rect) r.Number("cornerRadius", s.CornerMm);
        else s.CornerMm = 0;
    } else {
        throw EDesignError(r.Path("kind"), TMessageKind::ShapeUnknown, {kind});
    }
}

void ReadTitle(Reader& r, TDesignTitle& t) {
    r.Text("text", t.Text);
    r.Text("face", t.Face);
    r.Number("height", t.HeightMm);
    r.Number("widthRatio", t.WidthRatio);
    r.Number("inset", t.InsetMm);
    r.Number("tilt", t.TiltDeg);
    if (!r.Has("arc")) return;
    const QJsonValue arc = r.Value("arc");
    if (arc.isString() && arc.toString() == QLatin1String("auto")) {
        t.AutoArc = true;
        return;
    }
    if (!arc.isObject())
        throw EDesignError(r.Path("arc"), TMessageKind::ExpectedArc,
                           {arc.isString() ? "'" + arc.toString().toStdString() + "'" : std::string(TypeName(arc))});
    Reader a(arc.toObject(), r.Path("arc"));
    t.AutoArc = false;
    if (!a.Has("start") || !a.Has("end"))
        throw EDesignError(r.Path("arc"), TMessageKind::ArcNeedsBoth);
    a.Number("start", t.StartDeg);
    a.Number("end", t.EndDeg);
    a.Finish();
}

void ReadCode(Reader& r, TDesignCode& c) {
    r.Text("text", c.Text);
    r.Text("face", c.Face);
    r.Number("height", c.HeightMm);
    r.Number("widthRatio", c.WidthRatio);
    r.Number("span", c.SpanDeg);
    r.Number("inset", c.InsetMm);
}

void ReadLine(Reader& r, TDesignLine& l) {
    r.Text("text", l.Text);
    r.Text("face", l.Face);
    r.Number("height", l.HeightMm);
    r.Number("widthRatio", l.WidthRatio);
    r.Number("offset", l.OffsetMm);
}

void ReadEmblem(Reader& r, TDesignEmblem& e) {
    const bool builtin = r.Has("builtin"), file = r.Has("file");
    if (builtin && file) throw EDesignError(r.Path("file"), TMessageKind::EmblemBuiltinOrFile);
    if (builtin) {
        e.Kind = TEmblemKind::Builtin;
        r.Integer("builtin", e.Index);
    } else if (file) {
        e.Kind = TEmblemKind::File;
        r.Text("file", e.File);
    } else {
        throw EDesignError(r.Path("builtin"), TMessageKind::EmblemNeither);
    }
    r.Number("size", e.SizeMm);
    r.Number("offset", e.OffsetMm);
}

void ReadName(Reader& r, TDesignName& n) {
    r.Text("text", n.Text);
    r.Text("face", n.Face);
    std::string suffix = "auto";
    r.Text("suffix", suffix);
    n.AutoSuffix = suffix == "auto";
    n.Suffix = n.AutoSuffix ? std::string() : suffix;
    r.Number("margin", n.MarginMm);
    if (r.Has("style")) {
        std::string style;
        r.Text("style", style);
        if (style != "yang" && style != "yin")
            throw EDesignError(r.Path("style"), TMessageKind::StyleUnknown, {style});
        n.Intaglio = style == "yin";
    }
}

template <typename T, typename F>
void Section(Reader& top, const char* key, T& out, F read) {
    if (!top.Has(key)) return;
    Reader r(top.Object(key), key);
    read(r, out);
    r.Finish();
}

}  // namespace

TSealDesign DesignFromJson(const QJsonObject& o) {
    Reader top(o, "");
    std::string format;
    if (!top.Has("format")) throw EDesignError("format", TMessageKind::FormatMissing, {DesignFormatName});
    top.Text("format", format);
    if (format != DesignFormatName)
        throw EDesignError("format", TMessageKind::FormatWrong, {format, DesignFormatName});
    int version = 0;
    if (!top.Has("version")) throw EDesignError("version", TMessageKind::VersionMissing);
    top.Integer("version", version);
    if (version != DesignFormatVersion)
        throw EDesignError("version", TMessageKind::VersionWrong, {std::to_string(version)});

    TSealDesign d;
    top.Text("convention", d.Convention);
    Section(top, "shape", d.Shape, ReadShape);
    Section(top, "border", d.Border, [](Reader& r, TDesignBorder& b) {
        r.Number("width", b.WidthMm);
        r.Number("innerGap", b.InnerGapMm);
        r.Number("innerWidth", b.InnerWidthMm);
    });
    Section(top, "title", d.Title, ReadTitle);
    Section(top, "code", d.Code, ReadCode);
    if (top.Has("lines")) {
        const QJsonValue v = top.Value("lines");
        if (!v.isArray()) throw EDesignError("lines", TMessageKind::ExpectedList, {TypeName(v)});
        const QJsonArray a = v.toArray();
        for (qsizetype i = 0; i < a.size(); ++i) {
            const std::string path = "lines[" + std::to_string(i) + "]";
            if (!a[i].isObject()) throw EDesignError(path, TMessageKind::ExpectedObject, {TypeName(a[i])});
            Reader r(a[i].toObject(), path);
            TDesignLine line;
            ReadLine(r, line);
            r.Finish();
            d.Lines.push_back(line);
        }
    }
    if (top.Has("emblem")) {
        const QJsonValue v = top.Value("emblem");
        if (v.isString() && v.toString() == QLatin1String("none")) {
            d.Emblem.Kind = TEmblemKind::None;
        } else if (v.isObject()) {
            Reader r(v.toObject(), "emblem");
            ReadEmblem(r, d.Emblem);
            r.Finish();
        } else {
            throw EDesignError("emblem", TMessageKind::ExpectedEmblem, {TypeName(v)});
        }
    }
    top.Text("ink", d.Ink);
    top.Boolean("bold", d.Bold);
    Section(top, "name", d.Name, ReadName);
    Section(top, "aged", d.Aged, [](Reader& r, TDesignAged& a) {
        r.Integer("strength", a.Strength);
        r.Integer("seed", a.Seed);
    });
    top.Finish();
    ValidateDesign(d);
    return d;
}

QJsonObject DesignToJson(const TSealDesign& d) {
    QJsonObject o;
    o["format"] = DesignFormatName;
    o["version"] = DesignFormatVersion;
    if (!d.Convention.empty()) o["convention"] = Q(d.Convention);

    QJsonObject shape;
    switch (d.Shape.Kind) {
    case TSealShape::Round:
        shape["kind"] = "round";
        shape["diameter"] = d.Shape.WidthMm;
        break;
    case TSealShape::Oval:
    case TSealShape::Rect:
        shape["kind"] = d.Shape.Kind == TSealShape::Oval ? "oval" : "rect";
        shape["width"] = d.Shape.WidthMm;
        shape["height"] = d.Shape.HeightMm;
        if (d.Shape.Kind == TSealShape::Rect) shape["cornerRadius"] = d.Shape.CornerMm;
        break;
    }
    o["shape"] = shape;
    o["border"] = QJsonObject{{"width", d.Border.WidthMm},
                              {"innerGap", d.Border.InnerGapMm},
                              {"innerWidth", d.Border.InnerWidthMm}};

    QJsonObject title{{"text", Q(d.Title.Text)},         {"face", Q(d.Title.Face)},
                      {"height", d.Title.HeightMm},       {"widthRatio", d.Title.WidthRatio},
                      {"inset", d.Title.InsetMm},         {"tilt", d.Title.TiltDeg}};
    if (d.Title.AutoArc) title["arc"] = "auto";
    else title["arc"] = QJsonObject{{"start", d.Title.StartDeg}, {"end", d.Title.EndDeg}};
    o["title"] = title;

    o["code"] = QJsonObject{{"text", Q(d.Code.Text)},       {"face", Q(d.Code.Face)},
                            {"height", d.Code.HeightMm},     {"widthRatio", d.Code.WidthRatio},
                            {"span", d.Code.SpanDeg},        {"inset", d.Code.InsetMm}};

    QJsonArray lines;
    for (const TDesignLine& l : d.Lines)
        lines.append(QJsonObject{{"text", Q(l.Text)},
                                 {"face", Q(l.Face)},
                                 {"height", l.HeightMm},
                                 {"widthRatio", l.WidthRatio},
                                 {"offset", l.OffsetMm}});
    o["lines"] = lines;

    if (d.Emblem.Kind == TEmblemKind::None) {
        o["emblem"] = "none";
    } else {
        QJsonObject e{{"size", d.Emblem.SizeMm}, {"offset", d.Emblem.OffsetMm}};
        if (d.Emblem.Kind == TEmblemKind::Builtin) e["builtin"] = d.Emblem.Index;
        else e["file"] = Q(d.Emblem.File);
        o["emblem"] = e;
    }
    o["ink"] = Q(d.Ink);
    o["bold"] = d.Bold;
    o["name"] = QJsonObject{{"text", Q(d.Name.Text)},
                            {"face", Q(d.Name.Face)},
                            {"suffix", d.Name.AutoSuffix ? QStringLiteral("auto") : Q(d.Name.Suffix)},
                            {"margin", d.Name.MarginMm}};
    // Written only when cut out, so that other designs' files stay as they were.
    if (d.Name.Intaglio) {
        QJsonObject name = o["name"].toObject();
        name["style"] = QStringLiteral("yin");
        o["name"] = name;
    }
    o["aged"] = QJsonObject{{"strength", d.Aged.Strength}, {"seed", d.Aged.Seed}};
    return o;
}

std::string DesignToJsonText(const TSealDesign& design) {
    return QJsonDocument(DesignToJson(design)).toJson(QJsonDocument::Indented).toStdString();
}

namespace {

// Where the first byte that starts no UTF-8 character is, or npos.
std::size_t FirstBadUtf8(const std::string& s) {
    std::size_t bad = std::string::npos;
    return Utf8Chars(s, bad) == std::string::npos ? bad : std::string::npos;
}

// Refuses a stray byte naming the field it lies in: the JSON parser only
// gives an offset. The text before the byte is walked as far as needed to
// know the path of keys and indices to it.
void CheckUtf8(const std::string& text) {
    const std::size_t bad = FirstBadUtf8(text);
    if (bad == std::string::npos) return;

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
    for (std::size_t i = 0; i < bad; ++i) {
        const char c = text[i];
        if (c == '\n') ++line;
        if (inString) {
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
                if (stack.back().Array) ++stack.back().Index;
                else stack.back().WantKey = true, stack.back().Key.clear();
            }
            break;
        default: break;
        }
    }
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
    std::snprintf(byte, sizeof byte, "0x%02X", static_cast<unsigned char>(text[bad]));
    const TMessageKind kind = !inString ? TMessageKind::FileNotJsonUtf8
                              : stringIsKey ? TMessageKind::FileKeyNotUtf8
                                            : TMessageKind::FileNotUtf8;
    throw EDesignError(path.empty() ? "(file)" : path, kind, {byte, std::to_string(line), std::to_string(bad)});
}

}  // namespace

TSealDesign DesignFromJsonText(const std::string& utf8) {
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
    const std::vector<std::uint8_t> bytes = ReadRegularFile(path, MaxDesignFileBytes);
    TSealDesign design;
    try {
        design = DesignFromJsonText(std::string(bytes.begin(), bytes.end()));
    } catch (const EDesignError& e) {
        throw EDesignError(path + ": " + e.Field(), e);
    }
    if (design.Emblem.Kind == TEmblemKind::File) {
        const QString file = QString::fromStdString(design.Emblem.File);
        if (QFileInfo(file).isRelative())
            design.Emblem.File =
                QDir::cleanPath(QFileInfo(QString::fromStdString(path)).absoluteDir().filePath(file)).toStdString();
    }
    return design;
}

void SetDesignField(TSealDesign& design, const std::string& path, const std::string& value) {
    // The text as given, before it becomes a QString: a stray byte would
    // turn into U+FFFD there and pass unseen.
    CheckDesignText(path, value, Limits::MaxAnyTextChars);
    // Through the JSON form, so that a field set here is checked exactly as
    // one read from a file, with the same names and messages.
    QJsonObject root = DesignToJson(design);
    QStringList parts = Q(path).split(QLatin1Char('.'));
    if (path.empty() || parts.contains(QString())) throw EDesignError(path, TMessageKind::NotFieldPath);

    // "lines[2]" in a path: the line is made when the list is shorter.
    std::function<QJsonValue(const QJsonValue&, int)> set = [&](const QJsonValue& node, int i) -> QJsonValue {
        if (i == parts.size()) {
            bool isNumber = false;
            const double n = Q(value).toDouble(&isNumber);
            const std::string key = parts.last().toStdString();
            const bool textField = key == "text" || key == "face" || key == "file" || key == "suffix" ||
                                   key == "ink" || key == "kind" || key == "convention" || key == "emblem" ||
                                   key == "arc";
            if (isNumber && !textField) return QJsonValue(n);
            if (key == "bold" && (value == "true" || value == "false")) return QJsonValue(value == "true");
            return QJsonValue(Q(value));
        }
        QString part = parts[i];
        int index = -1;
        const int bracket = part.indexOf(QLatin1Char('['));
        if (bracket > 0 && part.endsWith(QLatin1Char(']'))) {
            bool ok = false;
            index = part.mid(bracket + 1, part.size() - bracket - 2).toInt(&ok);
            if (!ok || index < 0 || index >= static_cast<int>(Limits::MaxLines))
                throw EDesignError(path, TMessageKind::NotFieldPath);
            part = part.left(bracket);
        }
        QJsonObject obj = node.isObject() ? node.toObject() : QJsonObject();
        if (part == QLatin1String("emblem") && i + 1 < parts.size() && !obj.value(part).isObject())
            obj[part] = QJsonObject{{"builtin", 0}};
        if (index < 0) {
            obj[part] = set(obj.value(part), i + 1);
        } else {
            QJsonArray a = obj.value(part).toArray();
            while (a.size() <= index) a.append(QJsonObject{});
            a[index] = set(a[index], i + 1);
            obj[part] = a;
        }
        return obj;
    };
    root = set(root, 0).toObject();
    if (path == "shape.kind") {
        // Each kind names its own size fields; carry the size across.
        QJsonObject s = root["shape"].toObject();
        const QJsonObject old = DesignToJson(design)["shape"].toObject();
        const double w = old.contains("diameter") ? old["diameter"].toDouble() : old["width"].toDouble();
        const double h = old.contains("diameter") ? old["diameter"].toDouble() : old["height"].toDouble();
        s = QJsonObject{{"kind", s["kind"]}};
        if (value == "round") s["diameter"] = w;
        else s["width"] = w, s["height"] = h;
        if (value == "rect") s["cornerRadius"] = 0;
        root["shape"] = s;
    }
    // A file-level "file" and "builtin" would clash; the one just set wins.
    if (path == "emblem.file") {
        QJsonObject e = root["emblem"].toObject();
        e.remove("builtin");
        root["emblem"] = e;
    } else if (path == "emblem.builtin") {
        QJsonObject e = root["emblem"].toObject();
        e.remove("file");
        root["emblem"] = e;
    }
    design = DesignFromJson(root);
}
