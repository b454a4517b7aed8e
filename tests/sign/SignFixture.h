// Signing tests run sigilcraft-cli as a user would, over signers made fresh
// for each test program with the openssl command line
// (data/sign/make-pki.sh), and judge the results with independent tools:
// pdfsig over a temporary NSS database that trusts the test CA, the openssl
// command line, qpdf --check and pdftoppm.
#pragma once
#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "CliRunner.h"
#include "stamp/PdfTestUtil.h"

class SignTest : public CliTest {
protected:
    // Under ctest the signers are made once for the run (the SignPki
    // fixture, in SIGIL_SIGN_PKI); a test program run alone makes its own.
    static void SetUpTestSuite() {
        if (std::filesystem::exists(std::string(SIGIL_SIGN_PKI) + "/nss/cert9.db")) {
            pki_ = SIGIL_SIGN_PKI;
            ownPki_ = false;
            return;
        }
        pki_ = (std::filesystem::temp_directory_path() / ("sigil_sign_pki_" + std::to_string(::getpid()))).string();
        ownPki_ = true;
        std::filesystem::remove_all(pki_);
        std::filesystem::create_directories(pki_);
        std::string log;
        if (RunTool("sh '" + TestDataDir() + "/sign/make-pki.sh' '" + pki_ + "'", &log) != 0)
            pkiError_ = "make-pki.sh failed:\n" + log;
    }
    static void TearDownTestSuite() {
        if (ownPki_) std::filesystem::remove_all(pki_);
    }

    void SetUp() override {
        CliTest::SetUp();
        if (IsSkipped()) return;
        ASSERT_TRUE(pkiError_.empty()) << pkiError_;
    }
    void TearDown() override {
        StopTsa();
        CliTest::TearDown();
    }

    static std::string Pki(const std::string& name) { return pki_ + "/" + name; }
    std::string Q(const std::string& path) const { return "'" + path + "'"; }

    // The signer options for a .p12 of the test PKI, password from a file.
    static std::string P12(const std::string& who) {
        return "--p12 '" + Pki(who + ".p12") + "' --pass-file '" + Pki("pass.txt") + "'";
    }

    // sign IN --preset contract --at X,Y [extra] -o OUT; the exit status.
    int Sign(const std::string& in, const std::string& out, const std::string& signer, const std::string& extra = "") {
        return Run("sign " + Q(in) + " --preset contract " + signer + " " + extra + " -o " + Q(out));
    }

    // pdfsig's report, with the test CA trusted.
    std::string PdfSig(const std::string& file) {
        std::string out;
        RunTool("pdfsig -nssdir 'sql:" + pki_ + "/nss' " + Q(file), &out);
        return out;
    }
    // Lines of pdfsig's report for signature n (1-based).
    std::string PdfSigOf(const std::string& report, int n) {
        const std::string head = "Signature #" + std::to_string(n) + ":";
        std::size_t at = report.find(head);
        if (at == std::string::npos) return {};
        std::size_t end = report.find("Signature #", at + head.size());
        return report.substr(at, end == std::string::npos ? std::string::npos : end - at);
    }

    int Verify(const std::string& file, const std::string& extra = "") {
        return Run("verify " + Q(file) + " --trust " + Q(Pki("ca.crt")) + " " + extra);
    }

    // The loopback time-stamp authority; its base URL.
    std::string StartTsa() {
        const std::string portFile = Path("tsa.port");
        pid_t pid = ::fork();
        if (pid == 0) {
            ::execlp("python3", "python3", (TestDataDir() + "/sign/tsa-server.py").c_str(), pki_.c_str(),
                     portFile.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        tsaPid_ = pid;
        for (int i = 0; i < 300 && !std::filesystem::exists(portFile); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (!std::filesystem::exists(portFile)) {
            ADD_FAILURE() << "the test TSA did not start";
            return "http://127.0.0.1:1";
        }
        return "http://127.0.0.1:" + ReadText(portFile);
    }
    void StopTsa() {
        if (tsaPid_ > 0) {
            ::kill(tsaPid_, SIGTERM);
            ::waitpid(tsaPid_, nullptr, 0);
            tsaPid_ = -1;
        }
    }

    static inline std::string pki_, pkiError_;
    static inline bool ownPki_ = false;
    pid_t tsaPid_ = -1;
};

// The byte ranges of the signatures, in file order, as pdfsig's
// "Signed Ranges: [0 - a], [b - c]" lines give them.
struct TRanges {
    long long a = 0, b = 0, c = 0;  // [0, a) and [b, c)
};
inline std::vector<TRanges> SignedRanges(const std::string& pdfsigReport) {
    std::vector<TRanges> out;
    const std::string key = "Signed Ranges: [0 - ";
    for (std::size_t at = 0; (at = pdfsigReport.find(key, at)) != std::string::npos; at += key.size()) {
        TRanges r;
        if (std::sscanf(pdfsigReport.c_str() + at + key.size(), "%lld], [%lld - %lld]", &r.a, &r.b, &r.c) == 3)
            out.push_back(r);
    }
    return out;
}

// The documents signed: an xref table (Qt's writer), an xref stream (qpdf
// with object streams), and a document with a form field already.
inline Bytes XrefTablePdf() { return MakeTextPdf(3); }
inline Bytes XrefStreamPdf() {
    return EditPdf(MakeTextPdf(3), [](QPDF&) {}, [](QPDFWriter& w) { w.setObjectStreamMode(qpdf_o_generate); });
}
inline Bytes FormPdf() {
    return EditPdf(MakeTextPdf(3), [](QPDF& q) {
        QPDFObjectHandle page = q.getAllPages().front();
        QPDFObjectHandle field = q.makeIndirectObject(QPDFObjectHandle::parse(
            "<< /Type /Annot /Subtype /Widget /FT /Tx /T (Buyer) /V (Acme) /Rect [50 700 250 720] /F 4 "
            "/DA (/Helv 10 Tf 0 g) >>"));
        field.replaceKey("/P", page);
        page.replaceKey("/Annots", QPDFObjectHandle::newArray(std::vector<QPDFObjectHandle>{field}));
        QPDFObjectHandle form = q.makeIndirectObject(QPDFObjectHandle::parse(
            "<< /DR << /Font << /Helv << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >> /DA (/Helv 0 Tf 0 g) >>"));
        form.replaceKey("/Fields", QPDFObjectHandle::newArray(std::vector<QPDFObjectHandle>{field}));
        q.getRoot().replaceKey("/AcroForm", form);
    });
}

// Is the file's last cross-reference section a stream?
inline bool EndsWithXrefStream(const Bytes& b) {
    std::string s(b.end() - std::min<std::size_t>(b.size(), 64), b.end());
    std::size_t at = s.rfind("startxref");
    long long off = std::atoll(s.c_str() + at + 9);
    return std::string(b.begin() + off, b.begin() + off + 4) != "xref";
}
