/*
 * Obtains and reads RFC 3161 time-stamp tokens with OpenSSL. RequestTimestamp builds a DER request
 * over the SHA-256 of a signature value with a random nonce, and Post sends it over HTTP or HTTPS.
 * CheckTimestampReply then parses the reply, checks its status, imprint, nonce and token
 * signature, and returns the token. ReadTimestampToken runs the imprint and signature checks on a
 * stored token, but reports problems in its result instead of raising. TFreeTs and TsPtr give the
 * OpenSSL objects scoped ownership throughout.
 */
#include "stamp/Timestamp.h"

#include <openssl/http.h>
#include <openssl/pkcs7.h>
#include <openssl/rand.h>
#include <openssl/ssl.h>
#include <openssl/ts.h>
#include <openssl/x509v3.h>

#include "stamp/CmsSign.h"
#include "stamp/OsslUtil.h"

namespace {

using K = TErrorKind;

// One deleter with an overload for each OpenSSL type, so TsPtr<T> picks the right free function by
// overload resolution.
struct TFreeTs {
    void operator()(TS_REQ* p) const { TS_REQ_free(p); }
    void operator()(TS_RESP* p) const { TS_RESP_free(p); }
    void operator()(TS_TST_INFO* p) const { TS_TST_INFO_free(p); }
    void operator()(PKCS7* p) const { PKCS7_free(p); }
    void operator()(ASN1_INTEGER* p) const { ASN1_INTEGER_free(p); }
    void operator()(SSL_CTX* p) const { SSL_CTX_free(p); }
};
template <class T>
using TsPtr = std::unique_ptr<T, TFreeTs>;

// Failures on the request path go through here, so they all carry the Timestamp kind and the same
// leading words.
[[noreturn]] void Refuse(const std::string& what, const std::string& reason = {}) {
    throw ESignError(K::Timestamp, "the time-stamp failed: " + what, reason);
}

// Both the request's imprint and the token checks use this helper, so they hash the same bytes;
// the result is 32 bytes.
std::vector<std::uint8_t> HashOf(const std::vector<std::uint8_t>& value) {
    TSha256 h = Sha256({{value.data(), value.size()}});
    return std::vector<std::uint8_t>(h.begin(), h.end());
}

// TLS for https:// authorities, the host checked against its certificate.
struct TTls {
    // Points into Post's TsPtr, which outlives the transfer.
    SSL_CTX* ctx = nullptr;
    // Sent as the SNI name and set as the name the server's certificate must match.
    std::string host;
};

// Callback that OSSL_HTTP_transfer calls around the connection. After connecting, with detail set,
// it stacks a client TLS BIO over the TCP BIO. On a failed disconnect it takes that layer off
// again. Returning null makes the transfer fail.
BIO* TlsUpdate(BIO* bio, void* arg, int connect, int detail) {
    auto* tls = static_cast<TTls*>(arg);
    if (connect && detail) {
        BIO* sbio = BIO_new_ssl(tls->ctx, 1);
        if (!sbio) return nullptr;
        SSL* ssl = nullptr;
        BIO_get_ssl(sbio, &ssl);
        SSL_set_tlsext_host_name(ssl, tls->host.c_str());
        // SSL_set1_host makes certificate verification check the host name as well as the chain.
        SSL_set1_host(ssl, tls->host.c_str());
        return BIO_push(sbio, bio);
    }
    if (!connect && !detail) {
        // After a failure the TLS layer goes; the connection below stays
        // for the caller to free.
        BIO* next = BIO_pop(bio);
        if (next != bio) BIO_free(bio);
        return next ? next : bio;
    }
    return bio;
}

bool IsLoopback(const std::string& host) {
    return host == "localhost" || host == "::1" || host == "[::1]" || host.rfind("127.", 0) == 0;
}

std::vector<std::uint8_t> Post(const std::string& url, const std::vector<std::uint8_t>& request, int timeout) {
    char *host = nullptr, *port = nullptr, *path = nullptr;
    int ssl = 0;
    // Only the TLS flag, host, port and path are requested; the parts passed as null are not
    // returned. A URL that does not parse is named in the error.
    if (!OSSL_HTTP_parse_url(url.c_str(), &ssl, nullptr, &host, &port, nullptr, &path, nullptr, nullptr)) {
        ERR_clear_error();
        throw ESignError(K::Timestamp, "the time-stamp authority '" + url + "' is not an http:// or https:// address");
    }
    // Copied into std::string so the OpenSSL allocations can be freed at once.
    std::string h = host, p = port, pa = path;
    OPENSSL_free(host), OPENSSL_free(port), OPENSSL_free(path);

    TTls tls;
    TsPtr<SSL_CTX> ctx;
    if (ssl) {
        ctx.reset(SSL_CTX_new(TLS_client_method()));
        if (!ctx) Refuse("no TLS", ossl::LastError());
        // Servers are verified against the system's default trust store; with SSL_VERIFY_PEER, a
        // certificate that cannot be verified ends the handshake.
        SSL_CTX_set_default_verify_paths(ctx.get());
        SSL_CTX_set_verify(ctx.get(), SSL_VERIFY_PEER, nullptr);
        tls = {ctx.get(), h};
    }
    auto req = ossl::MemBio(request);
    // The environment's proxy is used, except for this machine itself.
    const char* proxy = IsLoopback(h) ? "" : nullptr;
    // POSTs the DER request with the time-stamp content types. The answer must be ASN.1 of at most
    // 1 << 20 bytes (1 MiB) and arrive within timeout seconds; the connection is not kept alive.
    BIO* resp = OSSL_HTTP_transfer(nullptr, h.c_str(), p.c_str(), pa.c_str(), ssl, proxy, nullptr, nullptr, nullptr,
                                   ssl ? TlsUpdate : nullptr, ssl ? &tls : nullptr, 0, nullptr,
                                   "application/timestamp-query", req.get(), "application/timestamp-reply", 1,
                                   1 << 20, timeout, 0);
    // A null BIO covers connection errors, HTTP errors, a wrong content type and an oversized
    // answer alike.
    if (!resp) Refuse("no usable answer from " + url, ossl::LastError());
    ossl::Ptr<BIO> own(resp);
    std::vector<std::uint8_t> out;
    char buf[4096];
    int n;
    while ((n = BIO_read(resp, buf, sizeof buf)) > 0) out.insert(out.end(), buf, buf + n);
    return out;
}

// Joins the authority's free texts with "; ", so "bad request" and "try later" give "bad request;
// try later"; no texts give "".
std::string StatusText(TS_STATUS_INFO* info) {
    std::string out;
    const STACK_OF(ASN1_UTF8STRING)* text = TS_STATUS_INFO_get0_text(info);
    for (int i = 0; text && i < sk_ASN1_UTF8STRING_num(text); ++i) {
        ASN1_UTF8STRING* s = sk_ASN1_UTF8STRING_value(text, i);
        out += (out.empty() ? "" : "; ") + std::string(reinterpret_cast<const char*>(ASN1_STRING_get0_data(s)),
                                                       ASN1_STRING_length(s));
    }
    return out;
}

}  // namespace

