// Error kinds raised across the system. Every error carries its message text;
// EAbort is the silent one that ends an operation without a message.
#pragma once
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/Message.h"

// What went wrong, beside the message text: callers and machine-readable
// output tell errors apart by this, never by matching the text.
enum class TErrorKind {
    Other,
    Truncated,         // the input ends inside a structure
    BadSignature,      // not the format's signature at all
    UnknownVersion,    // the right signature, a version we do not read
    BadBlock,          // a byte where a block should start that begins none
    UnknownExtension,  // an extension block of a kind the format does not define
    WrongColorCount,   // a colour table whose size the format cannot hold
    DamagedData,       // compressed data that does not decode
    TooLarge,          // beyond a size limit (sides, pixels, bytes)
    TooManyFrames,     // beyond the frame limit
    MemoryLimit,       // would hold more memory than the limit allows
    CannotOpen,        // a file that cannot be opened or read
    CannotCreate,      // a file that cannot be created or written
    // Documents and their pages
    NotPdf,            // not a PDF at all
    Encrypted,         // a document that needs a password we were not given
    DamagedFile,       // a document whose structure cannot be read
    NoSuchPage,        // a page number the document does not have
    OffPage,           // a placement that leaves the page
    BadSeal,           // a seal that cannot be made into what is placed
    SameFile,          // the output would overwrite the input unasked
    Signed,            // a change that would break the document's signatures
    Certified,         // a certification signature forbids the change
    // Keys, certificates and signing
    WrongPassword,     // the password does not open the key
    NoPassword,        // an encrypted key and no way to ask for its password
    LegacyKey,         // an old RC2-encrypted PKCS#12 and no legacy provider
    BadKey,            // not a key or certificate we understand
    KeyMismatch,       // the key is not the certificate's
    Expired,           // the certificate's validity ended
    NotYetValid,       // the certificate's validity has not begun
    KeyUsage,          // the certificate may not sign
    Timestamp,         // the time-stamp authority failed or answered wrongly
    BadField,          // a signature field name in use, or unusable
    Internal,          // a library refused an operation it should not
};
// The last kind, for code that walks them all.
inline constexpr TErrorKind LastErrorKind = TErrorKind::Internal;
// The kind as a short lower-case name ("too-large"), for JSON and logs.
const char* ErrorKindName(TErrorKind kind);

class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message, TErrorKind kind = TErrorKind::Other)
        : std::runtime_error(message), kind_(kind) {}
    // The operating system's reason, kept apart so the message stays the
    // same text whatever the cause; empty when there is none.
    Exception(const std::string& message, const std::string& reason, TErrorKind kind = TErrorKind::Other)
        : std::runtime_error(message), reason_(reason), kind_(kind) {}
    // An engine message: its English text is the message, and the windows
    // and the command line show it translated.
    explicit Exception(const TMessage& said, TErrorKind kind = TErrorKind::Other)
        : std::runtime_error(said.English()), kind_(kind), said_(std::make_shared<const TMessage>(said)) {}
    std::string Message() const { return what(); }
    const std::string& Reason() const { return reason_; }
    TErrorKind Kind() const { return kind_; }
    // The message as a value; null for errors that carry text only.
    const TMessage* Said() const { return said_.get(); }

private:
    std::string reason_;
    TErrorKind kind_;
    std::shared_ptr<const TMessage> said_;
};

// Errors of one kind unless the thrower says otherwise.
template <TErrorKind DefaultKind>
class ExceptionOfKind : public Exception {
public:
    explicit ExceptionOfKind(const std::string& message, TErrorKind kind = DefaultKind) : Exception(message, kind) {}
    ExceptionOfKind(const std::string& message, const std::string& reason, TErrorKind kind = DefaultKind)
        : Exception(message, reason, kind) {}
    explicit ExceptionOfKind(const TMessage& said, TErrorKind kind = DefaultKind) : Exception(said, kind) {}
};

// A picture that cannot be made or read as such.
class EInvalidGraphic : public Exception { using Exception::Exception; };
// An operation a picture cannot do (every GIF message is of this kind).
class EInvalidGraphicOperation : public Exception { using Exception::Exception; };
// A text that is not what was asked for ("'%s' is not a valid integer value"),
// or an assignment between classes that do not know each other.
class EConvertError : public Exception { using Exception::Exception; };
// A stream ran out before the bytes asked for.
class EReadError : public ExceptionOfKind<TErrorKind::Truncated> { using ExceptionOfKind::ExceptionOfKind; };
class EWriteError : public Exception { using Exception::Exception; };
// A file that cannot be created or opened.
class EFCreateError : public ExceptionOfKind<TErrorKind::CannotCreate> { using ExceptionOfKind::ExceptionOfKind; };
class EFOpenError : public ExceptionOfKind<TErrorKind::CannotOpen> { using ExceptionOfKind::ExceptionOfKind; };
// A surface or buffer too large to make.
class EOutOfResources : public ExceptionOfKind<TErrorKind::TooLarge> { using ExceptionOfKind::ExceptionOfKind; };
// Ends an operation silently: handlers show nothing for it.
class EAbort : public Exception {
public:
    EAbort() : Exception("Operation aborted") {}
    using Exception::Exception;
};

// Message texts of the platform layer.
namespace PlatformMsg {
inline constexpr const char* ReadError = "Stream read error";
inline constexpr const char* WriteError = "Stream write error";
inline constexpr const char* InvalidBitmap = "Bitmap image is not valid";
inline std::string CreateFile(const std::string& name) { return "Cannot create file " + name; }
inline std::string OpenFile(const std::string& name) { return "Cannot open file " + name; }
inline std::string InvalidInteger(const std::string& text) { return "'" + text + "' is not a valid integer value"; }
// The system's text for an errno value ("Permission denied").
std::string SystemReason(int error);
inline std::string CannotAssign(const std::string& src, const std::string& dst) {
    return "Cannot assign a " + src + " to a " + dst;
}
}  // namespace PlatformMsg

// Signed decimal integer, whole text, no blanks: what a spin field or a
// strict integer read accepts. Returns false for anything else.
bool TryStrToInt(const std::string& text, int& value);
// As TryStrToInt, raising EConvertError "'%s' is not a valid integer value".
int StrToInt(const std::string& text);
