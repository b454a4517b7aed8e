// Why a document could not be signed, or a key not used to sign.
#pragma once
#include <string>

#include "platform/Errors.h"

class ESignError : public Exception {
public:
    enum class TKind {
        CannotRead,     // a key, certificate or password file that cannot be read
        WrongPassword,  // the password does not open the key
        NoPassword,     // an encrypted key and no way to ask for its password
        LegacyKey,      // an old RC2-encrypted PKCS#12 and no legacy provider
        BadKey,         // not a key or certificate we understand
        KeyMismatch,    // the key is not the certificate's
        Expired,        // the certificate's validity ended
        NotYetValid,    // the certificate's validity has not begun
        KeyUsage,       // the certificate may not sign
        Timestamp,      // the time-stamp authority failed or answered wrongly
        Signed,         // a change that would break the document's signatures
        Certified,      // a certification signature forbids the change
        BadField,       // a field name in use, or unusable
        Internal,       // OpenSSL refused an operation it should not
    };
    ESignError(TKind kind, const std::string& message, const std::string& reason = {})
        : Exception(message, reason), kind_(kind) {}
    TKind SignKind() const { return kind_; }

private:
    TKind kind_;
};