std::vector<std::uint8_t> CheckTimestampReply(const std::vector<std::uint8_t>& reply,
                                              const std::vector<std::uint8_t>& value, std::uint64_t nonce) {
    const unsigned char* p = reply.data();
    TsPtr<TS_RESP> resp(d2i_TS_RESP(nullptr, &p, static_cast<long>(reply.size())));
    if (!resp) Refuse("the answer is not a time-stamp reply", ossl::LastError());
    TS_STATUS_INFO* info = TS_RESP_get_status_info(resp.get());
    long status = ASN1_INTEGER_get(TS_STATUS_INFO_get0_status(info));
    // 0 granted, 1 granted with modifications; the rest are refusals.
    if (status != 0 && status != 1) {
        std::string text = StatusText(info);
        Refuse("the authority refused (status " + std::to_string(status) + (text.empty() ? ")" : "): " + text));
    }
    TS_TST_INFO* tst = TS_RESP_get_tst_info(resp.get());
    PKCS7* token = TS_RESP_get_token(resp.get());
    // A granted reply is still refused if either the TSTInfo or the token is missing.
    if (!tst || !token) Refuse("the reply has no token");
    TS_MSG_IMPRINT* imprint = TS_TST_INFO_get_msg_imprint(tst);
    ASN1_OCTET_STRING* hashed = TS_MSG_IMPRINT_get_msg(imprint);
    const std::vector<std::uint8_t> want = HashOf(value);
    const X509_ALGOR* alg = TS_MSG_IMPRINT_get_algo(imprint);
    // The length is checked before std::equal, so exactly 32 bytes are compared and no more are
    // read. A token made over another algorithm is refused even if its hash matched.
    if (OBJ_obj2nid(alg->algorithm) != NID_sha256 || ASN1_STRING_length(hashed) != 32 ||
        !std::equal(want.begin(), want.end(), ASN1_STRING_get0_data(hashed)))
        Refuse("the token's imprint is not the hash of this signature");
    TsPtr<ASN1_INTEGER> ours(ASN1_INTEGER_new());
    ASN1_INTEGER_set_uint64(ours.get(), nonce);
    const ASN1_INTEGER* theirs = TS_TST_INFO_get_nonce(tst);
    // Ties the reply to this request: the authority must echo the nonce that RequestTimestamp
    // sent.
    if (!theirs || ASN1_INTEGER_cmp(theirs, ours.get()) != 0)
        Refuse("the reply's nonce is not the one sent; it may be a replay");
    // The token's own signature; its chain is judged when verifying.
    ossl::Ptr<BIO> content(BIO_new(BIO_s_mem()));
    // PKCS7_NOVERIFY checks the signature over the TSTInfo without building the signer's chain.
    // The content BIO only receives the signed content and is then discarded.
    if (PKCS7_verify(token, nullptr, nullptr, nullptr, content.get(), PKCS7_NOVERIFY) != 1)
        Refuse("the token's signature does not verify", ossl::LastError());
    // Two-pass DER encoding, as in ossl::Der; a token that cannot be encoded returns an empty
    // vector.
    int n = i2d_PKCS7(token, nullptr);
    std::vector<std::uint8_t> der(n > 0 ? n : 0);
    unsigned char* q = der.data();
    if (n > 0) i2d_PKCS7(token, &q);
    return der;
}

