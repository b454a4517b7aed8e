// What passes between a program and the seal-page module (SealPageModule.cpp):
// plain structs, built by the same compiler in the same build.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "pdf/SealPage.h"
#include "platform/Errors.h"

struct TSealPageCall {
    const std::vector<std::uint8_t>* Pdf = nullptr;
    double WidthPt = 0, HeightPt = 0;
    const TGreyMask* Mask = nullptr;
};

struct TSealPageResult {
    std::vector<std::uint8_t> Pdf;
    TErrorKind Kind = TErrorKind::Other;  // for an Exception (1)
    bool PdfError = false;                // an EPdfError
    std::string Message, Reason;
};

// 0: done; 1: an Exception of Kind; 2: any other error, Message only.
using TSigilFinishSealPage = int (*)(const TSealPageCall*, TSealPageResult*);
inline constexpr const char* kSealPageModule = "sigilcraft-sealpdf.so";
inline constexpr const char* kSealPageEntry = "SigilFinishSealPage";
