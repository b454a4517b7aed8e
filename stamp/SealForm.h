// The seal as a form XObject in a target document and where it is drawn:
// the one code path that both `stamp` (page content) and signing (the
// widget's appearance) go through, so the two show the same seal.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <qpdf/QPDF.hh>

#include "pdf/PageGeometry.h"
#include "stamp/PdfStamp.h"

// The seal's first page as a form XObject in the target document.
struct TSealForm {
    QPDFObjectHandle form;
    TPdfBox bbox;  // in the form's own space, points
};

// Imports the seal PDF's first page; raises EPdfError (BadSeal). With
// multiply, the form draws its ink multiplying over what is under it.
TSealForm ImportSeal(QPDF& target, const std::vector<std::uint8_t>& sealPdf, bool multiply = false);

// One drawing of the seal on a page, optionally clipped to a rectangle in
// displayed points.
struct TDraw {
    TAffine place;  // form space to displayed points
    bool clip = false;
    double cx0 = 0, cy0 = 0, cx1 = 0, cy1 = 0;
};

// 1-based page from a signed one; 0 when it names no page.
int ResolvePage(int page, int count);

// The drawing for one placement, after checking its page and that its
// centre lies on the page. views are every page's; page gets the 1-based
// page. Raises EPdfError (NoSuchPage, OffPage) naming the document.
TDraw PlaceOnPage(const TStampPlacement& p, const std::vector<TPageView>& views, const TSealForm& seal,
                  const std::string& name, int& page);

// Content operators drawing the seal form (resource formName) through the
// multiply graphics state (gsName; none when empty) at each draw, in the user space of a
// page shown as view; each draw is wrapped in q/Q.
std::string SealDrawing(const TPageView& view, const std::vector<TDraw>& draws, const std::string& formName,
                        const std::string& gsName);

// The graphics state the seal is drawn with: ink multiplies over the page
// as a stamp's ink does over paper.
QPDFObjectHandle MultiplyState(QPDF& pdf);
