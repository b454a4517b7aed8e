/*
 * Turns --place texts and JSON plan files into PlaceSpec records, then groups them into seals for
 * stamping. ParsePlace and ReadStampPlan fill a PlaceSpec, both going through Set for the shared
 * keys and finishing with Check. Check enforces the two kinds of placement: pinned at a point on
 * one page, or laid across pages at a height. PlanSeals then builds each placement's design and
 * uses its serialized JSON as a key, so equal designs are prepared once. It then appends the
 * placement to that seal's job. Every error names its placement through PlaceSpec::where.
 */
#include "cli/StampPlaces.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <cmath>
#include <map>
#include <regex>

#include "cli/Cli.h"
#include "cli/DesignFields.h"
#include "platform/Errors.h"
#include "seal/model/DesignJson.h"
#include "seal/model/SealPresets.h"
#include "seal/render/PreparedSeal.h"
#include "seal/model/MessageText.h"

namespace cli {

namespace {

// A plan lists a few seals; anything this large is not one.
constexpr qint64 kMaxPlanBytes = 1 << 20;

// Accepts surrounding spaces but rejects text QString cannot read as a double, as well as
// infinities and NaN. The error names the placement and the key.
double Number(const std::string& where, const std::string& key, const std::string& text) {
    bool ok = false;
    const double v = QString::fromStdString(text).trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v)) throw UsageError(where + ": " + key + " '" + text + "' is not a number");
    return v;
}

// Zero is refused because pages count from 1 forward and from -1 backward, -1 being the last page.
int Page(const std::string& where, const std::string& text) {
    int v = 0;
    if (!TryStrToInt(QString::fromStdString(text).trimmed().toStdString(), v) || v == 0)
        throw UsageError(where + ": '" + text + "' is not a page; pages count from 1, or from -1 at the end");
    return v;
}

std::pair<int, int> PageRange(const std::string& where, const std::string& text) {
    // A single hyphen separates the ends and each end may be negative: "1--1" gives 1 and -1,
    // first to last page, while "2-3" gives 2 and 3.
    static const std::regex range(R"(^\s*(-?\d+)\s*-\s*(-?\d+)\s*$)");
    std::smatch m;
    if (!std::regex_match(text, m, range)) throw UsageError(where + ": pages takes A-B, e.g. 1--1, not '" + text + "'");
    return {Page(where, m[1]), Page(where, m[2])};
}

// Keys that are not placement keys fall through to fields. They are applied as design fields, in
// the order given, after the design is built.
void Set(PlaceSpec& p, const std::string& key, const std::string& value) {
    if (key == "preset") p.preset = value;
    else if (key == "design") p.design = value;
    else if (key == "page") p.page = Page(p.where, value);
    else if (key == "rotate") p.rotate = Number(p.where, key, value);
    else if (key == "y" || key == "at-y") p.y = Number(p.where, key, value);
    else if (key == "pages") p.pages = PageRange(p.where, value);
    else if (key == "across") p.across = value.empty() || value == "true" || value == "1";
    else if (key == "at") {
        // Only the first comma splits, so "60,230" gives X 60 and Y 230 in mm; a further comma
        // stays in Y's text and makes it not a number.
        const std::size_t comma = value.find(',');
        if (comma == std::string::npos) throw UsageError(p.where + ": at takes X,Y in mm, not '" + value + "'");
        p.at = std::make_pair(Number(p.where, key, value.substr(0, comma)), Number(p.where, key, value.substr(comma + 1)));
    } else {
        p.fields.emplace_back(key, value);
    }
}

// Across needs y and refuses at; any other placement needs at and refuses y and pages. A preset
// may not come with a design file or an inline design.
void Check(const PlaceSpec& p) {
    if (!p.preset.empty() && (!p.design.empty() || !p.designJson.empty()))
        throw UsageError(p.where + ": give a preset or a design, not both");
    if (p.across) {
        if (!p.y) throw UsageError(p.where + ": the cross-page seal needs y, its centre in mm from the top");
        if (p.at) throw UsageError(p.where + ": the cross-page seal takes y, not at");
    } else {
        if (!p.at) throw UsageError(p.where + ": no at=X,Y, the seal's centre in mm from the page's top-left");
        if (p.y || p.pages) throw UsageError(p.where + ": y and pages belong to the cross-page seal (across)");
    }
}

