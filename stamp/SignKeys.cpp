/*
 * Loads a signer's private key and certificates from PKCS#12 or PEM files into a TSigningKey, and
 * checks that such a key can sign at a given time. The TImpl of a TSigningKey owns the OpenSSL
 * key, the signer's certificate and the rest of the chain. Files are read whole into memory and
 * parsed from memory BIOs. Passwords come from a TPasswordSource that is called only once a file
 * proves encrypted, and they are wiped after use. The small ossl helpers turn OpenSSL errors,
 * names, times and DER into plain C++ values, and every failure is raised as an ESignError whose
 * kind the caller can act on.
 */
#include "stamp/SignKeys.h"

#include <cstring>
#include <fstream>

#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/provider.h>
#include <openssl/x509v3.h>

#include "platform/Stream.h"
#include "stamp/OsslUtil.h"

namespace ossl {

// Takes the oldest error on OpenSSL's thread queue and then empties the queue, so a later call
// does not report a stale error. An empty queue gives an empty string. When OpenSSL has a reason
// text, that is returned alone; otherwise the full formatted line is returned.
std::string LastError() {
    unsigned long e = ERR_get_error();
    ERR_clear_error();
    if (!e) return {};
    char buf[256];
    ERR_error_string_n(e, buf, sizeof buf);
    // "error:0308010C:digital envelope routines::unsupported" -> the reason.
    const char* reason = ERR_reason_error_string(e);
    return reason ? reason : buf;
}

// The BIO reads the vector's bytes in place without copying them, so the vector must outlive the
// BIO; the callers here keep it in a local declared before the BIO.
Ptr<BIO> MemBio(const std::vector<std::uint8_t>& bytes) {
    return Ptr<BIO>(BIO_new_mem_buf(bytes.data(), static_cast<int>(bytes.size())));
}

// Copies whatever the memory BIO holds; a zero or negative length gives an empty vector.
std::vector<std::uint8_t> BioBytes(BIO* bio) {
    char* p = nullptr;
    long n = BIO_get_mem_data(bio, &p);
    return std::vector<std::uint8_t>(p, p + (n > 0 ? n : 0));
}

// Works in two passes: the first call, with a null pointer, only measures the encoding, and the
// second writes it and advances p. A certificate that cannot be encoded yields an empty vector.
std::vector<std::uint8_t> Der(X509* cert) {
    int n = i2d_X509(cert, nullptr);
    std::vector<std::uint8_t> out(n > 0 ? n : 0);
    unsigned char* p = out.data();
    if (n > 0) i2d_X509(cert, &p);
    return out;
}

// Only the first entry with that NID counts. Its value is converted to UTF-8 in an OpenSSL buffer,
// copied and then freed. A missing entry or a failed conversion gives an empty string.
std::string NameEntry(const X509_NAME* name, int nid) {
    int i = X509_NAME_get_index_by_NID(name, nid, -1);
    if (i < 0) return {};
    ASN1_STRING* s = X509_NAME_ENTRY_get_data(X509_NAME_get_entry(name, i));
    unsigned char* utf8 = nullptr;
    int n = ASN1_STRING_to_UTF8(&utf8, s);
    if (n < 0) return {};
    std::string out(reinterpret_cast<char*>(utf8), n);
    OPENSSL_free(utf8);
    return out;
}

// A subject with CN "X" and O "Y" gives "X, Y"; with only one of them it gives that one, and with
// neither an empty string.
std::string NameText(const X509_NAME* name) {
    std::string cn = NameEntry(name, NID_commonName), o = NameEntry(name, NID_organizationName);
    if (cn.empty()) return o;
    return o.empty() ? cn : cn + ", " + o;
}

// The broken-down time is read as UTC through timegm; a null or unparsable time gives 0.
std::time_t ToTime(const ASN1_TIME* t) {
    struct tm tm {};
    if (!t || !ASN1_TIME_to_tm(t, &tm)) return 0;
    return timegm(&tm);
}

}  // namespace ossl

