// One row of a batch, as the command line and the studio's batch dialog
// both run it: the row's file is the make job's file for the row's design,
// and what goes wrong is named with the row's line.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/Errors.h"
#include "seal/model/DesignJson.h"
#include "seal/model/SealPresets.h"
#include "seal/render/LayoutJson.h"
#include "seal/render/SealJobs.h"
#include "table/BatchPlan.h"

namespace {

// Reads a whole file as bytes. A file that cannot be opened gives an empty vector, which the
// caller treats as a failure through ASSERT_FALSE(written.empty()).
std::vector<std::uint8_t> Read(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray b = f.readAll();
    return {b.begin(), b.end()};
}

// The settings both tests share: the "company" preset as the base design, SetDesignField to apply
// each row field, the scratch folder for output, 150 DPI, and a layout JSON file written beside
// each seal.
table::TBatchJob Job(const QTemporaryDir& dir) {
    table::TBatchJob job;
    job.Base = LoadPreset("company");
    job.Set = SetDesignField;
    job.Folder = dir.path().toStdString();
    job.Dpi = 150;
    job.Layouts = true;
    return job;
}

table::TRowJob Row(const std::string& output) {
    table::TRowJob row;
    row.Line = 7;
    row.Fields = {{"名称", "title.text", "上海样例有限公司"}, {"ink", "ink", "blue"}};
    row.Output = output;
    return row;
}

class BatchRow : public ::testing::TestWithParam<TSealFormat> {};

// Builds the expected seal on its own: the base preset, the two fields set, then a make job at the
// batch's DPI. The row's file must equal those bytes exactly, and its ".layout.json" must equal
// the prepared seal's layout text.
TEST_P(BatchRow, WritesTheMakeJobsFileForTheRowsDesign) {
    QTemporaryDir dir;
    const table::TBatchJob job = Job(dir);
    const std::string name = "row." + SealFormatInfo(GetParam()).Name;
    table::RunBatchRow(job, Row(name));

    TSealDesign d = job.Base;
    SetDesignField(d, "title.text", "上海样例有限公司");
    SetDesignField(d, "ink", "blue");
    const auto seal = TPreparedSeal::Prepare(d);
    TMakeJob make;
    make.Format = GetParam();
    make.Dpi = job.Dpi;
    const std::vector<std::uint8_t> written = Read(dir.filePath(QString::fromStdString(name)));
    ASSERT_FALSE(written.empty());
    EXPECT_TRUE(written == RunMakeJob(*seal, make).Bytes) << name;
    const std::vector<std::uint8_t> layout = Read(dir.filePath(QString::fromStdString(name) + ".layout.json"));
    EXPECT_EQ(std::string(layout.begin(), layout.end()), LayoutToJsonText(seal->Layout, seal->Faces.get()));
}

// A PDF carries the time it was made; the studio's comparison with make covers it.
INSTANTIATE_TEST_SUITE_P(Formats, BatchRow,
                         ::testing::Values(TSealFormat::Png, TSealFormat::Gif, TSealFormat::Bmp, TSealFormat::Jpeg,
                                           TSealFormat::Svg),
                         [](const auto& info) { return SealFormatInfo(info.param).Name; });

TEST(BatchRowErrors, NameTheRowAndLeaveNoFile) {
    QTemporaryDir dir;
    table::TBatchJob job = Job(dir);

    table::TRowJob planned = Row("a.png");
    // A row that already carries a planning error is refused with exactly that text as the
    // exception message.
    planned.Error = "line 7, column '名称': is empty; the seal needs its title";
    try {
        table::RunBatchRow(job, planned);
        FAIL();
    } catch (const table::ERowError& e) {
        EXPECT_STREQ(e.what(), planned.Error.c_str());
    }

    table::TRowJob badField = Row("b.png");
    // Adds an ink field whose value names no ink, which must also end in an ERowError.
    badField.Fields.push_back({"ink", "ink", "no such ink"});
    EXPECT_THROW(table::RunBatchRow(job, badField), table::ERowError);

    // An output folder that does not exist. rfind(..., 0) == 0 checks that the message begins with
    // the row's line and "Cannot create file".
    job.Folder = dir.filePath("missing").toStdString();
    try {
        table::RunBatchRow(job, Row("c.png"));
        FAIL();
    } catch (const table::ERowError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("line 7: Cannot create file", 0), 0u) << e.what();
    }
    // None of the three failing rows leaves any file in the scratch folder, hidden ones included.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

}  // namespace
