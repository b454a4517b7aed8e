// Small PDFs made on the spot, and the outside tools that read them back
// (qpdf --check, pdftotext, pdftoppm) as a reader of the stamped file would.
#pragma once
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

using Bytes = std::vector<std::uint8_t>;

inline Bytes ToBytes(const QByteArray& a) { return Bytes(a.begin(), a.end()); }

// A document of `pages` pages of widthMm x heightMm, each with a line of
// text "Contract page K of N" and a signature rule, in black.
inline Bytes MakeTextPdf(int pages, double widthMm = 210, double heightMm = 297) {
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    QPdfWriter w(&buf);
    w.setPageSize(QPageSize(QSizeF(widthMm, heightMm), QPageSize::Millimeter));
    w.setPageMargins(QMarginsF(0, 0, 0, 0));
    w.setResolution(72);
    QPainter p(&w);
    for (int i = 1; i <= pages; ++i) {
        if (i > 1) w.newPage();
        QFont f("DejaVu Sans");
        f.setPixelSize(14);
        p.setFont(f);
        p.setPen(Qt::black);
        p.drawText(QPointF(40, 60), QString("Contract page %1 of %2").arg(i).arg(pages));
        p.drawLine(QPointF(40, 200), QPointF(250, 200));
    }
    p.end();
    return ToBytes(out);
}

// The seal stand-in: a red ring filling a sizeMm square page, with a filled
// red block at its top so that a turn shows.
inline Bytes MakeSealPdf(double sizeMm = 40) {
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    QPdfWriter w(&buf);
    w.setPageSize(QPageSize(QSizeF(sizeMm, sizeMm), QPageSize::Millimeter));
    w.setPageMargins(QMarginsF(0, 0, 0, 0));
    w.setResolution(720);  // 10 units a point
    QPainter p(&w);
    const double s = sizeMm * 720 / 25.4;
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(220, 0, 0), s * 0.06));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(s * 0.05, s * 0.05, s * 0.9, s * 0.9));
    p.fillRect(QRectF(s * 0.4, s * 0.12, s * 0.2, s * 0.2), QColor(220, 0, 0));
    p.end();
    return ToBytes(out);
}

// Edits a PDF through qpdf and writes it back.
inline Bytes EditPdf(const Bytes& in, const std::function<void(QPDF&)>& edit,
                     const std::function<void(QPDFWriter&)>& writer = {}) {
    QPDF q;
    q.processMemoryFile("fixture", reinterpret_cast<const char*>(in.data()), in.size());
    edit(q);
    QPDFWriter w(q);
    w.setOutputMemory();
    if (writer) writer(w);
    w.write();
    auto b = w.getBufferSharedPointer();
    return Bytes(b->getBuffer(), b->getBuffer() + b->getSize());
}

class TempDir {
public:
    TempDir() {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "_" + info->name();
        for (char& c : name)
            if (c == '/') c = '_';
        dir_ = std::filesystem::temp_directory_path() / ("sigil_stamp_" + name + "_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
    }
    ~TempDir() { std::filesystem::remove_all(dir_); }
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    const std::filesystem::path& Dir() const { return dir_; }

private:
    std::filesystem::path dir_;
};

inline void WriteBytes(const std::string& path, const Bytes& b) {
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

inline Bytes ReadBytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), {});
}

// Runs a shell command; its exit status, stdout in `out`.
inline int RunTool(const std::string& cmd, std::string* out = nullptr) {
    std::string full = cmd + " 2>&1";
    FILE* p = ::popen(full.c_str(), "r");
    if (!p) return -1;
    std::string text;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) text.append(buf, n);
    int status = ::pclose(p);
    if (out) *out = text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline std::string PageText(const std::string& pdf, int page) {
    std::string out;
    RunTool("pdftotext -f " + std::to_string(page) + " -l " + std::to_string(page) + " '" + pdf + "' -", &out);
    return out;
}

// One page rasterised by poppler at dpi.
inline QImage RenderPage(const std::string& pdf, int page, int dpi) {
    std::string base = pdf + ".p" + std::to_string(page);
    std::string cmd = "pdftoppm -cropbox -png -singlefile -r " + std::to_string(dpi) + " -f " + std::to_string(page) + " -l " +
                      std::to_string(page) + " '" + pdf + "' '" + base + "'";
    std::string log;
    if (RunTool(cmd, &log) != 0) {
        ADD_FAILURE() << cmd << "\n" << log;
        return {};
    }
    QImage img(QString::fromStdString(base + ".png"));
    std::filesystem::remove(base + ".png");
    return img.convertToFormat(QImage::Format_RGB32);
}

