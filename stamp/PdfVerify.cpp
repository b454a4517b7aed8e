/*
 * Checks each signed field of a PDF and returns one report per signature. VerifyPdf opens the
 * document and builds one trust store shared by every signature. For each field that has a value,
 * it checks that /ByteRange has the shape [0 a b c] and that the gap it leaves is exactly that
 * field's hex /Contents. CheckCms then decodes that CMS, compares the hash of the two ranges with
 * the message-digest attribute, verifies the signature value, the time-stamp and the signer's
 * chain. When bytes follow the signed revision, ChangesSince sorts the later changes into allowed
 * ones and modifications.
 */
#include "stamp/PdfVerify.h"

#include <algorithm>
#include <cstring>

#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include "platform/Stream.h"
#include "stamp/OsslUtil.h"
#include "stamp/PdfChanges.h"
#include "pdf/PdfDocument.h"
#include "pdf/PdfSignatures.h"
#include "stamp/Timestamp.h"

namespace {

// "D:YYYYMMDDHHmmSS+HH'mm'" and its shorter forms, to UTC seconds; 0 when
// it is not a date.
std::time_t PdfDateToTime(std::string s) {
    // rfind(..., 0) == 0 tests for a prefix, so the "D:" is optional.
    if (s.rfind("D:", 0) == 0) s = s.substr(2);
    // Month and day default to 1 and the time fields to 0, so a year alone gives the first of
    // January at midnight.
    int f[6] = {0, 1, 1, 0, 0, 0};
    const int width[6] = {4, 2, 2, 2, 2, 2};
    std::size_t i = 0;
    for (int k = 0; k < 6; ++k) {
        // A field that is cut short or not all digits ends the parse there and later fields keep
        // their defaults; only a missing year makes the string not a date.
        if (i + width[k] > s.size() || !std::all_of(s.begin() + i, s.begin() + i + width[k], ::isdigit)) {
            if (k == 0) return 0;
            break;
        }
        f[k] = std::stoi(s.substr(i, width[k]));
        i += width[k];
    }
    struct tm tm {};
    tm.tm_year = f[0] - 1900, tm.tm_mon = f[1] - 1, tm.tm_mday = f[2];
    tm.tm_hour = f[3], tm.tm_min = f[4], tm.tm_sec = f[5];
    // timegm reads the fields as UTC; the offset below then turns local time into UTC.
    std::time_t t = timegm(&tm);
    // The offset is how far local time is ahead of UTC, so it is subtracted: 12:00 with +02'00'
    // becomes 10:00 UTC, and with -05'00' becomes 17:00. A trailing Z or no offset leaves t as it
    // is.
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        int sign = s[i] == '+' ? 1 : -1;
        int hh = 0, mm = 0;
        if (i + 3 <= s.size()) hh = std::atoi(s.substr(i + 1, 2).c_str());
        std::size_t q = s.find('\'', i);
        // The minutes are taken after the first apostrophe that follows the sign.
        if (q != std::string::npos && q + 3 <= s.size()) mm = std::atoi(s.substr(q + 1, 2).c_str());
        t -= sign * (hh * 3600 + mm * 60);
    }
    return t;
}

// Steps back over at most two end-of-line bytes, so both CR LF and a lone LF are accepted. With
// "%%EOF\r\n" and end just after the LF, i stops two bytes back, where the loop's end - i < 2 test
// fails.
bool EndsRevision(const std::vector<std::uint8_t>& bytes, std::size_t end) {
    // "%%EOF", then at most an end of line, just before end.
    std::size_t i = end;
    while (i > 0 && (bytes[i - 1] == '\n' || bytes[i - 1] == '\r') && end - i < 2) --i;
    // The i >= 5 check keeps the compare inside the buffer when end is near the start.
    return i >= 5 && std::memcmp(&bytes[i - 5], "%%EOF", 5) == 0;
}

// Trailing whitespace or NUL padding after the revision does not count as more content.
bool OnlySpaceAfter(const std::vector<std::uint8_t>& bytes, std::size_t end) {
    for (std::size_t i = end; i < bytes.size(); ++i)
        if (!std::isspace(bytes[i]) && bytes[i] != 0) return false;
    return true;
}

