#include "pdf/PdfDocument.h"

#include <algorithm>
#include <cmath>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <qpdf/Buffer.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFWriter.hh>

namespace {

using K = TErrorKind;

// A reader looks for the header within the first kilobyte; so do we, so
// that a picture or a text file gets its own message rather than qpdf's.
bool HasPdfHeader(const std::vector<std::uint8_t>& bytes) {
    static const char tag[] = "%PDF-";
    std::size_t n = std::min<std::size_t>(bytes.size(), 1024);
    auto end = bytes.begin() + static_cast<std::ptrdiff_t>(n);
    return std::search(bytes.begin(), end, tag, tag + 5) != end;
}

std::string FirstWarning(QPDF& pdf) {
    auto w = pdf.getWarnings();
    return w.empty() ? std::string() : w.front().getMessageDetail();
}

[[noreturn]] void Damaged(const std::string& name, const std::string& detail) {
    throw EPdfError(K::DamagedFile, name + " is damaged" + (detail.empty() ? "" : ": " + detail));
}

double Number(QPDFObjectHandle h, double fallback) {
    double v;
    return h.getValueAsNumber(v) && std::isfinite(v) ? v : fallback;
}

bool ReadBox(QPDFObjectHandle h, TPdfBox& box) {
    if (!h.isArray() || h.getArrayNItems() != 4) return false;
    double v[4];
    for (int i = 0; i < 4; ++i)
        if (!h.getArrayItem(i).getValueAsNumber(v[i]) || !std::isfinite(v[i])) return false;
    // Any two opposite corners make a box.
    box = {std::min(v[0], v[2]), std::min(v[1], v[3]), std::max(v[0], v[2]), std::max(v[1], v[3])};
    return box.urx > box.llx && box.ury > box.lly;
}

}  // namespace

std::vector<std::uint8_t> ReadPdfFile(const std::string& name) {
    // Non-blocking, so that a FIFO fails the regular-file check rather
    // than waiting for a writer.
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) throw EFOpenError(PlatformMsg::OpenFile(name), PlatformMsg::SystemReason(errno));
    struct TCloser {
        int fd;
        ~TCloser() { ::close(fd); }
    } closer{fd};
    struct stat st;
    if (::fstat(fd, &st) != 0) throw EFOpenError(PlatformMsg::OpenFile(name), PlatformMsg::SystemReason(errno));
    if (!S_ISREG(st.st_mode)) throw EPdfError(K::NotPdf, name + " is not a PDF file (not a regular file)");
    auto readSome = [&](std::vector<std::uint8_t>& into, std::size_t want) {
        std::size_t got = into.size();
        into.resize(got + want);
        while (want) {
            const ssize_t n = ::read(fd, into.data() + got, want);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) throw EReadError(PlatformMsg::ReadError, PlatformMsg::SystemReason(errno));
            if (n == 0) break;
            got += static_cast<std::size_t>(n), want -= static_cast<std::size_t>(n);
        }
        into.resize(got);
        return want == 0;
    };
    // The header first: a large file that is no PDF is refused before a
    // byte more of it is read.
    std::vector<std::uint8_t> bytes;
    bytes.reserve(static_cast<std::size_t>(std::max<off_t>(st.st_size, 1024)));
    if (readSome(bytes, 1024) && !HasPdfHeader(bytes)) throw EPdfError(K::NotPdf, name + " is not a PDF file");
    if (bytes.size() == 1024) {
        // The rest: the size fstat gave, then whatever the file grew by.
        bool more = st.st_size <= 1024 || readSome(bytes, static_cast<std::size_t>(st.st_size) - 1024);
        std::vector<std::uint8_t> tail;
        while (more) {
            tail.clear();
            more = readSome(tail, 1 << 16);
            bytes.insert(bytes.end(), tail.begin(), tail.end());
        }
    }
    if (!HasPdfHeader(bytes)) throw EPdfError(K::NotPdf, name + " is not a PDF file");
    return bytes;
}

