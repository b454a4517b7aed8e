// OpenSSL handles owned by unique_ptr, and OpenSSL's error queue as text.
// Private to the signing files of stamp/.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include "stamp/SignKeys.h"

namespace ossl {

struct Free {
    void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
    void operator()(X509* p) const { X509_free(p); }
    void operator()(BIO* p) const { BIO_free_all(p); }
    void operator()(CMS_ContentInfo* p) const { CMS_ContentInfo_free(p); }
    void operator()(EVP_MD_CTX* p) const { EVP_MD_CTX_free(p); }
    void operator()(X509_STORE* p) const { X509_STORE_free(p); }
    void operator()(X509_STORE_CTX* p) const { X509_STORE_CTX_free(p); }
    void operator()(STACK_OF(X509) * p) const { sk_X509_pop_free(p, X509_free); }
};
template <class T>
using Ptr = std::unique_ptr<T, Free>;

// The oldest error on OpenSSL's queue as text (and the queue cleared);
// empty when there is none.
std::string LastError();

// A memory BIO over bytes, read-only.
Ptr<BIO> MemBio(const std::vector<std::uint8_t>& bytes);
std::vector<std::uint8_t> BioBytes(BIO* bio);

// The DER of a certificate, and a name as "CN, O".
std::vector<std::uint8_t> Der(X509* cert);
std::string NameText(const X509_NAME* name);
std::string NameEntry(const X509_NAME* name, int nid);

// ASN1_TIME to seconds since the epoch (UTC).
std::time_t ToTime(const ASN1_TIME* t);

}  // namespace ossl

struct TSigningKey::TImpl {
    ossl::Ptr<EVP_PKEY> key;
    ossl::Ptr<X509> cert;
    std::vector<ossl::Ptr<X509>> chain;  // as given, the signer's excluded
};