int HexValue(std::uint8_t c) {
    if (c >= '0' && c <= '9') return c - '0';
    // Setting bit 0x20 folds 'A'..'F' to 'a'..'f'; digits were already handled above.
    c |= 0x20;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Anchors come from the system default paths when systemStore is set, plus every PEM certificate
// in each trust file. A file that cannot be read raises CannotOpen, and one with no certificate
// raises BadKey.
ossl::Ptr<X509_STORE> TrustStore(const TVerifyOptions& o) {
    ossl::Ptr<X509_STORE> store(X509_STORE_new());
    if (o.systemStore) X509_STORE_set_default_paths(store.get());
    for (const std::string& file : o.trustFiles) {
        std::vector<std::uint8_t> bytes;
        try {
            bytes = ReadWholeFile(file);
        } catch (const Exception& e) {
            throw ESignError(TErrorKind::CannotOpen, "cannot read the trust anchors " + file, e.Reason());
        }
        auto bio = ossl::MemBio(bytes);
        int n = 0;
        while (X509* c = PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr)) {
            // The store keeps its own reference, so the one returned by PEM_read is freed here.
            X509_STORE_add_cert(store.get(), c);
            X509_free(c);
            ++n;
        }
        // Reading to the end of the PEM data leaves an error on OpenSSL's queue; it is cleared so
        // that it does not surface in later error reports.
        ERR_clear_error();
        if (!n) throw ESignError(TErrorKind::BadKey, file + " holds no PEM certificate to trust");
    }
    return store;
}

// The chain from cert to an anchor at time t; the subject names on it.
bool VerifyChain(X509_STORE* store, X509* cert, STACK_OF(X509) * untrusted, std::time_t t, int purpose,
                 std::vector<std::string>& names, std::string& problem) {
    // Checks at time t rather than now, so a certificate that has since expired passes if it was
    // valid at t. Purpose 0 keeps OpenSSL's default checks.
    ossl::Ptr<X509_STORE_CTX> ctx(X509_STORE_CTX_new());
    if (!ctx || !X509_STORE_CTX_init(ctx.get(), store, cert, untrusted)) return false;
    X509_VERIFY_PARAM_set_time(X509_STORE_CTX_get0_param(ctx.get()), t);
    if (purpose) X509_STORE_CTX_set_purpose(ctx.get(), purpose);
    bool ok = X509_verify_cert(ctx.get()) == 1;
    if (!ok) problem = X509_verify_cert_error_string(X509_STORE_CTX_get_error(ctx.get()));
    // The chain is read even after a failure, so names holds whatever part of the path was built.
    if (STACK_OF(X509)* chain = X509_STORE_CTX_get0_chain(ctx.get()))
        for (int i = 0; i < sk_X509_num(chain); ++i)
            names.push_back(ossl::NameText(X509_get_subject_name(sk_X509_value(chain, i))));
    ERR_clear_error();
    return ok;
}

// Builds text such as "SHA-256 with RSA 2048" or "SHA-256 with ECDSA " plus the curve's group
// name; any other key type shows its type name.
std::string AlgorithmText(X509_ALGOR* digest, EVP_PKEY* key) {
    std::string d = OBJ_nid2sn(OBJ_obj2nid(digest->algorithm));
    if (d == "SHA256") d = "SHA-256";
    else if (d == "SHA384") d = "SHA-384";
    else if (d == "SHA512") d = "SHA-512";
    std::string k = "unknown key";
    if (key) {
        if (EVP_PKEY_is_a(key, "RSA")) k = "RSA " + std::to_string(EVP_PKEY_get_bits(key));
        else if (EVP_PKEY_is_a(key, "EC")) {
            char group[64] = "";
            std::size_t len = 0;
            EVP_PKEY_get_utf8_string_param(key, "group", group, sizeof group, &len);
            k = std::string("ECDSA ") + group;
        } else if (EVP_PKEY_get0_type_name(key)) k = EVP_PKEY_get0_type_name(key);
    }
    return d + " with " + k;
}