std::shared_ptr<QPDF> OpenPdf(const std::vector<std::uint8_t>& bytes, const std::string& name, const TPdfOpen& how) {
    if (!HasPdfHeader(bytes)) throw EPdfError(K::NotPdf, name + " is not a PDF file");
    auto pdf = std::make_shared<QPDF>();
    pdf->setSuppressWarnings(true);
    // A file qpdf would have to reconstruct is one we would silently rewrite
    // from a guess: refuse it instead.
    pdf->setAttemptRecovery(false);
    try {
        pdf->processMemoryFile(name.c_str(), reinterpret_cast<const char*>(bytes.data()), bytes.size(),
                               how.password.empty() ? nullptr : how.password.c_str());
    } catch (const QPDFExc& e) {
        if (e.getErrorCode() == qpdf_e_password && !how.keepProtection)
            throw EPdfError(K::Encrypted, name + " is encrypted with a password; remove it first");
        if (e.getErrorCode() == qpdf_e_password && how.password.empty())
            throw EPdfError(K::Encrypted, name + " needs a password to open; give it in a file with --password-file FILE");
        if (e.getErrorCode() == qpdf_e_password)
            throw EPdfError(K::Encrypted, "the password given does not open " + name);
        Damaged(name, e.getMessageDetail());
    } catch (const std::exception& e) {
        Damaged(name, e.what());
    }
    if (pdf->isEncrypted() && !how.keepProtection)
        throw EPdfError(K::Encrypted,
                        name + " is encrypted; stamping would drop its protection, so remove it first "
                               "(for example qpdf --decrypt)");
    try {
        auto& pages = pdf->getAllPages();
        if (pages.empty()) throw EPdfError(K::DamagedFile, name + " has no pages");
        for (std::size_t i = 0; i < pages.size(); ++i) {
            QPDFPageObjectHelper page(pages[i]);
            PageViewOf(page, name, static_cast<int>(i) + 1);
        }
    } catch (const EPdfError&) {
        throw;
    } catch (const std::exception& e) {
        Damaged(name, e.what());
    }
    // A page listed twice in the page tree is one qpdf has already made
    // a copy of, as readers show it: two pages. Anything else it warned of
    // it would have had to guess.
    for (const QPDFExc& w : pdf->getWarnings())
        if (w.getMessageDetail().find("appears more than once in the pages tree") == std::string::npos)
            Damaged(name, w.getMessageDetail());
    return pdf;
}

TPageView PageViewOf(QPDFPageObjectHelper& page, const std::string& name, int number) {
    TPageView view;
    TPdfBox media;
    if (!ReadBox(page.getAttribute("/MediaBox", false), media))
        Damaged(name, "page " + std::to_string(number) + " has no usable /MediaBox");
    view.box = media;
    TPdfBox crop;
    if (ReadBox(page.getAttribute("/CropBox", false), crop)) {
        // Readers show the crop box as far as it lies within the media box.
        crop = {std::max(crop.llx, media.llx), std::max(crop.lly, media.lly), std::min(crop.urx, media.urx),
                std::min(crop.ury, media.ury)};
        if (crop.urx > crop.llx && crop.ury > crop.lly) view.box = crop;
    }
    double rotate = Number(page.getAttribute("/Rotate", false), 0);
    // Readers round an odd /Rotate down to a quarter turn.
    view.rotate = static_cast<int>(std::lround(rotate)) / 90 * 90;
    view.userUnit = Number(page.getObjectHandle().getKey("/UserUnit"), 1);
    if (view.userUnit <= 0) view.userUnit = 1;
    return view;
}

std::vector<std::uint8_t> WritePdf(QPDF& pdf, const std::string& name, const std::string& minVersion) {
    try {
        QPDFWriter w(pdf);
        w.setOutputMemory();
        // Streams go out as they came in, compressed or not, and object
        // streams stay object streams. (qpdf renumbers objects on writing;
        // it has no way to keep the numbers.)
        w.setCompressStreams(false);
        w.setDecodeLevel(qpdf_dl_none);
        w.setObjectStreamMode(qpdf_o_preserve);
        if (!minVersion.empty()) w.setMinimumPDFVersion(minVersion);
        std::vector<std::uint8_t> bytes = WriteToBytes(w);
        if (pdf.anyWarnings()) Damaged(name, FirstWarning(pdf));
        return bytes;
    } catch (const EPdfError&) {
        throw;
    } catch (const std::exception& e) {
        Damaged(name, e.what());
    }
}

std::vector<std::uint8_t> WriteToBytes(QPDFWriter& w) {
    w.write();
    auto buf = w.getBufferSharedPointer();
    const auto* p = buf->getBuffer();
    return std::vector<std::uint8_t>(p, p + buf->getSize());
}
