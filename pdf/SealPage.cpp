#include "pdf/SealPage.h"

#include <cstdio>
#include <map>
#include <optional>
#include <string>

#include <qpdf/Pl_Buffer.hh>
#include <qpdf/Pl_Flate.hh>
#include <qpdf/QPDFWriter.hh>

#include "pdf/PdfDocument.h"

namespace {

std::shared_ptr<Buffer> Deflated(const std::uint8_t* data, std::size_t size) {
    Pl_Buffer out("mask");
    Pl_Flate flate("mask deflate", &out, Pl_Flate::a_deflate);
    flate.write(data, size);
    flate.finish();
    return out.getBufferSharedPointer();
}

QPDFObjectHandle Box(double llx, double lly, double urx, double ury) {
    return QPDFObjectHandle::newArray(std::vector<QPDFObjectHandle>{
        QPDFObjectHandle::newReal(llx, 4), QPDFObjectHandle::newReal(lly, 4), QPDFObjectHandle::newReal(urx, 4),
        QPDFObjectHandle::newReal(ury, 4)});
}

std::string Text(Pl_Buffer& b) {
    auto buf = b.getBufferSharedPointer();
    return std::string(reinterpret_cast<const char*>(buf->getBuffer()), buf->getSize());
}

// Qt names its colour spaces in the page's resources, the device ones too
// (/CSp /DeviceRGB), and sets them by that name. Programs that embed a PDF
// page as a picture may carry over only the resources that are objects of
// their own, and the named device space is then lost: poppler reports a
// bad colour space and the ink turns black. The device spaces are written
// by their own names instead, which need no resource.
class TDeviceSpaceNames : public QPDFObjectHandle::TokenFilter {
public:
    explicit TDeviceSpaceNames(std::map<std::string, std::string> names) : names_(std::move(names)) {}
    void handleToken(const QPDFTokenizer::Token& token) override {
        using T = QPDFTokenizer;
        if (pending_) {
            if (token.getType() == T::tt_space) {
                spaces_.push_back(token);
                return;
            }
            const bool setsSpace =
                token.getType() == T::tt_word && (token.getValue() == "cs" || token.getValue() == "CS");
            writeToken(setsSpace ? T::Token(T::tt_name, names_.at(pending_->getValue())) : *pending_);
            for (const auto& t : spaces_) writeToken(t);
            pending_.reset();
            spaces_.clear();
        }
        if (token.getType() == T::tt_name && names_.count(token.getValue())) {
            pending_ = token;
            return;
        }
        writeToken(token);
    }
    void handleEOF() override {
        if (pending_) writeToken(*pending_);
        for (const auto& t : spaces_) writeToken(t);
    }

private:
    std::map<std::string, std::string> names_;
    std::optional<QPDFTokenizer::Token> pending_;
    std::vector<QPDFTokenizer::Token> spaces_;
};

// Names in a /ColorSpace dictionary that stand for a device space, taken
// out of it.
std::map<std::string, std::string> TakeDeviceSpaceNames(QPDFObjectHandle resources) {
    std::map<std::string, std::string> names;
    QPDFObjectHandle spaces = resources.isDictionary() ? resources.getKey("/ColorSpace") : QPDFObjectHandle();
    if (!spaces.isDictionary()) return names;
    for (const auto& key : spaces.getKeys()) {
        QPDFObjectHandle v = spaces.getKey(key);
        if (v.isName() && (v.getName() == "/DeviceRGB" || v.getName() == "/DeviceGray" || v.getName() == "/DeviceCMYK")) {
            names[key] = v.getName();
            spaces.removeKey(key);
        }
    }
    return names;
}

void UseDeviceSpaceNames(QPDF& q, QPDFPageObjectHelper& page) {
    auto names = TakeDeviceSpaceNames(page.getAttribute("/Resources", false));
    if (names.empty()) return;
    TDeviceSpaceNames filter(names);
    Pl_Buffer out("seal content");
    page.filterContents(&filter, &out);
    page.getObjectHandle().replaceKey("/Contents", q.newStream(Text(out)));
    // Form XObjects drawn from the page, with the same resources or their own.
    QPDFObjectHandle xobjects = page.getAttribute("/Resources", false).getKey("/XObject");
    if (!xobjects.isDictionary()) return;
    for (const auto& key : xobjects.getKeys()) {
        QPDFObjectHandle x = xobjects.getKey(key);
        if (!x.isStream() || !x.getDict().getKey("/Subtype").isNameAndEquals("/Form")) continue;
        auto own = TakeDeviceSpaceNames(x.getDict().getKey("/Resources"));
        own.insert(names.begin(), names.end());
        TDeviceSpaceNames formFilter(own);
        Pl_Buffer formOut("seal form");
        x.filterAsContents(&formFilter, &formOut);
        x.replaceStreamData(Text(formOut), QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
    }
}

}  // namespace

std::vector<std::uint8_t> FinishSealPage(const std::vector<std::uint8_t>& pdf, double widthPt, double heightPt,
                                         const TGreyMask* mask) {
    std::shared_ptr<QPDF> q;
    try {
        q = OpenPdf(pdf, "the seal");
    } catch (const EPdfError& e) {
        throw EPdfError(TErrorKind::BadSeal, e.Message());
    }
    QPDFPageObjectHelper page(q->getAllPages().front());
    UseDeviceSpaceNames(*q, page);
    TPageView view = PageViewOf(page, "the seal", 1);
    const double llx = view.box.llx, top = view.box.ury, lly = top - heightPt, urx = llx + widthPt;
    QPDFObjectHandle dict = page.getObjectHandle();
    dict.replaceKey("/MediaBox", Box(llx, lly, urx, top));
    dict.removeKey("/CropBox");

    if (mask && mask->Width > 0 && mask->Height > 0) {
        QPDFObjectHandle image = q->newStream();
        image.replaceDict(QPDFObjectHandle::parse("<< /Type /XObject /Subtype /Image /ColorSpace /DeviceGray "
                                                  "/BitsPerComponent 8 /Interpolate true >>"));
        image.replaceStreamData(Deflated(mask->Pixels.data(), mask->Pixels.size()),
                                QPDFObjectHandle::newName("/FlateDecode"), QPDFObjectHandle::newNull());
        image.getDict().replaceKey("/Width", QPDFObjectHandle::newInteger(mask->Width));
        image.getDict().replaceKey("/Height", QPDFObjectHandle::newInteger(mask->Height));

        // The mask is the luminosity of a group that draws the grey picture
        // over the whole box.
        char cm[160];
        std::snprintf(cm, sizeof cm, "q %.4f 0 0 %.4f %.4f %.4f cm /Mask Do Q\n", widthPt, heightPt, llx, lly);
        QPDFObjectHandle group = q->newStream(std::string(cm));
        QPDFObjectHandle groupDict = group.getDict();
        groupDict.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
        groupDict.replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
        groupDict.replaceKey("/BBox", Box(llx, lly, urx, top));
        groupDict.replaceKey("/Group", QPDFObjectHandle::parse("<< /S /Transparency /CS /DeviceGray >>"));
        QPDFObjectHandle xobjects = QPDFObjectHandle::newDictionary();
        xobjects.replaceKey("/Mask", image);
        QPDFObjectHandle groupRes = QPDFObjectHandle::newDictionary();
        groupRes.replaceKey("/XObject", xobjects);
        groupDict.replaceKey("/Resources", groupRes);

        QPDFObjectHandle softMask = QPDFObjectHandle::parse("<< /Type /Mask /S /Luminosity >>");
        softMask.replaceKey("/G", group);
        QPDFObjectHandle gs = QPDFObjectHandle::parse("<< /Type /ExtGState >>");
        gs.replaceKey("/SMask", softMask);

        // Qt's own graphics states say /SMask /None; drawn as one
        // transparency group, the whole drawing takes the mask at once.
        QPDFObjectHandle drawing = page.getFormXObjectForPage(false);
        // Its content is read from the page lazily; take it now, before
        // the page's content is replaced.
        drawing.replaceStreamData(drawing.getStreamData(qpdf_dl_generalized), QPDFObjectHandle::newNull(),
                                  QPDFObjectHandle::newNull());
        drawing.getDict().replaceKey("/Group", QPDFObjectHandle::parse("<< /S /Transparency >>"));
        QPDFObjectHandle res = QPDFObjectHandle::parse("<< /ExtGState << >> /XObject << >> >>");
        res.getKey("/ExtGState").replaceKey("/Aged", q->makeIndirectObject(gs));
        res.getKey("/XObject").replaceKey("/Seal", drawing);
        dict.replaceKey("/Resources", res);
        dict.replaceKey("/Contents", q->newStream(std::string("q /Aged gs /Seal Do Q\n")));
    }

    QPDFWriter w(*q);
    w.setOutputMemory();
    w.setCompressStreams(true);
    w.setObjectStreamMode(qpdf_o_generate);
    return WriteToBytes(w);
}
