// A PDF that cannot be read or stamped, or a placement that does not fit it.
#pragma once
#include <string>

#include "platform/Errors.h"

// Its kind is one of the document kinds of TErrorKind (NotPdf ... Certified).
class EPdfError : public Exception {
public:
    EPdfError(TErrorKind kind, const std::string& message) : Exception(message, kind) {}
};