std::vector<std::uint8_t> RequestTimestamp(const std::string& url, const std::vector<std::uint8_t>& value,
                                           int timeoutSeconds) {
    TsPtr<TS_REQ> req(TS_REQ_new());
    TS_MSG_IMPRINT* imprint = TS_MSG_IMPRINT_new();
    X509_ALGOR* alg = X509_ALGOR_new();
    // SHA-256 with NULL parameters, the algorithm the reply checks later require.
    X509_ALGOR_set0(alg, OBJ_nid2obj(NID_sha256), V_ASN1_NULL, nullptr);
    const std::vector<std::uint8_t> hash = HashOf(value);
    TS_MSG_IMPRINT_set_algo(imprint, alg);
    TS_MSG_IMPRINT_set_msg(imprint, const_cast<unsigned char*>(hash.data()), static_cast<int>(hash.size()));
    TS_REQ_set_version(req.get(), 1);
    TS_REQ_set_msg_imprint(req.get(), imprint);
    X509_ALGOR_free(alg);
    TS_MSG_IMPRINT_free(imprint);
    std::uint64_t nonce = 0;
    // Fills all 64 bits of nonce at random; after the shift below, the value lies between 0 and
    // 2^63 - 1.
    RAND_bytes(reinterpret_cast<unsigned char*>(&nonce), sizeof nonce);
    nonce >>= 1;  // positive as a signed 64-bit number, for every TSA
    TsPtr<ASN1_INTEGER> n(ASN1_INTEGER_new());
    ASN1_INTEGER_set_uint64(n.get(), nonce);
    TS_REQ_set_nonce(req.get(), n.get());
    // certReq asks the authority to put its signing certificate in the token, which
    // ReadTimestampToken later reads out.
    TS_REQ_set_cert_req(req.get(), 1);
    int len = i2d_TS_REQ(req.get(), nullptr);
    std::vector<std::uint8_t> der(len > 0 ? len : 0);
    unsigned char* p = der.data();
    i2d_TS_REQ(req.get(), &p);
    // The same nonce goes to the check, so a reply to any other request is refused.
    return CheckTimestampReply(Post(url, der, timeoutSeconds), value, nonce);
}

