/*
 * Measures and outlines characters in installed fonts. Each glyph is drawn at kEmPx font pixels
 * and scaled to an em of 1. Results are cached per family, character and boldness in mutex-guarded
 * maps. TDesignFaces resolves each requested face once. The layout reads advances through Advance
 * and renderers read outlines through Shape, and both go through GlyphShape, so the sizes measured
 * are the sizes drawn.
 */
#include "seal/render/SealFonts.h"

#include <QFont>
#include <QFontMetricsF>
#include <QString>

#include <map>
#include <mutex>
#include <tuple>
#include <utility>

#include "seal/render/FontResolve.h"

namespace {

constexpr int kEmPx = kOutlineEmPx;

// The middle of an ideograph's ink box in a face that has ideographs, else
// of a capital's. One per face, so that every character of a line shares a
// baseline and a short "一" stays on it; worked out once a face.
double MiddleOf(const std::string& family, bool bold, const QFont& f) {
    // The lock is dropped while measuring so threads do not wait on font work. Two threads may
    // compute one key, but emplace keeps the first value stored and every caller returns that
    // value.
    static std::mutex lock;
    static std::map<std::pair<std::string, bool>, double> known;
    {
        std::lock_guard<std::mutex> hold(lock);
        if (auto it = known.find({family, bold}); it != known.end()) return it->second;
    }
    // Checks for the same ideograph that is used as the reference below.
    const bool ideographs = QFontMetricsF(f).inFontUcs4(0x56FD);
    QPainterPath ref;
    ref.addText(0, 0, f, ideographs ? QStringLiteral("国") : QStringLiteral("H"));
    const QRectF box = ref.boundingRect();
    // A reference that draws no ink falls back to -0.38 em, kept in font pixels here. GlyphShape
    // scales it by 1/kEmPx.
    const double middle = box.isEmpty() ? -0.38 * kEmPx : box.center().y();
    std::lock_guard<std::mutex> hold(lock);
    return known.emplace(std::pair(family, bold), middle).first->second;
}

}  // namespace

TGlyphShape GlyphShape(const std::string& family, const std::string& ch, bool bold) {
    static std::mutex lock;
    static std::map<std::tuple<std::string, std::string, bool>, TGlyphShape> cache;
    {
        std::lock_guard<std::mutex> hold(lock);
        auto it = cache.find({family, ch, bold});
        if (it != cache.end()) return it->second;
    }
    const QFont f = OutlineFont(family, bold);
    const QString s = QString::fromStdString(ch);
    TGlyphShape g;
    QPainterPath path;
    path.addText(0, 0, f, s);
    // The path comes in font pixels at kEmPx to the em; scaling by 1/kEmPx gives outlines and
    // advances in ems.
    const double scale = 1.0 / kEmPx;
    QTransform t;
    t.scale(scale, scale);
    g.Outline = t.map(path);
    g.Advance = QFontMetricsF(f).horizontalAdvance(s) * scale;
    g.MiddleY = MiddleOf(family, bold, f) * scale;
    std::lock_guard<std::mutex> hold(lock);
    return cache.emplace(std::make_tuple(family, ch, bold), std::move(g)).first->second;
}

TDesignFaces::TDesignFaces(const TSealDesign& d) : bold_(d.Bold) {
    struct Text {
        const std::string* face;
        const std::string* text;
        std::string field;
    };
    // The field names are where EDesignError points when a text's characters are missing. Texts
    // are checked in the order title, code, lines, name.
    std::vector<Text> texts{{&d.Title.Face, &d.Title.Text, "title.text"}, {&d.Code.Face, &d.Code.Text, "code.text"}};
    for (std::size_t i = 0; i < d.Lines.size(); ++i)
        texts.push_back({&d.Lines[i].Face, &d.Lines[i].Text, "lines[" + std::to_string(i) + "].text"});
    // The name is checked as NameSealText gives it, not its raw text. The local string outlives
    // the loop that points at it.
    const std::string name = NameSealText(d.Name);
    texts.push_back({&d.Name.Face, &name, "name.text"});

    for (const Text& t : texts) {
        // A text on the default face ("") is resolved even when empty, which is the entry Family
        // falls back to.
        if (t.text->empty() && !t.face->empty()) continue;  // an unused face is not looked up
        auto it = families_.find(*t.face);
        // Each face is resolved, and warned about, only once, however many texts ask for it.
        if (it == families_.end()) {
            const TFaceChoice choice = ResolveFace(*t.face);
            it = families_.emplace(*t.face, choice.Family).first;
            if (choice.Substituted) warnings_.push_back(SubstitutionMessage(choice));
        }
        const std::vector<std::string> missing = MissingCharacters(*t.text, it->second, bold_);
        if (!missing.empty()) {
            const TMessage m = MissingCharactersProblem(missing);
            throw EDesignError(t.field, m.Kind, m.Args);
        }
    }
}

// Returns the requested face's family, else the default face's, else the first family in the map.
const std::string& TDesignFaces::Family(const std::string& requested) const {
    auto it = families_.find(requested);
    if (it != families_.end()) return it->second;
    auto fallback = families_.find(std::string());
    if (fallback != families_.end()) return fallback->second;
    return families_.begin()->second;
}

TAdvanceFn TDesignFaces::Advance() const {
    // The lambda captures this, so the advance function must not outlive these faces.
    return [this](const std::string& face, const std::string& ch) { return Shape(face, ch).Advance; };
}
