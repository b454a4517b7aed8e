// Fuzz target: a design file's bytes read as a design, then laid out and
// written back. Design errors are the expected end of bad input; a crash, a
// sanitizer report or any other exception is a finding. A design that
// reads must also lay out or be refused, and its file form must read back
// as the same design.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "seal/model/DesignJson.h"
#include "seal/render/SealLayout.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TSealDesign design;
    try {
        design = DesignFromJsonText(std::string(reinterpret_cast<const char*>(data), size));
    } catch (const EDesignError&) {
        return 0;
    }
    if (!(DesignFromJsonText(DesignToJsonText(design)) == design)) std::abort();
    try {
        LayoutSeal(design);
    } catch (const EDesignError&) {
    }
    return 0;
}
