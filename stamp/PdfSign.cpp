/*
 * Signs a PDF by appending an incremental update to its bytes. SignPdf fixes the signing time and
 * a size bound for the CMS, then SignOnce opens the document, builds a signature widget whose
 * appearance draws the imported seal, links it into the page's /Annots and the form's /Fields, and
 * writes the update with a placeholder signature dictionary. Once the file is laid out, SignOnce
 * writes /ByteRange as the offsets around the /Contents gap, hashes every byte outside the gap,
 * and writes the CMS into the gap as hex. When the CMS outgrows the reserved room, SignOnce
 * returns empty with the size it needs, and SignPdf signs once more with that much room.
 */
#include "stamp/PdfSign.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include <qpdf/QPDFPageObjectHelper.hh>

#include "platform/Stream.h"
#include "stamp/CmsSign.h"
#include "pdf/PdfAppend.h"
#include "pdf/PdfDocument.h"
#include "pdf/PdfSignatures.h"
#include "stamp/SealForm.h"
#include "stamp/Timestamp.h"

namespace {

using K = TErrorKind;

std::string PdfDate(std::time_t t) {
    char buf[40];
    // gmtime gives UTC, so the offset is written as a fixed +00'00'; the result is 23 characters,
    // well inside the buffer.
    std::strftime(buf, sizeof buf, "D:%Y%m%d%H%M%S+00'00'", std::gmtime(&t));
    return buf;
}

std::string Text(const std::string& utf8) { return QPDFObjectHandle::newUnicodeString(utf8).unparse(); }

std::string Num(double v) {
    char buf[32];
    // Magnitudes below 5e-5 would print as 0.0000 or -0.0000, so they are written as plain zero.
    std::snprintf(buf, sizeof buf, "%.4f", std::fabs(v) < 5e-5 ? 0.0 : v);
    return buf;
}

QPDFObjectHandle Rect(const TPdfBox& b) {
    return QPDFObjectHandle::parse("[" + Num(b.llx) + " " + Num(b.lly) + " " + Num(b.urx) + " " + Num(b.ury) + "]");
}

// Where the seal lands in the page's user space: its box through the
// placement and the page's display transform.
TPdfBox UserBounds(const TSealForm& seal, const TDraw& d, const TPageView& view) {
    // The placement maps form space to displayed points, and DisplayToUser carries those into the
    // page's user space.
    const TAffine m = d.place.Then(view.DisplayToUser());
    // Starts inverted so that the first corner sets all four bounds.
    TPdfBox out{1e300, 1e300, -1e300, -1e300};
    // All four corners go through the transform, because after a turn any corner can be the
    // extreme one; at 90 degrees the box's width becomes the bounds' height.
    for (double x : {seal.bbox.llx, seal.bbox.urx})
        for (double y : {seal.bbox.lly, seal.bbox.ury}) {
            double ux = m.a * x + m.c * y + m.e, uy = m.b * x + m.d * y + m.f;
            out = {std::min(out.llx, ux), std::min(out.lly, uy), std::max(out.urx, ux), std::max(out.ury, uy)};
        }
    return out;
}

std::string FieldName(QPDF& pdf, const TSignJob& job) {
    const std::vector<std::string> names = FieldNames(pdf);
    auto taken = [&](const std::string& n) { return std::find(names.begin(), names.end(), n) != names.end(); };
    // An explicit name is refused rather than altered; only the fallback is made unique.
    if (!job.field.empty()) {
        if (job.field.find('.') != std::string::npos)
            throw ESignError(K::BadField, "the field name '" + job.field + "' has a '.', which PDF keeps for "
                                          "parent.child names; choose another");
        if (taken(job.field))
            throw ESignError(K::BadField, "the document already has a field named '" + job.field + "'");
        return job.field;
    }
    std::string base = job.fieldFallback.empty() ? "Signature" : job.fieldFallback;
    std::replace(base.begin(), base.end(), '.', '_');
    std::string name = base;
    // Suffixes count from 2: with "Signature" and "Signature 2" both taken, the loop returns
    // "Signature 3".
    for (int k = 2; taken(name); ++k) name = base + " " + std::to_string(k);
    return name;
}

// The dictionary's text, with room for /ByteRange and /Contents that are
// filled in once the file around them is laid out.
struct TSigBody {
    std::string text;
    // rangeAt is the offset in text of the blank run inside the brackets.
    std::size_t rangeAt = 0, rangeWidth = 0;  // inside "[...]"
    std::size_t contentsAt = 0;               // the '<'
    std::size_t hexDigits = 0;
};

TSigBody SignatureBody(const TSigningKey& key, const TSignJob& job, std::time_t when, std::size_t cmsBytes) {
    TSigBody b;
    b.text = "<< /Type /Sig /Filter /Adobe.PPKLite /SubFilter /ETSI.CAdES.detached /M " + Text(PdfDate(when));
    if (std::string cn = key.CommonName(); !cn.empty()) b.text += " /Name " + Text(cn);
    if (!job.reason.empty()) b.text += " /Reason " + Text(job.reason);
    if (!job.location.empty()) b.text += " /Location " + Text(job.location);
    if (job.certify)
        b.text += " /Reference [<< /Type /SigRef /TransformMethod /DocMDP /TransformParams << /Type /TransformParams"
                  " /P " + std::to_string(job.certify) + " /V /1.2 >> >>]";
    b.text += " /ByteRange [";
    b.rangeAt = b.text.size();
    // Four numbers of up to 20 digits each, with a space after each, fit any size_t offset; the
    // unused tail stays as spaces.
    b.rangeWidth = 4 * 21;
    b.text += std::string(b.rangeWidth, ' ') + "] /Contents ";
    // contentsAt points at the '<', so the gap taken out of the hash spans hexDigits plus both
    // angle brackets.
    b.contentsAt = b.text.size();
    // Two hex digits per CMS byte; the zeros that a shorter CMS leaves over remain as padding.
    b.hexDigits = 2 * cmsBytes;
    b.text += "<" + std::string(b.hexDigits, '0') + "> >>";
    return b;
}

void AddToArray(QPDFObjectHandle owner, const std::string& key, QPDFObjectHandle item, TPdfAppender& app) {
    QPDFObjectHandle a = owner.getKey(key);
    // Appending to an indirect array changes only that array; a direct one lives inside owner, so
    // owner is what must be rewritten.
    if (a.isArray()) {
        a.appendItem(item);
        app.MarkChanged(a.isIndirect() ? a : owner);
    } else {
        // A missing key, or one that is not an array, becomes a one-item array.
        owner.replaceKey(key, QPDFObjectHandle::newArray(std::vector<QPDFObjectHandle>{item}));
        app.MarkChanged(owner);
    }
}

std::vector<std::uint8_t> SignOnce(const std::vector<std::uint8_t>& bytes, const std::string& name,
                                   const std::vector<std::uint8_t>& sealPdf, const TSigningKey& key,
                                   const TSignJob& job, std::time_t when, std::size_t cmsBytes, std::size_t& needed) {
    auto pdf = OpenPdf(bytes, name);
    const std::vector<TSignatureField> sigs = SignatureFields(*pdf);
    const int level = CertificationLevel(*pdf);
    if (level == 1)
        throw ESignError(K::Certified, name + " is certified with no changes allowed; another signature would "
                                              "break its certification");
    std::vector<std::string> signedNames;
    for (auto s : sigs)
        if (!s.value.isNull()) signedNames.push_back("'" + s.name + "'");
    // Only a document in which no signature field has a value may be certified.
    if (job.certify && !signedNames.empty())
        throw ESignError(K::Certified, "only the first signature can certify; " + name + " is already signed");

    // New objects are counted from here.
    TPdfAppender app(*pdf, bytes);
    std::vector<QPDFPageObjectHelper> pages;
    std::vector<TPageView> views;
    for (auto& h : pdf->getAllPages()) pages.emplace_back(h);
    for (std::size_t i = 0; i < pages.size(); ++i) views.push_back(PageViewOf(pages[i], name, static_cast<int>(i) + 1));

    const std::string fieldName = FieldName(*pdf, job);
    TSealForm seal = ImportSeal(*pdf, sealPdf);
    int pageNo = 0;
    // PlaceOnPage sets pageNo to a 1-based page and throws for a missing one, so the indexing
    // below stays in range.
    const TDraw draw = PlaceOnPage(job.place, views, seal, name, pageNo);
    const TPageView& view = views[pageNo - 1];
    QPDFObjectHandle page = pages[pageNo - 1].getObjectHandle();

    // The appearance is drawn in the page's user space: with its box equal
    // to the widget's rectangle the reader maps it one to one.
    const TPdfBox rect = UserBounds(seal, draw, view);
    // The names /Seal and /SealInk used by the drawing are the keys given in the resources built
    // below.
    QPDFObjectHandle ap = pdf->newStream(SealDrawing(view, {draw}, "/Seal", "/SealInk"));
    QPDFObjectHandle apDict = ap.getDict();
    apDict.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
    apDict.replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
    apDict.replaceKey("/BBox", Rect(rect));
    QPDFObjectHandle res = QPDFObjectHandle::newDictionary();
    res.replaceKey("/XObject", QPDFObjectHandle::newDictionary());
    res.getKey("/XObject").replaceKey("/Seal", seal.form);
    res.replaceKey("/ExtGState", QPDFObjectHandle::newDictionary());
    res.getKey("/ExtGState").replaceKey("/SealInk", MultiplyState(*pdf));
    apDict.replaceKey("/Resources", res);

    QPDFObjectHandle sig = pdf->makeIndirectObject(QPDFObjectHandle::newDictionary());
    QPDFObjectHandle widget = pdf->makeIndirectObject(QPDFObjectHandle::parse(
        "<< /Type /Annot /Subtype /Widget /FT /Sig /F 132 >>"));  // Print, Locked
    widget.replaceKey("/T", QPDFObjectHandle::newUnicodeString(fieldName));
    // The signature dictionary is empty for now; its text is supplied by SetBody before writing.
    widget.replaceKey("/V", sig);
    widget.replaceKey("/P", page);
    widget.replaceKey("/Rect", Rect(rect));
    widget.replaceKey("/AP", QPDFObjectHandle::newDictionary());
    widget.getKey("/AP").replaceKey("/N", ap);
    AddToArray(page, "/Annots", widget, app);

    QPDFObjectHandle root = pdf->getRoot();
    QPDFObjectHandle form = root.getKey("/AcroForm");
    // A document with no form gets a new indirect one, and the root is marked because it gains the
    // key.
    if (!form.isDictionary()) {
        form = pdf->makeIndirectObject(QPDFObjectHandle::newDictionary());
        root.replaceKey("/AcroForm", form);
        app.MarkChanged(root);
    } else {
        app.MarkChanged(form.isIndirect() ? form : root);
    }
    AddToArray(form, "/Fields", widget, app);
    // SignaturesExist | AppendOnly: readers must save this file by appending.
    form.replaceKey("/SigFlags", QPDFObjectHandle::newInteger(3));
    if (job.certify) {
        QPDFObjectHandle perms = QPDFObjectHandle::newDictionary();
        perms.replaceKey("/DocMDP", sig);
        root.replaceKey("/Perms", perms);
        app.MarkChanged(root);
    }

    TSigBody body = SignatureBody(key, job, when, cmsBytes);
    app.SetBody(sig, body.text);
    TPdfAppender::TResult out = app.Write();

    // bodyAt gives the file offset where the signature dictionary's text starts.
    const std::size_t at = out.bodyAt.at(sig.getObjGen());
    // For example at 1000, contentsAt 200 and 16384 hex digits: gapStart is 1200 and gapEnd is
    // 17586, past the closing '>'.
    const std::size_t gapStart = at + body.contentsAt, gapEnd = gapStart + body.hexDigits + 2;
    const std::size_t end = out.bytes.size();
    std::string range = "0 " + std::to_string(gapStart) + " " + std::to_string(gapEnd) + " " +
                        std::to_string(end - gapEnd);
    // The range overwrites the leading spaces of the blank run; since this happens before hashing,
    // /ByteRange is covered by the signature.
    std::copy(range.begin(), range.end(), out.bytes.begin() + static_cast<std::ptrdiff_t>(at + body.rangeAt));

    // The hash runs over the two ranges in file order: everything before the '<' and everything
    // after the '>'.
    const TSha256 digest = Sha256({{out.bytes.data(), gapStart}, {out.bytes.data() + gapEnd, end - gapEnd}});
    TTimestamper stamper;
    // With no authority URL the stamper stays empty and the signature carries no time-stamp (B-B).
    if (!job.tsaUrl.empty())
        stamper = [&job](const std::vector<std::uint8_t>& value) {
            return RequestTimestamp(job.tsaUrl, value, job.tsaTimeoutSeconds);
        };
    const std::vector<std::uint8_t> cms = MakeCadesSignature(key, digest, stamper);
    // Too large for the gap: nothing is written, and needed tells the caller how much room to ask
    // for.
    if (cms.size() > cmsBytes) {
        needed = cms.size();
        return {};
    }
    static const char hex[] = "0123456789ABCDEF";
    for (std::size_t i = 0; i < cms.size(); ++i) {
        // Digits are written after the '<', high nibble first; the gap's remaining zeros are left
        // in place.
        out.bytes[gapStart + 1 + 2 * i] = static_cast<std::uint8_t>(hex[cms[i] >> 4]);
        out.bytes[gapStart + 2 + 2 * i] = static_cast<std::uint8_t>(hex[cms[i] & 15]);
    }
    return std::move(out.bytes);
}

}  // namespace