// Turns a plan value into the text Set and ApplyDesignField take. Numbers use 17 significant
// digits so a double reads back unchanged. Null, arrays and objects give an empty string.
std::string JsonText(const QJsonValue& v) {
    if (v.isString()) return v.toString().toStdString();
    if (v.isDouble()) return QString::number(v.toDouble(), 'g', 17).toStdString();
    if (v.isBool()) return v.toBool() ? "true" : "false";
    return "";
}

}  // namespace

PlaceSpec ParsePlace(const std::string& text) {
    PlaceSpec p;
    // where quotes the whole option so that every error names it.
    p.where = "--place '" + text + "'";
    // Split at commas; a piece without '=' continues the value before it
    // (at=60,230), except the word across.
    std::vector<std::pair<std::string, std::string>> pairs;
    std::size_t at = 0;
    // at runs up to text.size() inclusive so a trailing piece is seen; an empty piece, such as the
    // one after a final comma, is an error.
    while (at <= text.size()) {
        std::size_t comma = text.find(',', at);
        if (comma == std::string::npos) comma = text.size();
        const std::string piece = text.substr(at, comma - at);
        // A piece with no '=' is glued back, with its comma, onto the previous value, so
        // "at=60,230" yields at with "60,230". It cannot follow across, which has no value.
        const std::size_t eq = piece.find('=');
        if (piece == "across") pairs.emplace_back("across", "");
        else if (eq != std::string::npos && eq > 0) pairs.emplace_back(piece.substr(0, eq), piece.substr(eq + 1));
        else if (!pairs.empty() && !piece.empty() && pairs.back().first != "across") pairs.back().second += "," + piece;
        else throw UsageError(p.where + ": '" + piece + "' is not KEY=VALUE");
        at = comma + 1;
    }
    // All keys are set before Check, so their order in the text does not matter; a repeated
    // placement key keeps its last value.
    for (const auto& [k, v] : pairs) Set(p, k, v);
    Check(p);
    return p;
}

std::vector<PlaceSpec> ReadStampPlan(const std::string& path) {
    QFile file(QString::fromStdString(path));
    const QFileInfo info(file);
    // A folder or other non-file is refused with its own reason before opening.
    if (info.exists() && !info.isFile()) throw EFOpenError("Cannot open file " + path, "Is not a regular file");
    if (!file.open(QIODevice::ReadOnly)) throw EFOpenError("Cannot open file " + path, file.errorString().toStdString());
    // The size limit is checked before parsing, and at most one byte past it is read.
    if (file.size() > kMaxPlanBytes) throw EConvertError(path + ": too large for a stamping plan");
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(file.read(kMaxPlanBytes + 1), &error);
    if (doc.isNull()) throw EConvertError(path + ": not JSON: " + error.errorString().toStdString());
    // doc.object() is empty for a document that is not an object, so a top-level array also fails
    // the check below.
    const QJsonArray list = doc.object().value("placements").toArray();
    if (!doc.isObject() || list.isEmpty())
        throw EConvertError(path + ": a stamping plan is {\"placements\": [...]}, with one placement at least");
    // Relative design paths are joined to this absolute folder of the plan, not to the working
    // directory.
    const QString folder = info.absolutePath();
    std::vector<PlaceSpec> places;
    for (int i = 0; i < list.size(); ++i) {
        PlaceSpec p;
        p.where = path + " placement " + std::to_string(i + 1);
        // UsageErrors from Set, Check and the checks below are rethrown as EConvertError with the
        // same text, which already names the placement.
        try {
            if (!list[i].isObject()) throw UsageError(p.where + ": not an object");
            const QJsonObject o = list[i].toObject();
            for (auto it = o.begin(); it != o.end(); ++it) {
                const std::string key = it.key().toStdString();
                // Here at is a JSON array of two numbers, not the X,Y text of --place, so it
                // bypasses Set.
                if (key == "at") {
                    const QJsonArray xy = it.value().toArray();
                    if (xy.size() != 2 || !xy[0].isDouble() || !xy[1].isDouble())
                        throw UsageError(p.where + ": at is [X, Y] in mm");
                    p.at = std::make_pair(xy[0].toDouble(), xy[1].toDouble());
                } else if (key == "set") {
                    // Each entry of set becomes a design field; a set that is not an object gives
                    // no fields.
                    const QJsonObject set = it.value().toObject();
                    for (auto f = set.begin(); f != set.end(); ++f)
                        p.fields.emplace_back(f.key().toStdString(), JsonText(f.value()));
                } else if (key == "design" && it.value().isObject()) {
                    p.designJson = QJsonDocument(it.value().toObject()).toJson().toStdString();
                } else if (key == "design") {
                    const QString d = it.value().toString();
                    // Absolute paths are kept as they are; relative ones are joined to the plan's
                    // folder.
                    p.design = (QFileInfo(d).isRelative() ? folder + u'/' + d : d).toStdString();
                } else if (key == "preset" || key == "page" || key == "rotate" || key == "y" || key == "pages" ||
                           key == "across") {
                    // These keys go through Set after JsonText, so a JSON number page -1 or a
                    // boolean across true is read as its text.
                    Set(p, key, JsonText(it.value()));
                } else {
                    throw UsageError(p.where + ": unknown key '" + key +
                                     "'; a placement has preset or design, set, page, at, rotate, across, y, pages");
                }
            }
            Check(p);
        } catch (const UsageError& e) {
            throw EConvertError(e.what());
        }
        places.push_back(std::move(p));
    }
    return places;
}

