/*
 * Builds a detached CMS SignedData by hand. OpenSSL assembles the signer, certificates and
 * attributes with signing stopped partway; the signed attributes are then encoded and sorted here,
 * signed with SHA-256, and the value is written into the SignerInfo. An optional timestamper is
 * then given that value, and its token is added as an unsigned attribute. Sha256 hashes
 * caller-given pieces in order, and CadesSizeBound estimates the encoding's size for the same key.
 */
#include "stamp/CmsSign.h"

#include <algorithm>

#include <openssl/objects.h>

#include "stamp/OsslUtil.h"

namespace {

using K = TErrorKind;

[[noreturn]] void Fail(const std::string& what) {
    throw ESignError(K::Internal, "cannot build the signature: " + what, ossl::LastError());
}

// A definite DER length is one byte under 128; otherwise it is 0x80 plus the byte count, followed
// by the bytes big-endian. For example, 300 (0x12C) gives 82 01 2C.
std::vector<std::uint8_t> DerLength(std::size_t n) {
    if (n < 0x80) return {static_cast<std::uint8_t>(n)};
    std::vector<std::uint8_t> out;
    for (std::size_t v = n; v; v >>= 8) out.insert(out.begin(), static_cast<std::uint8_t>(v & 0xff));
    out.insert(out.begin(), static_cast<std::uint8_t>(0x80 | out.size()));
    return out;
}

// The signed attributes as the signature covers them: a DER SET OF (tag
// 0x31, not the [0] they carry inside SignerInfo), members in DER order.
std::vector<std::uint8_t> SignedAttributesDer(CMS_SignerInfo* si) {
    std::vector<std::vector<std::uint8_t>> members;
    for (int i = 0; i < CMS_signed_get_attr_count(si); ++i) {
        X509_ATTRIBUTE* a = CMS_signed_get_attr(si, i);
        // A first call with no buffer returns the length. The second call writes the bytes and
        // moves p past them.
        int n = i2d_X509_ATTRIBUTE(a, nullptr);
        if (n <= 0) Fail("an attribute does not encode");
        std::vector<std::uint8_t> der(n);
        unsigned char* p = der.data();
        i2d_X509_ATTRIBUTE(a, &p);
        members.push_back(std::move(der));
    }
    // DER orders a SET OF by the members' encodings, the shorter one as if
    // padded with zeros (X.690 11.6) — as OpenSSL writes the [0] copy.
    std::sort(members.begin(), members.end(), [](const auto& x, const auto& y) {
        std::size_t n = std::max(x.size(), y.size());
        for (std::size_t i = 0; i < n; ++i) {
            std::uint8_t a = i < x.size() ? x[i] : 0, b = i < y.size() ? y[i] : 0;
            if (a != b) return a < b;
        }
        return false;
    });
    std::size_t total = 0;
    for (const auto& m : members) total += m.size();
    std::vector<std::uint8_t> out{0x31};
    auto len = DerLength(total);
    out.insert(out.end(), len.begin(), len.end());
    for (const auto& m : members) out.insert(out.end(), m.begin(), m.end());
    return out;
}

std::vector<std::uint8_t> SignBytes(EVP_PKEY* key, const std::vector<std::uint8_t>& data) {
    ossl::Ptr<EVP_MD_CTX> ctx(EVP_MD_CTX_new());
    std::size_t n = 0;
    // A null output buffer asks only for the largest signature size. The real length comes back
    // from the second call, which trims the vector.
    if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, EVP_sha256(), nullptr, key) != 1 ||
        EVP_DigestSign(ctx.get(), nullptr, &n, data.data(), data.size()) != 1)
        Fail("the key cannot sign");
    std::vector<std::uint8_t> sig(n);
    if (EVP_DigestSign(ctx.get(), sig.data(), &n, data.data(), data.size()) != 1) Fail("signing failed");
    sig.resize(n);
    return sig;
}

}  // namespace

