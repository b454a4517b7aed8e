#include "stamp/PdfStamp.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>

#include <sys/stat.h>
#include <map>
#include <optional>
#include <regex>
#include <set>

#include <sys/stat.h>

#include <qpdf/Pl_Buffer.hh>
#include <qpdf/Pl_Flate.hh>
#include <qpdf/QPDFMatrix.hh>

#include "platform/Stream.h"
#include "pdf/PdfDocument.h"
#include "pdf/PdfSignatures.h"
#include "stamp/SealForm.h"

namespace {

using K = TErrorKind;

std::string Mm(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", v);
    return buf;
}

[[noreturn]] void NoSuchPage(const std::string& name, int page, int count) {
    throw EPdfError(K::NoSuchPage, name + " has no page " + std::to_string(page) + "; it has " +
                                       std::to_string(count) + (count == 1 ? " page" : " pages"));
}

// qpdf coalesces the page's content into one unfiltered stream; the seal's
// outlines are long, so it goes into the document compressed.
void Deflate(QPDFObjectHandle stream) {
    if (!stream.getDict().getKey("/Filter").isNull()) return;
    auto data = stream.getStreamData(qpdf_dl_all);
    Pl_Buffer out("seal form");
    Pl_Flate flate("seal form deflate", &out, Pl_Flate::a_deflate);
    flate.write(data->getBuffer(), data->getSize());
    flate.finish();
    stream.replaceStreamData(out.getBufferSharedPointer(), QPDFObjectHandle::newName("/FlateDecode"),
                             QPDFObjectHandle::newNull());
}

// The page's resources, made its own so that adding to them touches no
// other page; the same for the sub-dictionary key within them.
QPDFObjectHandle OwnDict(QPDFObjectHandle parent, const std::string& key) {
    QPDFObjectHandle d = parent.getKey(key);
    if (!d.isDictionary()) {
        d = QPDFObjectHandle::newDictionary();
    } else if (d.isIndirect()) {
        d = d.shallowCopy();
    } else {
        return d;
    }
    parent.replaceKey(key, d);
    return d;
}

// Where the seal's form and ink state are named in a stamped page's
// resources. Pages that share one resources dictionary keep sharing one:
// when every page using it is stamped, the entries go into it; otherwise
// the stamped pages share one copy. The other pages' resources stay as
// they were.
class TSealResources {
public:
    struct TNames {
        std::string form, gs;
    };

    TSealResources(std::vector<QPDFPageObjectHelper>& pages, const std::set<int>& stamped, QPDFObjectHandle form)
        : pages_(pages), form_(form) {
        for (int i = 0; i < int(pages.size()); ++i) {
            QPDFObjectHandle res = pages[i].getAttribute("/Resources", false);
            if (!res.isIndirect()) continue;
            ++users_[res.getObjGen()];
            if (stamped.count(i + 1)) ++stampedUsers_[res.getObjGen()];
        }
    }

    // 1-based page.
    TNames For(QPDF& pdf, int n) {
        QPDFObjectHandle dict = pages_[n - 1].getObjectHandle();
        QPDFObjectHandle res = pages_[n - 1].getAttribute("/Resources", false);
        if (res.isIndirect() && res.isDictionary()) {
            const QPDFObjGen og = res.getObjGen();
            auto done = done_.find(og);
            if (done == done_.end()) {
                QPDFObjectHandle target =
                    users_[og] == stampedUsers_[og] ? res : pdf.makeIndirectObject(res.shallowCopy());
                done = done_.emplace(og, std::make_pair(target, Add(target))).first;
            }
            if (done->second.first.getObjGen() != og) dict.replaceKey("/Resources", done->second.first);
            return done->second.second;
        }
        if (!res.isDictionary() || !dict.hasKey("/Resources")) {
            // None, or a direct one inherited from the page tree: the page's own copy.
            res = res.isDictionary() ? res.shallowCopy() : QPDFObjectHandle::newDictionary();
            dict.replaceKey("/Resources", res);
        }
        return Add(res);
    }

private:
    TNames Add(QPDFObjectHandle res) {
        int suffix = 1;
        TNames names{res.getUniqueResourceName("/Seal", suffix), {}};
        OwnDict(res, "/XObject").replaceKey(names.form, form_);
        return names;
    }

