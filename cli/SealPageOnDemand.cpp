// FinishSealPage for the command-line program that leaves qpdf out: the
// seal-page module beside this program is loaded the first time a seal PDF
// is made, so that making PNG, GIF or SVG files never maps qpdf, gnutls or
// their dozen libraries. Linked as an object, this definition takes the
// place of the one in the pdf library.
#include <dlfcn.h>

#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <string>

#include "pdf/PdfError.h"
#include "pdf/SealPage.h"
#include "pdf/SealPageModuleApi.h"

namespace {

TSigilFinishSealPage Entry() {
    static TSigilFinishSealPage entry = nullptr;
    static std::string failure;
    static std::once_flag once;
    std::call_once(once, [] {
        std::error_code ec;
        const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
        const std::filesystem::path module = (ec ? std::filesystem::path() : self.parent_path()) / kSealPageModule;
        // Kept for the life of the process: the module's code is in use until exit.
        void* handle = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* why = dlerror();
            failure = "cannot load " + module.string() + (why ? std::string(": ") + why : std::string());
            return;
        }
        entry = reinterpret_cast<TSigilFinishSealPage>(dlsym(handle, kSealPageEntry));
        if (!entry) failure = module.string() + " has no " + kSealPageEntry;
    });
    if (!entry) throw EPdfError(TErrorKind::Internal, "Cannot write the seal as PDF: " + failure);
    return entry;
}

}  // namespace

std::vector<std::uint8_t> FinishSealPage(const std::vector<std::uint8_t>& pdf, double widthPt, double heightPt,
                                         const TGreyMask* mask) {
    const TSealPageCall call{&pdf, widthPt, heightPt, mask};
    TSealPageResult result;
    switch (Entry()(&call, &result)) {
    case 0: return std::move(result.Pdf);
    case 1:
        if (result.PdfError) throw EPdfError(result.Kind, result.Message);
        throw Exception(result.Message, result.Reason, result.Kind);
    default: throw std::runtime_error(result.Message);
    }
}
