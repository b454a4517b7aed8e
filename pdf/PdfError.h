// A PDF that cannot be read or stamped, or a placement that does not fit it.
#pragma once
#include <string>

#include "platform/Errors.h"

class EPdfError : public Exception {
public:
    enum class TKind { NotPdf, Encrypted, Damaged, NoSuchPage, OffPage, BadSeal, SameFile, Signed };
    EPdfError(TKind kind, const std::string& message) : Exception(message), kind_(kind) {}
    TKind Kind() const { return kind_; }

private:
    TKind kind_;
};
