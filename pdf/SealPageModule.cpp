// FinishSealPage as a module loaded on first use, for the programs that
// otherwise carry no PDF library (cli/SealPageOnDemand.cpp): qpdf and what
// it pulls in (gnutls, libjpeg) are mapped only when a seal PDF is made.
// One C entry point; errors cross it as values, never as exceptions.
#include <exception>
#include <string>

#include "pdf/PdfError.h"
#include "pdf/SealPage.h"
#include "pdf/SealPageModuleApi.h"
#include "platform/Errors.h"

extern "C" __attribute__((visibility("default"))) int SigilFinishSealPage(const TSealPageCall* call,
                                                                          TSealPageResult* result) {
    try {
        result->Pdf = FinishSealPage(*call->Pdf, call->WidthPt, call->HeightPt, call->Mask);
        return 0;
    } catch (const Exception& e) {
        result->Kind = e.Kind();
        result->PdfError = dynamic_cast<const EPdfError*>(&e) != nullptr;
        result->Message = e.what();
        result->Reason = e.Reason();
        return 1;
    } catch (const std::exception& e) {
        result->Message = e.what();
        return 2;
    } catch (...) {
        result->Message = "unknown error while finishing the seal's PDF";
        return 2;
    }
}
