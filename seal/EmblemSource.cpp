#include "seal/EmblemSource.h"

// No pictures yet: every index yields the empty raster, so nothing is drawn.
TBitmap EmblemRaster(int /*index*/) { return TBitmap(); }
