// The studio given a damaged settings file, a last design that no longer
// loads, emblem files that cannot be read or go away, and design files that
// are not files: it starts, draws what it can, says why, and never stops.
#include <QFile>
#include <QSettings>
#include <QStatusBar>

#include <sys/stat.h>
#include <cmath>

#include "StudioFixture.h"
#include "seal/model/DesignJson.h"
#include "seal/model/SealPresets.h"

namespace {

void Put(const QString& file, const QByteArray& bytes) {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Recipe: a solid red disc, a picture of 20 x 20 units.
const QByteArray kDiscSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 20 20"><circle cx="10" cy="10" r="9" fill="#f00"/></svg>)";

TSealDesign WithEmblem(const QString& file) {
    TSealDesign d = LoadPreset("company");
    d.Title.Text = "徽标测试有限公司";
    d.Emblem.Kind = TEmblemKind::File;
    d.Emblem.File = file.toStdString();
    d.Emblem.SizeMm = 14;
    return d;
}

// Ink pixels inside the middle fifth of the picture, where the emblem sits
// and no text does.
int CentreInk(const QImage& img) {
    const int s = std::min(img.width(), img.height()) / 5;
    return InkPixels(img.copy(img.width() / 2 - s / 2, img.height() / 2 - s / 2, s, s));
}

class StudioHostile : public StudioTest {
protected:
    // A new window over a settings file written as given.
    void Reopen(const std::vector<std::pair<QString, QVariant>>& values) {
        if (w) w->Undo->setClean();
        w.reset();
        {
            QSettings s(dir.filePath("studio.ini"), QSettings::IniFormat);
            for (const auto& [key, value] : values) s.setValue(key, value);
        }
        Open();
    }
    QString Settings(const QString& key) {
        return QSettings(dir.filePath("studio.ini"), QSettings::IniFormat).value(key).toString();
    }
};

struct BadSetting {
    const char* name;
    const char* key;
    QVariant value;
};
std::ostream& operator<<(std::ostream& os, const BadSetting& b) { return os << b.name; }

class StudioBadSettings : public StudioHostile, public ::testing::WithParamInterface<BadSetting> {};

// A value out of range is set aside under setAside/, named in the status
// bar, and the studio runs on the default.
TEST_P(StudioBadSettings, AreSetAsideAndTheDefaultUsed) {
    const BadSetting& b = GetParam();
    Reopen({{b.key, b.value}});
    ASSERT_TRUE(Repainted(0));
    EXPECT_DOUBLE_EQ(w->Preview->Calibration(), 1);
    EXPECT_GT(InkPixels(w->Preview->LastPicture()), 0);
    EXPECT_TRUE(w->WarningLabel->text().contains(b.key)) << w->WarningLabel->text().toStdString();
    EXPECT_FALSE(w->Settings().contains(b.key));
    EXPECT_EQ(w->Settings().value(QStringLiteral("setAside/") + b.key), b.value);
    EXPECT_TRUE(errors.empty());
    // The next start is clean.
    Reopen({});
    EXPECT_FALSE(w->WarningLabel->text().contains(b.key));
}

const BadSetting BadSettingRows[] = {
    {"TinyCalibration", "studio/calibration", QStringLiteral("1e-300")},
    {"InfiniteCalibration", "studio/calibration", QStringLiteral("inf")},
    {"NanCalibration", "studio/calibration", QStringLiteral("nan")},
    {"NegativeCalibration", "studio/calibration", QStringLiteral("-2")},
    {"HugeCalibration", "studio/calibration", QStringLiteral("1e300")},
    {"WordCalibration", "studio/calibration", QStringLiteral("wide")},
    {"ZeroDpi", "studio/dpi", QStringLiteral("0")},
    {"HugeDpi", "studio/dpi", QStringLiteral("9999999")},
};
INSTANTIATE_TEST_SUITE_P(Studio, StudioBadSettings, ::testing::ValuesIn(BadSettingRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StudioHostile, KeepsACalibrationInRange) {
    Reopen({{"studio/calibration", QStringLiteral("1.25")}});
    EXPECT_DOUBLE_EQ(w->Preview->Calibration(), 1.25);
    EXPECT_TRUE(w->WarningLabel->text().isEmpty()) << w->WarningLabel->text().toStdString();
}

TEST_F(StudioHostile, LastDesignThatDoesNotLoadIsSetAsideForAPreset) {
    const QByteArray broken = R"({"format": "sigilcraft-seal-design", "version": 1, "title": {"height": 9000}})";
    Reopen({{"studio/lastDesign", broken}});
    EXPECT_EQ(w->Design(), StudioPreset(FirstPreset)) << DesignToJsonText(w->Design());
    EXPECT_TRUE(w->WarningLabel->text().contains("title.height")) << w->WarningLabel->text().toStdString();
    EXPECT_EQ(w->Settings().value("setAside/studio/lastDesign").toByteArray(), broken);
    EXPECT_TRUE(errors.empty());
}

struct LostEmblem {
    const char* name;
    QByteArray bytes;  // written as the emblem; empty: no file at all
    const char* suffix;
};
std::ostream& operator<<(std::ostream& os, const LostEmblem& b) { return os << b.name; }

class StudioLostEmblem : public StudioHostile, public ::testing::WithParamInterface<LostEmblem> {};

// As the last design, and opened as a file: the seal is drawn without the
// emblem and the status bar names the file.
TEST_P(StudioLostEmblem, DrawsTheSealWithoutItAndNamesTheFile) {
    const LostEmblem& e = GetParam();
    const QString emblem = File("logo") + e.suffix;
    if (!e.bytes.isEmpty()) Put(emblem, e.bytes);
    const TSealDesign d = WithEmblem(emblem);

    Reopen({{"studio/lastDesign", QByteArray::fromStdString(DesignToJsonText(d))}});
    EXPECT_EQ(w->Design(), d);  // kept whole, emblem and all, for when the file is back
    EXPECT_TRUE(w->WarningLabel->text().contains(emblem)) << w->WarningLabel->text().toStdString();
    ASSERT_TRUE(Repainted(0));
    EXPECT_GT(InkPixels(w->Preview->LastPicture()), 0);

    w->NewDesign(StudioPreset("finance"));
    const QString file = File("with-emblem.json");
    Put(file, QByteArray::fromStdString(DesignToJsonText(d)));
    const int renders = w->Preview->RenderCount();
    EXPECT_TRUE(w->OpenDesign(file));
    EXPECT_EQ(w->Design(), d);
    EXPECT_TRUE(w->WarningLabel->text().contains(emblem)) << w->WarningLabel->text().toStdString();
    ASSERT_TRUE(Repainted(renders));
    EXPECT_GT(InkPixels(w->Preview->LastPicture()), 0);
    EXPECT_TRUE(errors.empty());
}

const LostEmblem LostEmblems[] = {
    {"Missing", QByteArray(), ".svg"},
    {"NotSvg", "<svg xmlns=\"http://www.w3.org/2000/svg\"><circle", ".svg"},
    {"NotPng", "PNG? no", ".png"},
};
INSTANTIATE_TEST_SUITE_P(Studio, StudioLostEmblem, ::testing::ValuesIn(LostEmblems),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StudioHostile, EmblemThatVanishesWhileOpenKeepsBeingDrawn) {
    const QString emblem = File("disc.svg");
    Put(emblem, kDiscSvg);
    const QString file = File("d.json");
    Put(file, QByteArray::fromStdString(DesignToJsonText(WithEmblem(emblem))));
    const int before = w->Preview->RenderCount();
    ASSERT_TRUE(w->OpenDesign(file));
    ASSERT_TRUE(Repainted(before));
    const int withEmblem = CentreInk(w->Preview->LastPicture());
    EXPECT_GT(withEmblem, 0);
    EXPECT_FALSE(w->WarningLabel->text().contains(emblem));

    ASSERT_TRUE(QFile::remove(emblem));
    int renders = w->Preview->RenderCount();
    w->ActZoomIn->trigger();
    ASSERT_TRUE(Repainted(renders));
    EXPECT_GT(CentreInk(w->Preview->LastPicture()), 0);  // read once, still drawn

    // An edit reads it anew: without the file, the seal goes on without it.
    TSealDesign d = w->Design();
    d.Title.Text = "改过的名称有限公司";
    renders = w->Preview->RenderCount();
    ASSERT_TRUE(w->Edit(d, "title"));
    ASSERT_TRUE(Repainted(renders));
    EXPECT_TRUE(w->WarningLabel->text().contains(emblem)) << w->WarningLabel->text().toStdString();
    EXPECT_EQ(CentreInk(w->Preview->LastPicture()), 0);
    EXPECT_EQ(w->Design(), d);  // the unsaved edit is there to save
    EXPECT_TRUE(errors.empty());
}

// A pipe, a device or a folder named as a design is refused at once with
// the reason, never waited on; the design on screen stays.
TEST_F(StudioHostile, DesignFilesThatAreNotFilesAreRefusedWithoutWaiting) {
    const QString fifo = File("pipe.json");
    ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    const QString folder = File("folder.json");
    ASSERT_TRUE(QDir().mkdir(folder));
    const TSealDesign start = w->Design();
    const struct {
        QString file;
        const char* reason;
    } rows[] = {{fifo, "Not a regular file"}, {"/dev/zero", "Not a regular file"}, {folder, "Is a directory"}};
    for (const auto& r : rows) {
        errors.clear();
        EXPECT_FALSE(w->OpenDesign(r.file));
        ASSERT_EQ(errors.size(), 1u) << r.file.toStdString();
        EXPECT_TRUE(errors[0].contains(r.file)) << errors[0].toStdString();
        EXPECT_TRUE(errors[0].contains(r.reason)) << errors[0].toStdString();
        EXPECT_EQ(w->Design(), start);
    }
}

}  // namespace
