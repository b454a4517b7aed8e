// The pieces of a GIF file that both the decoder and the TGIFImage model hold:
// colour tables and extension blocks as the file has them.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Types.h"

enum TExtensionKind : std::uint8_t { ekGraphicControl, ekPlainText, ekApplication, ekComment };

using TStringList = std::vector<std::string>;

// Copied as one block between objects.
struct TColorTable {
    std::int32_t Count = 0;             // valid entries, 0..256
    std::uint8_t Entries[256][3] = {};  // red, green, blue
};
static_assert(sizeof(TColorTable) == 4 + 768);

// A frame's colour table, held once however many frames use it: the frames
// of a file without local tables all share the global one instead of
// carrying a copy each. Assigning a table or Edit() gives this holder a table
// of its own, so changing one frame's table never changes another's.
class TColorTableRef {
public:
    TColorTableRef();  // the empty table (count 0)
    TColorTableRef(const TColorTable& table);
    TColorTableRef& operator=(const TColorTable& table);
    const TColorTable& operator*() const { return *table_; }
    const TColorTable* operator->() const { return table_.get(); }
    operator const TColorTable&() const { return *table_; }
    TColorTable& Edit();

private:
    std::shared_ptr<TColorTable> table_;
};

// 256 greys, entry i being (i, i, i): the colours of a frame that has no
// colour table at all, as other decoders show it.
TColorTableRef GreyRampColorTable();

// First entry with the colour's red, green and blue; -1 for none or "none".
int FindColorIndex(const TColorTable& table, TColor color);
TColor TableEntryColor(const std::uint8_t entry[3]);
// 2, 4, ... 256 give 1..8; anything else raises.
int ColorCountToBits(int count);
// Smallest b >= 1 with 2^b >= count.
std::uint8_t BitsForColorCount(int count);

// One extension block as read. BlockBytes holds the fixed part in file form,
// from its block-size byte on: 6 bytes graphic control, 13 plain text, 12
// application.
struct TGifExtensionBlock {
    TExtensionKind Kind = ekGraphicControl;
    std::unique_ptr<TStringList> Strings;  // one string per data sub-block; may be absent
    std::array<std::uint8_t, 13> BlockBytes{};

    // A NETSCAPE2.0 or ANIMEXTS1.0 application block with a loop sub-block.
    bool IsLoopBlock() const;
};
