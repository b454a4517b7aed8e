#include "pdf/SealPage.h"

#include <cstdio>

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

}  // namespace

std::vector<std::uint8_t> FinishSealPage(const std::vector<std::uint8_t>& pdf, double widthPt, double heightPt,
                                         const TGreyMask* mask) {
    std::shared_ptr<QPDF> q;
    try {
        q = OpenPdf(pdf, "the seal");
    } catch (const EPdfError& e) {
        throw EPdfError(EPdfError::TKind::BadSeal, e.Message());
    }
    QPDFPageObjectHelper page(q->getAllPages().front());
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
    w.write();
    auto buf = w.getBufferSharedPointer();
    return std::vector<std::uint8_t>(buf->getBuffer(), buf->getBuffer() + buf->getSize());
}