// Seal ink: clearly red, as the stand-in's ink over white or under text.
inline bool IsInk(QRgb c) { return qRed(c) > 150 && qGreen(c) < 110 && qBlue(c) < 110; }

struct InkStats {
    long count = 0;
    double cx = 0, cy = 0;  // centroid, pixels
    int x0 = 0, y0 = 0, x1 = -1, y1 = -1;  // bounding box, inclusive
};

inline InkStats Ink(const QImage& img) {
    InkStats s;
    s.x0 = img.width(), s.y0 = img.height();
    for (int y = 0; y < img.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x)
            if (IsInk(row[x])) {
                ++s.count, s.cx += x, s.cy += y;
                s.x0 = std::min(s.x0, x), s.y0 = std::min(s.y0, y);
                s.x1 = std::max(s.x1, x), s.y1 = std::max(s.y1, y);
            }
    }
    if (s.count) s.cx /= s.count, s.cy /= s.count;
    return s;
}

inline double PxToMm(double px, int dpi) { return px * 25.4 / dpi; }

// Page 1 of src drawn as a form XObject on a page of a new document, the
// way some programs embed a PDF picture (LibreOffice's export among them):
// the content and box travel, and of the resources only the entries that
// are references to objects; names given directly in a resource
// dictionary are left behind.
inline Bytes PlaceAsFormKeepingReferencesOnly(const Bytes& src, double marginPt = 20) {
    QPDF in;
    in.processMemoryFile("placed", reinterpret_cast<const char*>(src.data()), src.size());
    QPDFPageObjectHelper page(in.getAllPages().front());
    QPDF out;
    out.emptyPDF();
    auto box = page.getAttribute("/MediaBox", false).getArrayAsRectangle();
    auto content = page.getObjectHandle().getKey("/Contents");
    std::string data;
    auto append = [&](QPDFObjectHandle s) {
        auto b = s.getStreamData(qpdf_dl_all);
        data.append(reinterpret_cast<const char*>(b->getBuffer()), b->getSize());
        data += "\n";
    };
    if (content.isArray())
        for (auto& s : content.getArrayAsVector()) append(s);
    else
        append(content);
    QPDFObjectHandle form = out.newStream(data);
    form.getDict().replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
    form.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
    form.getDict().replaceKey("/BBox", QPDFObjectHandle::newFromRectangle(box));
    QPDFObjectHandle res = QPDFObjectHandle::newDictionary();
    QPDFObjectHandle srcRes = page.getAttribute("/Resources", false);
    for (auto& category : srcRes.getKeys()) {
        QPDFObjectHandle from = srcRes.getKey(category), to = QPDFObjectHandle::newDictionary();
        if (!from.isDictionary()) continue;
        for (auto& key : from.getKeys())
            if (from.getKey(key).isIndirect()) to.replaceKey(key, out.copyForeignObject(from.getKey(key)));
        res.replaceKey(category, to);
    }
    form.getDict().replaceKey("/Resources", res);
    const double w = box.urx - box.llx + 2 * marginPt, h = box.ury - box.lly + 2 * marginPt;
    char cm[200];
    std::snprintf(cm, sizeof cm, "q 1 0 0 1 %.4f %.4f cm /Placed Do Q\n", marginPt - box.llx, marginPt - box.lly);
    QPDFObjectHandle newPage = out.makeIndirectObject(QPDFObjectHandle::parse(
        "<< /Type /Page /MediaBox [0 0 " + std::to_string(w) + " " + std::to_string(h) + "] >>"));
    newPage.replaceKey("/Contents", out.newStream(std::string(cm)));
    QPDFObjectHandle pageRes = QPDFObjectHandle::parse("<< /XObject << >> >>");
    pageRes.getKey("/XObject").replaceKey("/Placed", form);
    newPage.replaceKey("/Resources", pageRes);
    QPDFPageDocumentHelper(out).addPage(QPDFPageObjectHelper(newPage), false);
    QPDFWriter wr(out);
    wr.setOutputMemory();
    wr.write();
    auto b = wr.getBufferSharedPointer();
    return Bytes(b->getBuffer(), b->getBuffer() + b->getSize());
}