// The CMS part: integrity, attributes, time-stamp, chain.
void CheckCms(const std::vector<std::uint8_t>& der, const std::vector<std::uint8_t>& bytes, TSignatureReport& r,
              X509_STORE* store) {
    const unsigned char* p = der.data();
    ossl::Ptr<CMS_ContentInfo> cms(d2i_CMS_ContentInfo(nullptr, &p, static_cast<long>(der.size())));
    // Anything that does not decode as SignedData is reported as a problem, not raised.
    if (!cms || OBJ_obj2nid(CMS_get0_type(cms.get())) != NID_pkcs7_signed) {
        ERR_clear_error();
        r.problems.push_back("/Contents is not a CMS SignedData");
        return;
    }
    STACK_OF(CMS_SignerInfo)* infos = CMS_get0_SignerInfos(cms.get());
    // Only a single signer is accepted; zero or several is reported as a problem.
    if (!infos || sk_CMS_SignerInfo_num(infos) != 1) {
        r.problems.push_back("the CMS holds " + std::to_string(infos ? sk_CMS_SignerInfo_num(infos) : 0) +
                             " signers, not one");
        return;
    }
    CMS_SignerInfo* si = sk_CMS_SignerInfo_value(infos, 0);
    ossl::Ptr<STACK_OF(X509)> certs(CMS_get1_certs(cms.get()));
    X509* signer = nullptr;
    // The signer is the embedded certificate that matches the SignerInfo's identifier; if several
    // match, the last one wins.
    for (int i = 0; certs && i < sk_X509_num(certs.get()); ++i)
        if (CMS_SignerInfo_cert_cmp(si, sk_X509_value(certs.get(), i)) == 0) signer = sk_X509_value(certs.get(), i);
    if (!signer) {
        r.problems.push_back("the signer's certificate is not in the signature");
        return;
    }
    const X509_NAME* subject = X509_get_subject_name(signer);
    r.signer = ossl::NameText(subject);
    r.signerCn = ossl::NameEntry(subject, NID_commonName);
    r.signerOrg = ossl::NameEntry(subject, NID_organizationName);
    r.certNotBefore = ossl::ToTime(X509_get0_notBefore(signer));
    r.certNotAfter = ossl::ToTime(X509_get0_notAfter(signer));

    EVP_PKEY* pk = nullptr;
    X509_ALGOR *dig = nullptr, *sigAlg = nullptr;
    CMS_SignerInfo_get0_algs(si, &pk, nullptr, &dig, &sigAlg);
    EVP_PKEY* key = X509_get0_pubkey(signer);
    r.algorithm = AlgorithmText(dig, key);

    // The digest of the ranges against the message-digest attribute.
    const EVP_MD* md = EVP_get_digestbyobj(dig->algorithm);
    if (!md) {
        r.problems.push_back("unknown digest algorithm");
        return;
    }
    const auto& br = r.byteRange;
    ossl::Ptr<EVP_MD_CTX> ctx(EVP_MD_CTX_new());
    unsigned char hash[EVP_MAX_MD_SIZE];
    unsigned int hashLen = 0;
    EVP_DigestInit_ex(ctx.get(), md, nullptr);
    EVP_DigestUpdate(ctx.get(), bytes.data() + br[0], static_cast<std::size_t>(br[1]));
    EVP_DigestUpdate(ctx.get(), bytes.data() + br[2], static_cast<std::size_t>(br[3]));
    EVP_DigestFinal_ex(ctx.get(), hash, &hashLen);
    ASN1_OCTET_STRING* stated = static_cast<ASN1_OCTET_STRING*>(
        CMS_signed_get0_data_by_OBJ(si, OBJ_nid2obj(NID_pkcs9_messageDigest), -3, V_ASN1_OCTET_STRING));
    r.digestValid = stated && ASN1_STRING_length(stated) == static_cast<int>(hashLen) &&
                    std::memcmp(ASN1_STRING_get0_data(stated), hash, hashLen) == 0;
    if (!r.digestValid) r.problems.push_back("the document's digest does not match: the signed bytes changed");

    // CMS_SignerInfo_verify checks the signature over the signed attributes with this
    // certificate's key. Whether the document content matches is the digest check above.
    CMS_SignerInfo_set1_signer_cert(si, signer);
    r.signatureValid = CMS_SignerInfo_verify(si) == 1;
    ERR_clear_error();
    if (!r.signatureValid) r.problems.push_back("the signature value does not verify");
    r.hasSigningTime = CMS_signed_get_attr_by_NID(si, NID_pkcs9_signingTime, -1) >= 0;
    r.hasSigningCertificateV2 = CMS_signed_get_attr_by_NID(si, NID_id_smime_aa_signingCertificateV2, -1) >= 0;

    // The time-stamp over the signature value.
    std::time_t at = r.signedAt ? r.signedAt : std::time(nullptr);
    int ti = CMS_unsigned_get_attr_by_NID(si, NID_id_smime_aa_timeStampToken, -1);
    if (ti >= 0) {
        r.hasTimestamp = true;
        ASN1_TYPE* t = X509_ATTRIBUTE_get0_type(CMS_unsigned_get_attr(si, ti), 0);
        ASN1_OCTET_STRING* value = CMS_SignerInfo_get0_signature(si);
        // The token's imprint is checked against these signature-value bytes.
        std::vector<std::uint8_t> v(ASN1_STRING_get0_data(value), ASN1_STRING_get0_data(value) + ASN1_STRING_length(value));
        if (t && t->type == V_ASN1_SEQUENCE) {
            TTimestampInfo info = ReadTimestampToken(ASN1_STRING_get0_data(t->value.sequence),
                                                     static_cast<std::size_t>(ASN1_STRING_length(t->value.sequence)), v);
            r.timestampValid = info.readable && info.imprintMatches && info.signatureValid;
            r.timestampTime = info.time;
            r.timestampAuthority = info.authority;
            if (!r.timestampValid) r.problems.push_back(info.problem);
            if (r.timestampValid) {
                at = info.time;
                // The authority's own chain, from the certificates it sent.
                std::vector<ossl::Ptr<X509>> owned;
                ossl::Ptr<STACK_OF(X509)> untrusted(sk_X509_new_null());
                X509* tsa = nullptr;
                for (const auto& d : info.certsDer) {
                    const unsigned char* q = d.data();
                    if (X509* c = d2i_X509(nullptr, &q, static_cast<long>(d.size()))) {
                        X509_up_ref(c);
                        sk_X509_push(untrusted.get(), c);
                        owned.emplace_back(c);
                        // The authority's certificate is the one whose DER equals the signer
                        // certificate named in the token.
                        if (ossl::Der(c) == info.signerCertDer) tsa = c;
                    }
                }
                std::vector<std::string> names;
                std::string why;
                // The authority is checked at the token's own time with the time-stamping purpose;
                // the names on its chain are not kept.
                r.timestampTrusted = tsa && VerifyChain(store, tsa, untrusted.get(), info.time,
                                                        X509_PURPOSE_TIMESTAMP_SIGN, names, why);
            }
        } else {
            r.problems.push_back("the time-stamp attribute holds no token");
        }
    }
    // A level is given only for the ETSI.CAdES.detached SubFilter: B-T with a valid time-stamp,
    // otherwise B-B.
    r.level = r.subFilter == "ETSI.CAdES.detached" ? (r.timestampValid ? "B-T" : "B-B") : "";
    r.certValidAtSigning = r.certNotBefore <= at && at <= r.certNotAfter;
    // The CMS's certificates serve as untrusted intermediates; this fills r.chain and
    // r.chainProblem.
    r.chainTrusted = VerifyChain(store, signer, certs.get(), at, 0, r.chain, r.chainProblem);
}

}  // namespace

