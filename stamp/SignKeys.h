// The signer's key and certificates: a PKCS#12 file, or a PEM key with its
// certificate and chain. OpenSSL stays behind this header.
#pragma once
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "stamp/SignError.h"

// Asked only when a key turns out to be encrypted; may throw (a prompt the
// user cancelled) or return the password.
using TPasswordSource = std::function<std::string()>;

class TSigningKey {
public:
    struct TImpl;
    explicit TSigningKey(std::unique_ptr<TImpl> impl);
    TSigningKey(TSigningKey&&) noexcept;
    TSigningKey& operator=(TSigningKey&&) noexcept;
    ~TSigningKey();

    // "CN, O" of the certificate's subject, for field names and messages.
    std::string SubjectName() const;
    std::string CommonName() const;
    // "RSA 2048" or "EC P-256".
    std::string KeyDescription() const;

    const TImpl& Impl() const { return *impl_; }

private:
    std::unique_ptr<TImpl> impl_;
};

// PKCS#12 (.p12, .pfx). An old file encrypted with RC2 is opened through
// OpenSSL's legacy provider, or refused with how to convert it.
TSigningKey LoadPkcs12(const std::string& file, const TPasswordSource& password);

// A PEM private key (the password asked only when it is encrypted), its
// certificate, and the chain files, each holding one or more certificates.
TSigningKey LoadPemKey(const std::string& keyFile, const std::string& certFile,
                       const std::vector<std::string>& chainFiles, const TPasswordSource& password);

// Raises ESignError when the key cannot sign at time `when`: a key that is
// not the certificate's, a certificate outside its validity, or a key usage
// that leaves out digital signatures.
void CheckSigningKey(const TSigningKey& key, std::time_t when);
