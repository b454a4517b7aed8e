// The studio's export and sigilcraft-cli make, given one design and one
// format, write the same file: both run the same make job over a prepared
// seal. PDFs differ in their creation date and ID alone.
#include <QFile>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "StudioFixture.h"
#include "TestData.h"
#include "seal/model/DesignJson.h"
#include "seal/render/SealFormats.h"
#include "ui/studio/StudioEngine.h"

namespace {

std::string Bytes(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll().toStdString();
}

// Every object of the file but its document information (which holds the
// time it was made) and the object streams that pack it, streams with
// their data as stored.
std::string PdfObjects(const std::string& bytes) {
    QPDF pdf;
    pdf.processMemoryFile("seal", bytes.data(), bytes.size());
    const QPDFObjGen info = pdf.getTrailer().getKey("/Info").getObjGen();
    std::string all;
    for (QPDFObjectHandle& o : pdf.getAllObjects()) {
        if (o.getObjGen() == info) continue;
        if (o.isStream() && (o.getDict().getKey("/Type").isNameAndEquals("/ObjStm") ||
                             o.getDict().getKey("/Type").isNameAndEquals("/XRef")))
            continue;
        all += o.getObjGen().unparse(' ') + ": " + o.unparse() + "\n";
        if (o.isStream()) {
            const auto data = o.getRawStreamData();
            all.append(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
            all += "\n";
        }
    }
    return all;
}

class StudioAndCliAgree : public StudioTest, public ::testing::WithParamInterface<TSealFormat> {};

TEST_P(StudioAndCliAgree, OnTheFileForOneDesign) {
    const TSealFormatInfo& format = SealFormatInfo(GetParam());
    // Worn, with a name and an emblem: every part of the drawing is in it.
    TSealDesign design = StudioPreset("contract");
    SetDesignField(design, "title.text", "星河测试有限公司");
    SetDesignField(design, "aged.strength", "40");
    SetDesignField(design, "emblem.builtin", "7");
    w->NewDesign(design);
    const QString designFile = File("seal.sigil.json");
    WriteDesignFile(w->Design(), designFile);

    const QString suffix = QString::fromStdString(format.Name);
    const QString mine = File("studio.") + suffix, theirs = File("cli.") + suffix;
    constexpr int kDpi = 300;
    w->Export(GetParam(), mine, kDpi);
    ASSERT_TRUE(errors.empty()) << errors.front().toStdString();

    const std::string cmd = "QT_QPA_PLATFORM=offscreen '" + BinDir() + "/sigilcraft-cli' make --design '" +
                            designFile.toStdString() + "'" + (format.Vector ? "" : " --dpi " + std::to_string(kDpi)) +
                            " -o '" + theirs.toStdString() + "' 2>/dev/null";
    const int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd;

    const std::string a = Bytes(mine), b = Bytes(theirs);
    ASSERT_GT(a.size(), 100u);
    if (GetParam() == TSealFormat::Pdf) EXPECT_TRUE(PdfObjects(a) == PdfObjects(b)) << "the PDFs' objects differ";
    else EXPECT_TRUE(a == b) << format.Name << ": " << a.size() << " bytes against " << b.size();
}

std::vector<TSealFormat> EveryFormat() {
    std::vector<TSealFormat> all;
    for (const TSealFormatInfo& f : SealFormats()) all.push_back(f.Format);
    return all;
}

INSTANTIATE_TEST_SUITE_P(Formats, StudioAndCliAgree, ::testing::ValuesIn(EveryFormat()),
                         [](const auto& info) { return SealFormatInfo(info.param).Name; });

}  // namespace