TSha256 Sha256(const std::vector<std::pair<const std::uint8_t*, std::size_t>>& pieces) {
    ossl::Ptr<EVP_MD_CTX> ctx(EVP_MD_CTX_new());
    TSha256 out{};
    unsigned int n = 0;
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1) Fail("no SHA-256");
    for (auto [p, size] : pieces) EVP_DigestUpdate(ctx.get(), p, size);
    EVP_DigestFinal_ex(ctx.get(), out.data(), &n);
    return out;
}

std::size_t CadesSizeBound(const TSigningKey& key, std::size_t tokenBytes) {
    const auto& k = key.Impl();
    std::size_t certs = ossl::Der(k.cert.get()).size();
    for (const auto& c : k.chain) certs += ossl::Der(c.get()).size();
    // The signer's identifiers, algorithms, attributes and the ASN.1 around
    // them stay well under 1.5 KB; the signature is at most the key's size.
    const std::size_t issuerSerial = 2 * static_cast<std::size_t>(i2d_X509_NAME(X509_get_issuer_name(k.cert.get()), nullptr));
    // The issuer name is counted twice, once for each place the signer's issuer and serial are
    // named.
    return certs + issuerSerial + static_cast<std::size_t>(EVP_PKEY_get_size(k.key.get())) + 1536 + tokenBytes;
}

std::vector<std::uint8_t> MakeCadesSignature(const TSigningKey& key, const TSha256& digest,
                                             const TTimestamper& timestamper) {
    const auto& k = key.Impl();
    // All nulls with PARTIAL give an empty SignedData to fill. DETACHED leaves the content out, so
    // only the message-digest attribute binds the document.
    ossl::Ptr<CMS_ContentInfo> cms(CMS_sign(nullptr, nullptr, nullptr, nullptr, CMS_PARTIAL | CMS_DETACHED | CMS_BINARY));
    if (!cms) Fail("no SignedData");
    // CMS_CADES adds ESS signing-certificate-v2 (SHA-256 of the certificate
    // and its issuer and serial); PARTIAL stops before CMS_final's signing.
    CMS_SignerInfo* si = CMS_add1_signer(cms.get(), k.cert.get(), k.key.get(), EVP_sha256(),
                                         CMS_PARTIAL | CMS_BINARY | CMS_NOSMIMECAP | CMS_CADES);
    if (!si) Fail("the signer is refused");
    // Refused chain certificates are skipped and their error dropped, so a later Fail does not
    // report it through LastError.
    for (const auto& c : k.chain)
        if (!CMS_add1_cert(cms.get(), c.get())) ERR_clear_error();  // a duplicate of the signer's
    // The message-digest attribute carries the caller's digest. Its place among the attributes
    // does not matter, since SignedAttributesDer sorts them.
    if (!CMS_signed_add1_attr_by_NID(si, NID_pkcs9_contentType, V_ASN1_OBJECT, OBJ_nid2obj(NID_pkcs7_data), -1) ||
        !CMS_signed_add1_attr_by_NID(si, NID_pkcs9_messageDigest, V_ASN1_OCTET_STRING, digest.data(),
                                     static_cast<int>(digest.size())))
        Fail("the signed attributes");

    // The signature value must be set before timestamping, since the token is made over this
    // value. Unsigned attributes added afterwards are not covered by the signature.
    std::vector<std::uint8_t> value = SignBytes(k.key.get(), SignedAttributesDer(si));
    ASN1_OCTET_STRING* sig = CMS_SignerInfo_get0_signature(si);
    if (!ASN1_STRING_set(sig, value.data(), static_cast<int>(value.size()))) Fail("the signature value");

    if (timestamper) {
        std::vector<std::uint8_t> token = timestamper(value);
        // A SEQUENCE given as its whole encoding.
        if (!CMS_unsigned_add1_attr_by_NID(si, NID_id_smime_aa_timeStampToken, V_ASN1_SEQUENCE, token.data(),
                                           static_cast<int>(token.size())))
            Fail("the time-stamp attribute");
    }
    // The same two passes as for the attributes: the size first, then the bytes.
    int n = i2d_CMS_ContentInfo(cms.get(), nullptr);
    if (n <= 0) Fail("encoding");
    std::vector<std::uint8_t> der(n);
    unsigned char* p = der.data();
    i2d_CMS_ContentInfo(cms.get(), &p);
    return der;
}
