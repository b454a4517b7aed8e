// Which installed face a seal's glyphs are drawn in, and which characters
// of a text no installed face can draw. Callers decide what to tell the
// user: the command line warns or fails, the windows show a box.
#pragma once
#include <string>
#include <vector>

#include "platform/Message.h"

class QFont;

// The Song faces the classic seal prefers, best first.
const std::vector<std::string>& ClassicFaceOrder();

struct TFaceChoice {
    std::string Requested;  // as asked; empty asks for the preferred order
    std::string Family;     // the installed family the glyphs are drawn in
    bool Substituted = false;  // a named face was asked for and is not installed
};

// Plain choice among the installed families (compared ignoring case; the
// installed spelling is returned): the requested face when installed, else
// the first installed face of the preferred order, else systemDefault.
TFaceChoice ChooseFace(const std::string& requested, const std::vector<std::string>& installed,
                       const std::vector<std::string>& preferred, const std::string& systemDefault);

// ChooseFace over the faces installed now, ClassicFaceOrder and the face
// Qt draws with when none is named.
TFaceChoice ResolveFace(const std::string& requested);

// "The face 'X' is not installed; using 'Y'", or empty when nothing was
// substituted.
std::string SubstitutionWarning(const TFaceChoice& choice);
// The same as a message; only for a choice that was substituted.
TMessage SubstitutionMessage(const TFaceChoice& choice);

// The font the seal's outlines are taken from: a large em, so that no
// hinting or rounding of the face shows, scaled to an em of 1 afterwards.
inline constexpr int kOutlineEmPx = 1000;
QFont OutlineFont(const std::string& family, bool bold);

// The characters of the UTF-8 text, each once and in order, that neither
// the family (bold or not) nor any other installed face has a glyph for.
// Blanks and control or format characters draw nothing and are never
// reported. The family is read as OutlineFont, so that the face opened
// here is the one the outlines are drawn from next.
std::vector<std::string> MissingCharacters(const std::string& text, const std::string& family, bool bold = false);

// "No installed face has the character U+E000 \"\"" (and the plural):
// code points first, since the characters themselves cannot be shown.
std::string MissingCharactersMessage(const std::vector<std::string>& characters);
TMessage MissingCharactersProblem(const std::vector<std::string>& characters, const std::string& field = {});
