#include "palette/ColorReduce.h"
void ReduceToFrequentColors(const TBitmapInfoHeader&, TColorTable&, const std::uint8_t*, std::uint8_t, std::uint8_t,
                            std::uint8_t, int, std::uint8_t*) {
    throw EAbort();
}