namespace {

using K = TErrorKind;

// Any platform Exception raised while reading becomes CannotOpen, and the original reason is kept
// for the message.
std::vector<std::uint8_t> ReadKeyFile(const std::string& file) {
    try {
        return ReadWholeFile(file);
    } catch (const Exception& e) {
        throw ESignError(K::CannotOpen, "cannot read " + file, e.Reason());
    }
}

// The password, wiped from memory when done with.
struct TSecret {
    std::string text;
    // std::string::data() is writable, so the bytes are zeroed in place before the string releases
    // them.
    ~TSecret() { OPENSSL_cleanse(text.data(), text.size()); }
};

// Matched against the reason LastError returns after a failed parse; either word marks a cipher
// that the default provider does not offer.
bool LooksLegacy(const std::string& reason) {
    return reason.find("unsupported") != std::string::npos || reason.find("RC2") != std::string::npos;
}

// Takes ownership of key and cert. Each CA certificate gains a reference as it goes into the
// chain, in stack order. The stack is then freed along with its own references, which leaves the
// chain as the sole owner. A null stack leaves the chain empty.
TSigningKey FromParts(EVP_PKEY* key, X509* cert, STACK_OF(X509) * ca) {
    auto impl = std::make_unique<TSigningKey::TImpl>();
    impl->key.reset(key);
    impl->cert.reset(cert);
    if (ca) {
        for (int i = 0; i < sk_X509_num(ca); ++i) {
            X509* c = sk_X509_value(ca, i);
            X509_up_ref(c);
            impl->chain.emplace_back(c);
        }
        sk_X509_pop_free(ca, X509_free);
    }
    return TSigningKey(std::move(impl));
}

}  // namespace

// The constructors, move operations and destructor are defined here rather than in the header
// because unique_ptr<TImpl> needs TImpl to be complete wherever it is moved or destroyed.
TSigningKey::TSigningKey(std::unique_ptr<TImpl> impl) : impl_(std::move(impl)) {}
TSigningKey::TSigningKey(TSigningKey&&) noexcept = default;
TSigningKey& TSigningKey::operator=(TSigningKey&&) noexcept = default;
TSigningKey::~TSigningKey() = default;

std::string TSigningKey::SubjectName() const { return ossl::NameText(X509_get_subject_name(impl_->cert.get())); }
std::string TSigningKey::CommonName() const {
    return ossl::NameEntry(X509_get_subject_name(impl_->cert.get()), NID_commonName);
}

std::string TSigningKey::KeyDescription() const {
    EVP_PKEY* k = impl_->key.get();
    // A 2048-bit RSA key gives "RSA 2048".
    if (EVP_PKEY_is_a(k, "RSA")) return "RSA " + std::to_string(EVP_PKEY_get_bits(k));
    if (EVP_PKEY_is_a(k, "EC")) {
        char group[64] = "";
        std::size_t len = 0;
        // If the group cannot be read, group stays empty and the result is "EC " alone.
        EVP_PKEY_get_utf8_string_param(k, "group", group, sizeof group, &len);
        return std::string("EC ") + group;
    }
    // Other key types show OpenSSL's type name, or "unknown" when it has none.
    return EVP_PKEY_get0_type_name(k) ? EVP_PKEY_get0_type_name(k) : "unknown";
}