std::vector<TPlanSeal> PlanSeals(const std::vector<PlaceSpec>& places, const SealOptions& own,
                                 std::vector<std::string>& warnings) {
    std::vector<TPlanSeal> seals;
    std::map<std::string, std::size_t> byDesign;  // one seal a design, however often it is placed
    for (const PlaceSpec& p : places) {
        TSealDesign design;
        try {
            // The design is the inline one, else the command's own seal options when the placement
            // names no source, else the preset or design file. The placement's fields are then
            // applied in order.
            if (!p.designJson.empty()) design = DesignFromJsonText(p.designJson);
            else if (p.preset.empty() && p.design.empty()) design = own.Design();
            else design = p.design.empty() ? LoadPreset(p.preset) : ReadDesignFile(p.design);
            for (const auto& [k, v] : p.fields) ApplyDesignField(design, k, v);
        } catch (const UsageError&) {
            throw;
        } catch (const Exception& e) {
            throw EConvertError(p.where + ": " + ErrorText(e).toStdString() + (e.Reason().empty() ? "" : ": " + e.Reason()));
        }
        // The serialized design is the key, so placements whose designs come out equal share one
        // prepared seal, even when reached by different presets or fields.
        const std::string key = DesignToJsonText(design);
        // emplace keeps the first index for a repeated key, and fresh tells whether this design is
        // new.
        auto [it, fresh] = byDesign.emplace(key, seals.size());
        if (fresh) {
            // Preparing refuses a troublesome emblem, and its warnings are gathered once per
            // distinct design.
            const auto seal = TPreparedSeal::Prepare(design, TEmblemTrouble::Refuse);
            for (const TMessage& w : seal->Warnings) warnings.push_back(MessageText(w).toStdString());
            seals.push_back({seal->VectorBytes(TSealVectorFormat::Pdf), {}});
        }
        // Check has made sure that y is present for across and at for every other placement, which
        // the dereferences below rely on.
        TStampJob& job = seals[it->second].job;
        if (p.across) {
            TAcrossPlacement a;
            a.yMm = *p.y;
            // Without pages, firstPage and lastPage keep TAcrossPlacement's own values.
            if (p.pages) std::tie(a.firstPage, a.lastPage) = *p.pages;
            job.across.push_back(a);
        } else {
            job.placements.push_back({p.page, p.at->first, p.at->second, p.rotate});
        }
    }
    return seals;
}

}  // namespace cli
