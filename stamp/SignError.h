// Why a document could not be signed, or a key not used to sign.
#pragma once
#include <string>

#include "platform/Errors.h"

// Its kind is one of the signing kinds of TErrorKind (WrongPassword ...
// Internal), CannotOpen for a key or password file that cannot be read, or
// Signed / Certified for a change the document's signatures forbid.
class ESignError : public Exception {
public:
    ESignError(TErrorKind kind, const std::string& message, const std::string& reason = {})
        : Exception(message, reason, kind) {}
};
