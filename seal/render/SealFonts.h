// The faces a design's texts are drawn in, and glyph outlines in ems.
// Shared by the layout (advances) and every renderer (outlines), so that
// what is measured is what is drawn.
#pragma once
#include <QPainterPath>

#include <map>
#include <string>
#include <vector>

#include "seal/model/SealDesign.h"
#include "seal/render/SealLayout.h"

// A character's outline at an em of 1, baseline at y = 0, y down.
struct TGlyphShape {
    QPainterPath Outline;
    double Advance = 1;   // ems
    double MiddleY = 0;   // y of the face's visual middle (its ideographs', else its capitals'), negative
};

// The outline of one character in an installed family. Cached; safe to
// call from several threads.
TGlyphShape GlyphShape(const std::string& family, const std::string& ch, bool bold);

class TDesignFaces {
public:
    // Resolves every face the design's texts ask for. A face that is not
    // installed is replaced and warned about; a text with characters no
    // installed face has raises EDesignError for that text's field.
    explicit TDesignFaces(const TSealDesign& design);

    // The installed family drawn for a requested face ("" too).
    const std::string& Family(const std::string& requested) const;
    const std::vector<TMessage>& Warnings() const { return warnings_; }
    bool Bold() const { return bold_; }
    // The outline a renderer draws for a placed glyph's face and character.
    TGlyphShape Shape(const std::string& requested, const std::string& ch) const {
        return GlyphShape(Family(requested), ch, bold_);
    }
    // Advances in ems for LayoutSeal. Holds a reference: keep this alive.
    TAdvanceFn Advance() const;

private:
    std::map<std::string, std::string> families_;
    std::vector<TMessage> warnings_;
    bool bold_ = true;
};