std::vector<TSignatureReport> VerifyPdf(const std::vector<std::uint8_t>& bytes, const std::string& name,
                                        const TVerifyOptions& options) {
    auto pdf = OpenPdf(bytes, name);
    // The store is built before any field is read, so a bad anchor file raises before any report
    // is made.
    auto store = TrustStore(options);
    const int certification = CertificationLevel(*pdf);
    QPDFObjectHandle mdp;
    {
        QPDFObjectHandle perms = pdf->getRoot().getKey("/Perms");
        // A signature counts as the certification one when its value is the same indirect object
        // as /Perms /DocMDP.
        if (perms.isDictionary()) mdp = perms.getKey("/DocMDP");
    }
    std::vector<TSignatureReport> out;
    for (TSignatureField f : SignatureFields(*pdf)) {
        // Fields that are not signed are skipped.
        if (f.value.isNull()) continue;
        TSignatureReport r;
        r.field = f.name;
        r.page = f.page;
        r.fileSize = static_cast<long long>(bytes.size());
        QPDFObjectHandle v = f.value;
        auto text = [&](const char* key) { return v.getKey(key).isString() ? v.getKey(key).getUTF8Value() : std::string(); };
        r.subFilter = v.getKey("/SubFilter").isName() ? v.getKey("/SubFilter").getName().substr(1) : "";
        r.reason = text("/Reason");
        r.location = text("/Location");
        r.signedAt = PdfDateToTime(text("/M"));
        if (mdp.isIndirect() && v.isIndirect() && mdp.getObjGen() == v.getObjGen()) r.certification = certification;

        QPDFObjectHandle range = v.getKey("/ByteRange");
        if (range.isArray())
            for (auto& n : range.aitems()) r.byteRange.push_back(n.isInteger() ? n.getIntValue() : -1);
        const auto& br = r.byteRange;
        const long long size = r.fileSize;
        // For example, [0 1000 9000 500] in a 9500-byte file passes, since the gap 1000..9000 lies
        // between the ranges and 9000 + 500 does not pass the end.
        bool shaped = br.size() == 4 && br[0] == 0 && br[1] > 0 && br[2] > br[1] && br[3] >= 0 && br[2] + br[3] <= size;
        if (!shaped) {
            r.problems.push_back("the byte ranges are not [0 a b c] within the file");
            out.push_back(r);
            continue;
        }
        // The gap is exactly one hex string, and it is this signature's
        // /Contents.
        const std::size_t a = static_cast<std::size_t>(br[1]), b = static_cast<std::size_t>(br[2]);
        std::vector<std::uint8_t> der;
        // The gap must be '<', an even number of hex digits, then '>'. With a = 1000 and b = 9000
        // that is 7998 digits, decoded pair by pair into 3999 bytes.
        bool hexOk = bytes[a] == '<' && bytes[b - 1] == '>' && (b - a - 2) % 2 == 0;
        for (std::size_t i = a + 1; hexOk && i + 2 < b; i += 2) {
            int hi = HexValue(bytes[i]), lo = HexValue(bytes[i + 1]);
            if (hi < 0 || lo < 0) hexOk = false;
            else der.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
        }
        const std::string contents = v.getKey("/Contents").isString() ? v.getKey("/Contents").getStringValue() : "";
        // Comparing with the parsed /Contents proves that the gap holds this field's signature and
        // not some other string.
        if (!hexOk || contents.size() != der.size() || std::memcmp(contents.data(), der.data(), der.size()) != 0) {
            r.problems.push_back("the bytes left out of the ranges are not this signature's /Contents");
            out.push_back(r);
            continue;
        }
        r.revisionEnd = br[2] + br[3];
        r.coversRevision = EndsRevision(bytes, static_cast<std::size_t>(r.revisionEnd));
        // The whole file is covered only when the revision ends cleanly and nothing but whitespace
        // follows it.
        r.coversWholeFile = r.coversRevision && OnlySpaceAfter(bytes, static_cast<std::size_t>(r.revisionEnd));
        if (!r.coversRevision) r.problems.push_back("the byte ranges do not end where a revision ends");
        // The CMS is checked even when coverage failed, so the report still shows the signer and
        // integrity results.
        CheckCms(der, bytes, r, store.get());
        if (!r.coversWholeFile) {
            // Only when bytes follow this revision are the later changes sorted, judged by the
            // document's certification level.
            TRevisionChanges c = ChangesSince(bytes, static_cast<std::size_t>(r.revisionEnd), *pdf, certification);
            r.allowedChanges = c.allowed;
            r.modifications = c.modified;
        }
        out.push_back(r);
    }
    return out;
}