    std::vector<QPDFPageObjectHelper>& pages_;
    QPDFObjectHandle form_;
    std::map<QPDFObjGen, int> users_, stampedUsers_;
    std::map<QPDFObjGen, std::pair<QPDFObjectHandle, TNames>> done_;
};

// Form space (points, y up, seal centre at the box's centre) to displayed
// points (y down), centred at (x, y) points and turned clockwise.
TAffine PlaceSeal(const TPdfBox& bbox, double xPt, double yPt, double rotateDeg) {
    double cx = (bbox.llx + bbox.urx) / 2, cy = (bbox.lly + bbox.ury) / 2;
    return TAffine::Translate(-cx, -cy)
        .Then(TAffine::Scale(1, -1))
        .Then(TAffine::Rotate(rotateDeg))
        .Then(TAffine::Translate(xPt, yPt));
}

std::string Num(double v) { return PdfNumber(v); }

// How the page's content leaves the graphics state stack: Qs with no q
// to restore (readers skip them) and qs never restored.
struct TStackBalance {
    int unmatched = 0, open = 0;
};

bool IsPdfSpace(unsigned char c) { return c == 0 || c == 9 || c == 10 || c == 12 || c == 13 || c == 32; }
bool IsPdfDelimiter(unsigned char c) { return c && std::strchr("()<>[]{}/%", c); }

// The q/Q balance of decoded content. A scan for the operators alone:
// strings, comments, names and inline image data are skipped whole, so
// that no q or Q in them counts. (qpdf's tokenizer makes every token an
// object and costs a hundred times as much on a page of text.)
TStackBalance ScanStack(const unsigned char* p, std::size_t n) {
    TStackBalance balance;
    std::size_t i = 0;
    while (i < n) {
        const unsigned char c = p[i];
        if (IsPdfSpace(c)) {
            ++i;
        } else if (c == '%') {
            while (i < n && p[i] != '\n' && p[i] != '\r') ++i;
        } else if (c == '(') {
            int depth = 1;
            for (++i; i < n && depth; ++i) {
                if (p[i] == '\\') ++i;
                else if (p[i] == '(') ++depth;
                else if (p[i] == ')') --depth;
            }
        } else if (c == '<' && i + 1 < n && p[i + 1] != '<') {
            while (i < n && p[i] != '>') ++i;
            ++i;
        } else if (c == '/') {
            for (++i; i < n && !IsPdfSpace(p[i]) && !IsPdfDelimiter(p[i]);) ++i;
        } else if (IsPdfDelimiter(c)) {
            ++i;
        } else {
            std::size_t j = i;
            while (j < n && !IsPdfSpace(p[j]) && !IsPdfDelimiter(p[j])) ++j;
            const std::size_t len = j - i;
            if (len == 1 && c == 'q') {
                ++balance.open;
            } else if (len == 1 && c == 'Q') {
                if (balance.open) --balance.open;
                else ++balance.unmatched;
            } else if (len == 2 && c == 'I' && p[i + 1] == 'D') {
                // Inline image data: after one white-space character, up
                // to an EI standing alone.
                for (j += 1; j < n; ++j)
                    if (p[j] == 'E' && j + 1 < n && p[j + 1] == 'I' && IsPdfSpace(p[j - 1]) &&
                        (j + 2 == n || IsPdfSpace(p[j + 2]) || IsPdfDelimiter(p[j + 2]))) {
                        j += 2;
                        break;
                    }
            }
            i = std::min(j, n);
        }
    }
    return balance;
}

// Raises EPdfError (DamagedFile) for content that cannot be read: a stream
// that does not decode, or contents that are no stream.
TStackBalance StackBalance(QPDFPageObjectHelper& page, const std::string& name, int number) {
    try {
        Pl_Buffer content("page content");
        page.pipeContents(&content);
        auto bytes = content.getBufferSharedPointer();
        return ScanStack(bytes->getBuffer(), bytes->getSize());
    } catch (const std::exception& e) {
        throw EPdfError(K::DamagedFile, name + " is damaged: the content of page " + std::to_string(number) +
                                        " cannot be read (" + e.what() + ")");
    }
}

// A content stream of the seal's own, compressed where that makes it
// smaller (a single placement's few operators are not).
QPDFObjectHandle SealContent(QPDF& pdf, const std::string& text) {
    QPDFObjectHandle stream = pdf.newStream(text);
    Pl_Buffer out("seal content");
    Pl_Flate flate("seal content deflate", &out, Pl_Flate::a_deflate);
    flate.write(reinterpret_cast<const unsigned char*>(text.data()), text.size());
    flate.finish();
    auto z = out.getBufferSharedPointer();
    // "/Filter /FlateDecode" costs 20 bytes in the stream's dictionary.
    if (z->getSize() + 20 < text.size())
        stream.replaceStreamData(z, QPDFObjectHandle::newName("/FlateDecode"), QPDFObjectHandle::newNull());
    return stream;
}

void DrawOnPage(QPDF& pdf, QPDFPageObjectHelper& page, const TPageView& view, const TSealResources::TNames& names,
                std::map<int, QPDFObjectHandle>& openers, const std::vector<TDraw>& draws, const std::string& name,
                int number) {
    // The seal is drawn in the page's default space whatever its content
    // leaves on the stack: one q more than its stray Qs can take off
    // before it, and a Q for every q it leaves open after it. The opening
    // qs are one stream shared by every page that needs as many.
    const TStackBalance balance = StackBalance(page, name, number);
    QPDFObjectHandle& opener = openers[balance.unmatched];
    if (!opener.isInitialized()) {
        std::string qs;
        for (int i = 0; i <= balance.unmatched; ++i) qs += "q\n";
        opener = pdf.newStream(qs);
    }
    std::string after = "\n";
    for (int i = 0; i <= balance.open; ++i) after += "Q\n";
    page.addPageContents(opener, true);
    page.addPageContents(SealContent(pdf, after + SealDrawing(view, draws, names.form, names.gs)), false);
}

// The PDF/A part a document claims in its metadata (pdfaid:part), 0 for none.
int PdfAPart(QPDF& pdf) {
    QPDFObjectHandle meta = pdf.getRoot().getKey("/Metadata");
    if (!meta.isStream()) return 0;
    std::string xmp;
    try {
        auto data = meta.getStreamData(qpdf_dl_generalized);
        xmp.assign(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
    } catch (const std::exception&) {
        return 0;
    }
    static const std::regex part(R"(pdfaid:part\s*(?:=\s*["']|>)\s*(\d+))");
    std::smatch m;
    return std::regex_search(xmp, m, part) ? std::stoi(m[1]) : 0;
}

// Takes the PDF/A identification (part and conformance) out of the
// document's metadata, so that it no longer claims what it is not.
void DropPdfAClaim(QPDF& pdf) {
    QPDFObjectHandle meta = pdf.getRoot().getKey("/Metadata");
    auto data = meta.getStreamData(qpdf_dl_generalized);
    std::string xmp(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
    static const std::regex attr(R"(\s+pdfaid:(?:part|conformance|amd|rev)\s*=\s*("[^"]*"|'[^']*'))");
    static const std::regex elem(R"(<pdfaid:(part|conformance|amd|rev)>[^<]*</pdfaid:\1>)");
    xmp = std::regex_replace(std::regex_replace(xmp, attr, ""), elem, "");
    meta.replaceStreamData(xmp, QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
}

// Whether what the seal's form draws needs transparency: a soft mask, a
// transparency group, a blend mode or a constant alpha below one.
bool UsesTransparency(QPDFObjectHandle root) {
    std::vector<QPDFObjectHandle> todo{root};
    std::set<QPDFObjGen> seen;
    while (!todo.empty()) {
        QPDFObjectHandle h = todo.back();
        todo.pop_back();
        if (h.isIndirect() && !seen.insert(h.getObjGen()).second) continue;
        QPDFObjectHandle d = h.isStream() ? h.getDict() : h;
        if (d.isArray()) {
            for (auto& item : d.getArrayAsVector()) todo.push_back(item);
            continue;
        }
        if (!d.isDictionary()) continue;
        QPDFObjectHandle smask = d.getKey("/SMask"), bm = d.getKey("/BM"), group = d.getKey("/Group");
        if (!smask.isNull() && !smask.isNameAndEquals("/None")) return true;
        if (!bm.isNull() && !bm.isNameAndEquals("/Normal") && !bm.isNameAndEquals("/Compatible")) return true;
        if (group.isDictionary() && group.getKey("/S").isNameAndEquals("/Transparency")) return true;
        for (const char* alpha : {"/CA", "/ca"}) {
            double v;
            if (d.getKey(alpha).getValueAsNumber(v) && v < 1) return true;
        }
        for (auto& key : d.getKeys())
            if (key != "/Parent") todo.push_back(d.getKey(key));
    }
    return false;
}

// A full rewrite moves every byte a signature covers.
void RefuseSigned(QPDF& pdf, const std::string& name) {
    std::string names;
    int count = 0;
    for (TSignatureField f : SignatureFields(pdf))
        if (!f.value.isNull()) names += std::string(count++ ? ", " : "") + "'" + f.name + "'";
    if (count)
        throw EPdfError(K::Signed, name + " is signed; stamping would break " +
                                       (count == 1 ? "the signature " : "the signatures ") + names +
                                       ". Put stamps in before the first signature, or sign after stamping");
}

}  // namespace

int ResolvePage(int page, int count) {
    if (page > 0 && page <= count) return page;
    if (page < 0 && -page <= count) return count + 1 + page;
    return 0;
}

TSealForm ImportSeal(QPDF& target, const std::vector<std::uint8_t>& sealPdf, bool multiply) {
    std::shared_ptr<QPDF> seal;
    try {
        seal = OpenPdf(sealPdf, "the seal");
    } catch (const EPdfError& e) {
        throw EPdfError(K::BadSeal, e.Message());
    }
    QPDFPageObjectHelper page(seal->getAllPages().front());
    // The source goes away when we return; its streams are copied now.
    seal->setImmediateCopyFrom(true);
    QPDFObjectHandle form = page.getFormXObjectForPage(true);
    if (multiply) {
        // The form sets its own blend mode, so that the pages drawing it
        // need no graphics state of their own for it.
        QPDFObjectHandle res = form.getDict().getKey("/Resources");
        res = res.isDictionary() ? res.shallowCopy() : QPDFObjectHandle::newDictionary();
        int suffix = 1;
        const std::string name = res.getUniqueResourceName("/SealInk", suffix);
        OwnDict(res, "/ExtGState").replaceKey(name, QPDFObjectHandle::parse("<< /Type /ExtGState /BM /Multiply >>"));
        form.getDict().replaceKey("/Resources", res);
        auto data = form.getStreamData(qpdf_dl_all);
        std::string text = "q " + name + " gs\n";
        text.append(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
        text += "\nQ\n";
        form.replaceStreamData(text, QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
    }
    Deflate(form);
    TSealForm out;
    out.form = target.copyForeignObject(form);
    // Where the form draws: its box through its matrix (which carries the
    // seal page's rotation and user unit), in the space it is placed in.
    QPDFObjectHandle::Rectangle box = form.getDict().getKey("/BBox").getArrayAsRectangle();
    QPDFObjectHandle matrix = form.getDict().getKey("/Matrix");
    if (matrix.isMatrix()) box = QPDFMatrix(matrix.getArrayAsMatrix()).transformRectangle(box);
    out.bbox = {box.llx, box.lly, box.urx, box.ury};
    if (!(out.bbox.urx > out.bbox.llx && out.bbox.ury > out.bbox.lly))
        throw EPdfError(K::BadSeal, "the seal's page has no area");
    return out;
}

TDraw PlaceOnPage(const TStampPlacement& p, const std::vector<TPageView>& views, const TSealForm& seal,
                  const std::string& name, int& page) {
    const int count = static_cast<int>(views.size());
    page = ResolvePage(p.page, count);
    if (!page) NoSuchPage(name, p.page, count);
    const TPageView& v = views[page - 1];
    double wMm = PtToMm(v.WidthPt()), hMm = PtToMm(v.HeightPt());
    if (!(p.xMm >= 0 && p.xMm <= wMm && p.yMm >= 0 && p.yMm <= hMm))
        throw EPdfError(K::OffPage, "the seal's centre " + Mm(p.xMm) + "," + Mm(p.yMm) + " mm is off page " +
                                        std::to_string(page) + ", which is " + Mm(wMm) + " x " + Mm(hMm) + " mm");
    if (!std::isfinite(p.rotateDeg))
        throw EPdfError(K::OffPage, "the seal's turn on page " + std::to_string(page) + " is not a number of degrees");
    return {PlaceSeal(seal.bbox, MmToPt(p.xMm), MmToPt(p.yMm), std::fmod(p.rotateDeg, 360.0))};
}

std::string SealDrawing(const TPageView& view, const std::vector<TDraw>& draws, const std::string& formName,
                        const std::string& gsName) {
    std::string content;
    for (const TDraw& d : draws) {
        content += gsName.empty() ? "q " : "q " + gsName + " gs ";
        if (d.clip) {
            // The clip is a rectangle in displayed points.
            content += view.DisplayToUser().ToCm() + "\n" + Num(d.cx0) + " " + Num(d.cy0) + " " +
                       Num(d.cx1 - d.cx0) + " " + Num(d.cy1 - d.cy0) + " re W n\n" + d.place.ToCm();
        } else {
            content += d.place.Then(view.DisplayToUser()).ToCm();
        }
        content += " " + formName + " Do Q\n";
    }
    return content;
}

QPDFObjectHandle MultiplyState(QPDF& pdf) {
    return pdf.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /ExtGState /BM /Multiply >>"));
}

std::vector<TPdfPageSize> ReadPdfPages(const std::vector<std::uint8_t>& bytes, const std::string& name) {
    auto pdf = OpenPdf(bytes, name);
    std::vector<TPdfPageSize> sizes;
    int n = 0;
    for (auto& h : pdf->getAllPages()) {
        QPDFPageObjectHelper page(h);
        TPageView v = PageViewOf(page, name, ++n);
        sizes.push_back({PtToMm(v.WidthPt()), PtToMm(v.HeightPt())});
    }
    return sizes;
}

std::vector<TPdfPageSize> ReadStampablePdf(const std::string& file, const std::string& password) {
    const std::vector<std::uint8_t> bytes = ReadPdfFile(file);
    auto pdf = OpenPdf(bytes, file, {true, password});
    RefuseSigned(*pdf, file);
    std::vector<TPdfPageSize> sizes;
    int n = 0;
    for (auto& h : pdf->getAllPages()) {
        QPDFPageObjectHelper page(h);
        TPageView v = PageViewOf(page, file, ++n);
        sizes.push_back({PtToMm(v.WidthPt()), PtToMm(v.HeightPt())});
    }
    return sizes;
}

std::vector<int> AcrossGroups(int pages, int group) {
    if (group <= 0) group = kAcrossGroup;
    group = std::max(group, 2);
    if (pages <= group) return {pages};
    int count = (pages + group - 1) / group;
    // With groups of two, an odd page joins a group rather than stand alone.
    if (pages / count < 2) count = pages / 2;
    std::vector<int> sizes;
    for (int i = 0; i < count; ++i) sizes.push_back(pages / count + (i < pages % count ? 1 : 0));
    return sizes;
}

std::vector<std::uint8_t> StampPdf(const std::vector<std::uint8_t>& bytes, const std::string& name,
                                   const std::vector<std::uint8_t>& sealPdf, const TStampJob& job,
                                   std::vector<std::string>* warnings) {
    auto pdf = OpenPdf(bytes, name, {true, job.password});
    RefuseSigned(*pdf, name);
    std::vector<QPDFPageObjectHelper> pages;
    for (auto& h : pdf->getAllPages()) pages.emplace_back(h);
    const int count = static_cast<int>(pages.size());
    std::vector<TPageView> views;
    for (int i = 0; i < count; ++i) views.push_back(PageViewOf(pages[i], name, i + 1));

    // PDF/A-1 forbids transparency. A seal that needs none is drawn over
    // the page plainly; one that does drops the document's claim.
    const int pdfa = PdfAPart(*pdf);
    bool multiply = true;
    std::optional<TSealForm> plain;
    if (pdfa == 1) {
        plain = ImportSeal(*pdf, sealPdf, false);
        if (UsesTransparency(plain->form)) {
            DropPdfAClaim(*pdf);
            if (warnings)
                warnings->push_back(name + " claims PDF/A-1, which forbids the transparency this seal is drawn "
                                           "with (its aged look); the stamped copy no longer claims PDF/A");
        } else {
            multiply = false;
            if (warnings)
                warnings->push_back(name + " claims PDF/A-1, which forbids blend modes: to keep the claim, the "
                                           "seal's ink covers what is under it rather than multiplying with it");
        }
    }
    TSealForm seal = multiply ? ImportSeal(*pdf, sealPdf, true) : *plain;
    const double sealW = seal.bbox.urx - seal.bbox.llx, sealH = seal.bbox.ury - seal.bbox.lly;

    // Every placement is checked before anything is drawn.
    std::map<int, std::vector<TDraw>> draws;
    for (const auto& p : job.placements) {
        int n = 0;
        TDraw d = PlaceOnPage(p, views, seal, name, n);
        draws[n].push_back(d);
    }
    for (const auto& a : job.across) {
        int first = ResolvePage(a.firstPage, count);
        if (!first) NoSuchPage(name, a.firstPage, count);
        int last = a.lastPage == 0 ? count : ResolvePage(a.lastPage, count);
        if (!last) NoSuchPage(name, a.lastPage, count);
        if (last - first + 1 < 2)
            throw EPdfError(K::NoSuchPage, "a cross-page seal needs at least two pages; pages " +
                                               std::to_string(first) + "-" + std::to_string(last) + " are " +
                                               std::to_string(std::max(0, last - first + 1)));
        if (a.group == 1)
            throw EPdfError(K::NoSuchPage, "a cross-page seal needs at least two pages a group");
        int start = first;
        for (int strips : AcrossGroups(last - first + 1, a.group)) {
            const double stripW = sealW / strips;
            if (warnings && PtToMm(stripW) < kNarrowStripMm)
                warnings->push_back("the cross-page seal over pages " + std::to_string(start) + "-" +
                                    std::to_string(start + strips - 1) + " is cut into strips " + Mm(PtToMm(stripW)) +
                                    " mm wide, hard to match up again; give fewer pages a group (--group)");
            for (int k = 0; k < strips; ++k) {
                int n = start + k;
                const TPageView& v = views[n - 1];
                double w = v.WidthPt(), y = MmToPt(a.yMm);
                if (!(a.yMm >= 0 && y <= v.HeightPt()))
                    throw EPdfError(K::OffPage, "the seal's centre " + Mm(a.yMm) + " mm from the top is off page " +
                                                    std::to_string(n) + ", which is " + Mm(PtToMm(v.HeightPt())) +
                                                    " mm high");
                // Strip k spans the seal's [k, k+1) stripW; its right end meets
                // the page's right edge.
                double centreX = w - (k + 1) * stripW + sealW / 2;
                TDraw d{PlaceSeal(seal.bbox, centreX, y, 0)};
                d.clip = true;
                d.cx0 = w - stripW, d.cx1 = w;
                d.cy0 = y - sealH / 2, d.cy1 = y + sealH / 2;
                draws[n].push_back(d);
            }
            start += strips;
        }
    }

    std::set<int> stamped;
    for (const auto& [n, list] : draws) stamped.insert(n);
    TSealResources resources(pages, stamped, seal.form);
    std::map<int, QPDFObjectHandle> openers;
    for (auto& [n, list] : draws)
        DrawOnPage(*pdf, pages[n - 1], views[n - 1], resources.For(*pdf, n), openers, list, name, n);
    // Blend modes and soft masks came with PDF 1.4.
    return WritePdf(*pdf, name, "1.4");
}

void StampFileToFile(const std::string& inName, const std::string& outName, bool inPlace,
                     const std::function<std::vector<std::uint8_t>(const std::vector<std::uint8_t>&)>& stamp,
                     std::vector<std::string>* warnings) {
    namespace fs = std::filesystem;
    std::error_code ec;
    bool same = fs::exists(outName, ec) && fs::equivalent(inName, outName, ec);
    if (same && !inPlace)
        throw EPdfError(K::SameFile, "the output " + outName + " is the input; give --in-place to replace it");
    std::vector<std::uint8_t> out = stamp(ReadPdfFile(inName));
    // Replace the target itself, not a link to it.
    std::string target = same ? fs::canonical(inName).string() : outName;
    // The new file takes the old one's name only; its other hard links
    // keep what it was.
    struct stat st;
    if (warnings && same && ::stat(target.c_str(), &st) == 0 && st.st_nlink > 1)
        warnings->push_back(inName + " has " + std::to_string(st.st_nlink - 1) + " other hard link" +
                            (st.st_nlink > 2 ? "s" : "") +
                            "; replacing it in place leaves them with the document as it was, unstamped");
    WriteFileAtomically(target, out.data(), static_cast<std::int64_t>(out.size()));
}

void StampPdfFile(const std::string& inName, const std::string& outName, const std::vector<std::uint8_t>& sealPdf,
                  const TStampJob& job, bool inPlace, std::vector<std::string>* warnings) {
    StampFileToFile(
        inName, outName, inPlace,
        [&](const std::vector<std::uint8_t>& pdf) { return StampPdf(pdf, inName, sealPdf, job, warnings); },
        warnings);
}