// Never raises on a bad token: each failure sets problem and leaves the flags false, so a verifier
// can report it along with the rest of the signature.
TTimestampInfo ReadTimestampToken(const std::uint8_t* der, std::size_t size, const std::vector<std::uint8_t>& value) {
    TTimestampInfo t;
    const unsigned char* p = der;
    TsPtr<PKCS7> token(d2i_PKCS7(nullptr, &p, static_cast<long>(size)));
    if (!token) {
        t.problem = "the time-stamp token cannot be read";
        ERR_clear_error();
        return t;
    }
    TsPtr<TS_TST_INFO> tst(PKCS7_to_TS_TST_INFO(token.get()));
    if (!tst) {
        t.problem = "the time-stamp token holds no time-stamp";
        ERR_clear_error();
        return t;
    }
    // readable means the TSTInfo parsed; time and the fields after it are meaningful only once it
    // is set.
    t.readable = true;
    t.time = ossl::ToTime(TS_TST_INFO_get_time(tst.get()));
    TS_MSG_IMPRINT* imprint = TS_TST_INFO_get_msg_imprint(tst.get());
    ASN1_OCTET_STRING* hashed = TS_MSG_IMPRINT_get_msg(imprint);
    const std::vector<std::uint8_t> want = HashOf(value);
    t.imprintMatches = OBJ_obj2nid(TS_MSG_IMPRINT_get_algo(imprint)->algorithm) == NID_sha256 &&
                       ASN1_STRING_length(hashed) == 32 &&
                       std::equal(want.begin(), want.end(), ASN1_STRING_get0_data(hashed));
    ossl::Ptr<BIO> content(BIO_new(BIO_s_mem()));
    t.signatureValid = PKCS7_verify(token.get(), nullptr, nullptr, nullptr, content.get(), PKCS7_NOVERIFY) == 1;
    ERR_clear_error();
    // With no extra certificates passed, the signers are looked up among the token's own
    // certificates, and only the first is reported. The stack is freed without its certificates,
    // which the token still owns.
    STACK_OF(X509)* signers = PKCS7_get0_signers(token.get(), nullptr, 0);
    if (signers && sk_X509_num(signers) > 0) {
        X509* s = sk_X509_value(signers, 0);
        t.authority = ossl::NameText(X509_get_subject_name(s));
        t.signerCertDer = ossl::Der(s);
    }
    sk_X509_free(signers);
    ERR_clear_error();
    // Only a SignedData token has a certificate set; each member is kept as DER, in token order.
    if (PKCS7_type_is_signed(token.get()) && token->d.sign->cert)
        for (int i = 0; i < sk_X509_num(token->d.sign->cert); ++i)
            t.certsDer.push_back(ossl::Der(sk_X509_value(token->d.sign->cert, i)));
    // When both checks fail, the imprint mismatch is the one reported.
    if (!t.imprintMatches) t.problem = "the time-stamp is not over this signature";
    else if (!t.signatureValid) t.problem = "the time-stamp's own signature does not verify";
    return t;
}
