#include "palette/ColorReduce.h"
void ReduceByMedianCut(const TBitmapInfoHeader&, const std::uint8_t*, std::uint8_t*, TColorTable&, int&) {
    throw EAbort();
}