std::vector<std::uint8_t> SignPdf(const std::vector<std::uint8_t>& bytes, const std::string& name,
                                  const std::vector<std::uint8_t>& sealPdf, const TSigningKey& key,
                                  const TSignJob& job) {
    // The same time is used for both attempts, so a retry changes only the reserved room and the
    // time-stamp.
    const std::time_t when = job.when ? job.when : std::time(nullptr);
    CheckSigningKey(key, when);
    // Room for a time-stamp token is reserved only when an authority is set.
    std::size_t room = CadesSizeBound(key, job.tsaUrl.empty() ? 0 : job.tokenBytesGuess);
    std::size_t needed = 0;
    std::vector<std::uint8_t> out = SignOnce(bytes, name, sealPdf, key, job, when, room, needed);
    if (out.empty()) {
        // Only a token larger than guessed gets here: sign again, with a
        // new time-stamp, in room for what this one took.
        room = needed + 2048;
        out = SignOnce(bytes, name, sealPdf, key, job, when, room, needed);
        if (out.empty())
            throw ESignError(K::Timestamp, "the time-stamp token grew between two requests; try again");
    }
    return out;
}

void SignPdfFile(const std::string& inName, const std::string& outName, const std::vector<std::uint8_t>& sealPdf,
                 const TSigningKey& key, const TSignJob& job, bool inPlace) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // Errors go into ec and read as "not the same"; a missing output is never the input.
    bool same = fs::exists(outName, ec) && fs::equivalent(inName, outName, ec);
    if (same && !inPlace)
        throw EPdfError(TErrorKind::SameFile, "the output " + outName + " is the input; give --in-place to replace it");
    const std::vector<std::uint8_t> in = ReadWholeFile(inName);
    std::vector<std::uint8_t> out = SignPdf(in, inName, sealPdf, key, job);
    // canonical resolves links, so the file itself is replaced rather than the link to it.
    std::string target = same ? fs::canonical(inName).string() : outName;
    WriteFileAtomically(target, out.data(), static_cast<std::int64_t>(out.size()));
}
