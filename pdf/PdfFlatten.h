// A copy of a document for showing only: every visible annotation's
// appearance (a signature's seal among them) drawn into its page, for
// viewers that leave form widgets out.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Raises EPdfError as OpenPdf does.
std::vector<std::uint8_t> FlattenedForDisplay(const std::vector<std::uint8_t>& bytes, const std::string& name);
