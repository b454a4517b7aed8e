// Fuzz target: the table reader over any bytes, with small limits so that
// every limit is reached often. A table or a refusal with its message; no
// crash, no hang, memory near the input's size.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/Errors.h"
#include "table/TableRead.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    table::TTableOptions options;
    options.Limits.MaxBytes = 1 << 20;
    options.Limits.MaxRows = 64;
    options.Limits.MaxColumns = 16;
    options.Limits.MaxCellBytes = 256;
    options.Limits.MaxCells = 512;
    // The first byte picks how it is read: detected, or one encoding named.
    static const char* const encodings[] = {"", "", "GBK", "UTF-16LE", "UTF-8"};
    if (size > 0) options.Encoding = encodings[data[0] % 5];
    try {
        const table::TTable t = table::ParseTable("fuzz.csv", bytes.substr(size > 0 ? 1 : 0), options);
        if (t.Header.empty() || t.Rows.size() > options.Limits.MaxRows) __builtin_trap();
        for (const auto& row : t.Rows)
            if (row.Line < 2 || row.Fields.size() > options.Limits.MaxColumns) __builtin_trap();
    } catch (const Exception&) {
    }
    return 0;
}
