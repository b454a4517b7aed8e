// Which shared libraries each command maps, as the dynamic loader reports
// them (LD_DEBUG=libs): qpdf and gnutls only for what writes or reads
// PDFs, OpenSSL only for signatures; a seal's PDF loads qpdf when it is
// written.
#include <filesystem>
#include <string>
#include <vector>

#include "CliRunner.h"

namespace {

struct ProgramCase {
    const char* name;
    std::string args;  // "@" stands for the test's folder
    std::vector<std::string> loaded, notLoaded;
};

void PrintTo(const ProgramCase& c, std::ostream* os) { *os << c.args; }

class CliPrograms : public CliTest, public testing::WithParamInterface<ProgramCase> {};

std::string Expand(std::string s, const std::string& dir) {
    for (std::size_t at; (at = s.find('@')) != std::string::npos;) s.replace(at, 1, dir);
    return s;
}

const std::vector<std::string> kPdfLibraries{"libqpdf.so", "libgnutls.so", "libssl.so", "libcrypto.so"};

TEST_P(CliPrograms, MapsOnlyTheLibrariesItUses) {
    const ProgramCase& c = GetParam();
    ASSERT_EQ(Run(Expand(c.args, dir_.string()), "LD_DEBUG=libs"), 0) << err_.substr(err_.size() > 2000 ? err_.size() - 2000 : 0);
    for (const std::string& lib : c.loaded) {
        const bool mapped = err_.find(lib) != std::string::npos;
        EXPECT_TRUE(mapped) << lib << " is not loaded";
    }
    for (const std::string& lib : c.notLoaded) {
        const bool mapped = err_.find(lib) != std::string::npos;
        EXPECT_FALSE(mapped) << lib << " is loaded";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Commands, CliPrograms,
    testing::Values(
        ProgramCase{"MakePng", "make --preset company --dpi 300 -o @/s.png", {"libQt6Gui.so", "libpng16.so"}, kPdfLibraries},
        ProgramCase{"MakeSvg", "make --preset name -o @/s.svg", {"libQt6Gui.so"}, kPdfLibraries},
        ProgramCase{"Render", "render -o @/s.gif", {"libQt6Gui.so"}, kPdfLibraries},
        ProgramCase{"Presets", "presets", {}, kPdfLibraries},
        ProgramCase{"Emblems", "emblems --counts", {}, kPdfLibraries},
        // The seal's PDF needs qpdf, loaded when the file is written; never OpenSSL.
        ProgramCase{"MakePdf", "make --preset company -o @/s.pdf", {"libqpdf.so", "sigilcraft-sealpdf.so"},
                    {"libssl.so", "libcrypto.so"}},
        // Stamping maps qpdf and not OpenSSL; verifying both.
        ProgramCase{"Stamp", "stamp --help", {"libqpdf.so"}, {"libssl.so", "libcrypto.so"}},
        ProgramCase{"Verify", "verify --help", {"libqpdf.so", "libcrypto.so"}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
