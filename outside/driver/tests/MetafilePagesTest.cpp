// Enhanced metafiles drawn two ways: by host straight onto an image, and through the recording printer DC
// as a display list that the 32-bit driver (dsplhost --render: the rendering module and the raster drawing
// module) turns into a page. Both rasterise without antialiasing; their one-bit pages agree but for
// 8-connected groups of stray pixels no wider or taller than max(pen width, 2).
#include "host/gdi/EnhMetaFile.h"
#include "outside/driver/MetafilePage.h"
#include "outside/driver/PageImage.h"
#include "outside/driver/tests/DrivenPage.h"
#include "testing/TempRoot.h"
#include "tools/emfgen/EmfCompiler.h"

#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace host {
namespace {

using driver::PageImage;

std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A page size in pixels from the description's frame (hundredths of a millimetre).
std::pair<int, int> PageSize(const std::string& description, int dpi) {
    std::istringstream in(description);
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string word;
        long w = 0, h = 0;
        if (words >> word && word == "frame" && words >> w >> h)
            return {static_cast<int>(w * dpi / 2540), static_cast<int>(h * dpi / 2540)};
    }
    return {0, 0};
}

struct MetafileCase {
    std::string name;
    std::string description;
};

// What may differ: groups no wider or taller than the widest pen of the description in pixels at
// `dpi`, and at least 2.
int Tolerance(const std::string& description, int dpi) {
    std::istringstream in(description);
    long widest = 0;
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string word, style;
        long index = 0, width = 0;
        if (words >> word && word == "pen" && words >> index >> style >> width)
            widest = std::max(widest, width);
    }
    return std::max(static_cast<int>((widest * dpi + 1270) / 2540), 2);
}

// Every page description of the test pages, and the status sheet's template.
std::vector<MetafileCase> Cases() {
    std::vector<MetafileCase> cases;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(ORB_SOURCE_DIR) + "/outside/driver/tests/pages"))
        if (entry.path().extension() == ".txt")
            cases.push_back({entry.path().stem().string(), ReadText(entry.path().string())});
    std::sort(cases.begin(), cases.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    cases.push_back(
        {"status-sheet", ReadText(std::string(ORB_SOURCE_DIR) + "/sheet/StatusSheetTemplate.txt")});
    return cases;
}

struct Setting {
    bool landscape;
    int dpi;
};

// The setting as test names show it.
void PrintTo(const Setting& s, std::ostream* os) {
    *os << (s.landscape ? "landscape " : "portrait ") << s.dpi << " dpi";
}

class MetafilePages : public ::testing::TestWithParam<Setting> {};

TEST_P(MetafilePages, AgreeStraightAndThroughTheDriver) {
    if (drivertest::DriverProgram().empty())
        GTEST_SKIP() << "no i386 tree beside this one";
    const Setting setting = GetParam();
    const auto cases = Cases();
    ASSERT_GE(cases.size(), 3u) << "the test pages are missing";
    for (const MetafileCase& c : cases) {
        SCOPED_TRACE(c.name);
        orbtest::TempRoot root;
        const auto compiled = emfgen::CompileDescription(c.description);
        ASSERT_FALSE(compiled.bytes.empty()) << compiled.error;
        HENHMETAFILE emf =
            host::SetEnhMetaFileBits(static_cast<UINT>(compiled.bytes.size()), compiled.bytes.data());
        ASSERT_NE(emf, nullptr);
        auto [width, height] = PageSize(c.description, setting.dpi);
        // A landscape page is the picture drawn on the long side across.
        if (setting.landscape != (width > height))
            std::swap(width, height);
        const PageImage straight = driver::DrawMetafileStraight(emf, width, height, setting.dpi);
        ASSERT_EQ(straight.width, width);
        const std::string list = driver::RecordMetafile(emf, width, height, setting.dpi);
        ASSERT_NE(list.find("endpage"), std::string::npos);
        host::DeleteEnhMetaFile(emf);
        std::string error;
        const auto driven =
            drivertest::DrivenPage::Render(list, width, height, setting.dpi, root.path(), error);
        ASSERT_TRUE(driven) << error;
        EXPECT_EQ(driven->DifferenceFrom(straight, Tolerance(c.description, setting.dpi)), "")
            << "display list:\n"
            << list.substr(0, 2000);
    }
}

INSTANTIATE_TEST_SUITE_P(Settings, MetafilePages,
                         ::testing::Values(Setting{false, 300}, Setting{true, 300}, Setting{false, 600},
                                           Setting{true, 600}),
                         [](const auto& info) {
                             return std::string(info.param.landscape ? "Landscape" : "Portrait") +
                                    std::to_string(info.param.dpi);
                         });

} // namespace
} // namespace host