TSigningKey LoadPkcs12(const std::string& file, const TPasswordSource& password) {
    const std::vector<std::uint8_t> bytes = ReadKeyFile(file);
    auto bio = ossl::MemBio(bytes);
    PKCS12* p12 = d2i_PKCS12_bio(bio.get(), nullptr);
    if (!p12) throw ESignError(K::BadKey, file + " is not a PKCS#12 file", ossl::LastError());
    // own frees the PKCS12 on every exit, including the throws below.
    std::unique_ptr<PKCS12, decltype(&PKCS12_free)> own(p12, PKCS12_free);

    // An unprotected file opens with no password, and then none is asked.
    TSecret pass;
    bool asked = false;
    // If the MAC verifies with either an empty or a null password, the file is unprotected and the
    // source is not asked. The source is called only when the MAC fails both. With no MAC at all,
    // the decision waits for the parse below.
    if (PKCS12_mac_present(p12) && !PKCS12_verify_mac(p12, "", 0) && !PKCS12_verify_mac(p12, nullptr, 0)) {
        // An empty TPasswordSource yields an empty password, which then fails the check below as a
        // wrong password.
        pass.text = password ? password() : std::string();
        asked = true;
        // A length of -1 lets OpenSSL take the length from the NUL-terminated string.
        if (!PKCS12_verify_mac(p12, pass.text.c_str(), -1)) {
            // Clears the errors from the failed verifications so they do not surface in a later
            // LastError.
            ERR_clear_error();
            throw ESignError(K::WrongPassword, "wrong password for " + file);
        }
    }
    EVP_PKEY* key = nullptr;
    X509* cert = nullptr;
    STACK_OF(X509)* ca = nullptr;
    // Each call fills the same key, cert and ca out-parameters, so a retry after a failure
    // overwrites them. The asked flag picks the typed password over the empty one.
    auto parse = [&] { return PKCS12_parse(p12, asked ? pass.text.c_str() : "", &key, &cert, &ca) == 1; };
    if (!parse()) {
        std::string reason = ossl::LastError();
        if (LooksLegacy(reason)) {
            // Files from older tools encrypt with RC2-40, which OpenSSL 3
            // keeps in its legacy provider.
            if (OSSL_PROVIDER_try_load(nullptr, "legacy", 1) && parse()) return FromParts(key, cert, ca);
            throw ESignError(K::LegacyKey,
                             file + " is encrypted with the old RC2 cipher, which this OpenSSL cannot open; "
                                    "convert it with: openssl pkcs12 -legacy -in " + file +
                                 " -nodes | openssl pkcs12 -export -out new.p12");
        }
        // Reached for a failure that is not about a legacy cipher, while the source has not yet
        // been asked. A second failure after asking is reported as a wrong password, not as a bad
        // file.
        if (!asked && password) {
            // No MAC, or one that took an empty password, but encrypted bags.
            pass.text = password();
            asked = true;
            if (parse()) return FromParts(key, cert, ca);
            throw ESignError(K::WrongPassword, "wrong password for " + file);
        }
        // Without a source, or after the source was already asked, the parse error stands together
        // with OpenSSL's reason.
        throw ESignError(K::BadKey, file + " cannot be opened", reason);
    }
    // PKCS12_parse can succeed on a file that lacks the key or the certificate; whatever it did
    // return is freed before refusing.
    if (!key || !cert) {
        EVP_PKEY_free(key);
        X509_free(cert);
        sk_X509_pop_free(ca, X509_free);
        throw ESignError(K::BadKey, file + " holds no private key with its certificate");
    }
    return FromParts(key, cert, ca);
}

namespace {

// Password callback for PEM reads. arg points to a pair: the caller's password source, and a flag
// recording that the source was called. An empty source returns -1, which fails the read. The
// password is cut to the buffer size, and the local copy is wiped when s goes out of scope.
int PemPassword(char* buf, int size, int, void* arg) {
    auto* state = static_cast<std::pair<const TPasswordSource*, bool>*>(arg);
    if (!*state->first) return -1;
    TSecret s{(*state->first)()};
    state->second = true;
    int n = static_cast<int>(std::min<std::size_t>(s.text.size(), static_cast<std::size_t>(size)));
    std::memcpy(buf, s.text.data(), n);
    return n;
}

// Reads every PEM certificate in the file, in order. PEM reading ends with an error at the end of
// the data, and that error is cleared. If no PEM certificate was found, the whole file is tried
// once as a single DER certificate; a file with neither raises BadKey.
std::vector<ossl::Ptr<X509>> ReadCerts(const std::string& file) {
    const std::vector<std::uint8_t> bytes = ReadKeyFile(file);
    auto bio = ossl::MemBio(bytes);
    std::vector<ossl::Ptr<X509>> certs;
    while (X509* c = PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr)) certs.emplace_back(c);
    ERR_clear_error();
    if (certs.empty()) {
        // DER, one certificate.
        auto der = ossl::MemBio(bytes);
        if (X509* c = d2i_X509_bio(der.get(), nullptr)) certs.emplace_back(c);
        ERR_clear_error();
    }
    if (certs.empty()) throw ESignError(K::BadKey, file + " holds no certificate");
    return certs;
}

}  // namespace

TSigningKey LoadPemKey(const std::string& keyFile, const std::string& certFile,
                       const std::vector<std::string>& chainFiles, const TPasswordSource& password) {
    const std::vector<std::uint8_t> bytes = ReadKeyFile(keyFile);
    auto bio = ossl::MemBio(bytes);
    // state.second tells a wrong password (the callback ran) apart from a file that holds no PEM
    // key (it did not run).
    std::pair<const TPasswordSource*, bool> state{&password, false};
    EVP_PKEY* key = PEM_read_bio_PrivateKey(bio.get(), nullptr, PemPassword, &state);
    if (!key) {
        std::string reason = ossl::LastError();
        if (state.second) throw ESignError(K::WrongPassword, "wrong password for " + keyFile);
        throw ESignError(K::BadKey, keyFile + " holds no private key", reason);
    }
    auto impl = std::make_unique<TSigningKey::TImpl>();
    impl->key.reset(key);
    // The first certificate of certFile is the signer's. Any further ones in that file come first
    // in the chain, followed by those of chainFiles in order. ReadCerts raises rather than return
    // an empty vector, so front() always has an element.
    auto certs = ReadCerts(certFile);
    impl->cert = std::move(certs.front());
    for (std::size_t i = 1; i < certs.size(); ++i) impl->chain.push_back(std::move(certs[i]));
    for (const std::string& f : chainFiles)
        for (auto& c : ReadCerts(f)) impl->chain.push_back(std::move(c));
    return TSigningKey(std::move(impl));
}

// The checks run in a fixed order (key against certificate, expiry, start of validity, key usage),
// so the first one that fails is the one reported.
void CheckSigningKey(const TSigningKey& key, std::time_t when) {
    X509* cert = key.Impl().cert.get();
    const std::string who = key.SubjectName();
    // The error from a mismatch is cleared so it does not reach a later LastError.
    if (X509_check_private_key(cert, key.Impl().key.get()) != 1) {
        ERR_clear_error();
        throw ESignError(K::KeyMismatch, "the private key does not belong to the certificate of " + who);
    }
    char text[64];
    // Formats an ASN.1 time as UTC text for the messages, such as "2030-01-01 00:00:00 UTC".
    auto date = [&](const ASN1_TIME* t) {
        std::time_t v = ossl::ToTime(t);
        std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", std::gmtime(&v));
        return std::string(text);
    };
    // X509_cmp_time is negative when the certificate's time lies before when. So a notAfter
    // earlier than when means expired, and a notBefore later than when means not yet valid.
    if (X509_cmp_time(X509_get0_notAfter(cert), &when) < 0)
        throw ESignError(K::Expired, "the certificate of " + who + " expired on " + date(X509_get0_notAfter(cert)));
    if (X509_cmp_time(X509_get0_notBefore(cert), &when) > 0)
        throw ESignError(K::NotYetValid,
                         "the certificate of " + who + " is not valid before " + date(X509_get0_notBefore(cert)));
    // No key usage extension places no limit.
    std::uint32_t usage = X509_get_key_usage(cert);
    // A certificate whose key usage lists only keyEncipherment fails here; one that has either of
    // the two bits passes.
    if (usage != UINT32_MAX && !(usage & (KU_DIGITAL_SIGNATURE | KU_NON_REPUDIATION)))
        throw ESignError(K::KeyUsage, "the certificate of " + who +
                                          " does not allow signing: its key usage has neither digitalSignature "
                                          "nor nonRepudiation");
}
