// dsplhost --render of one page, read back and compared pixel by pixel.
#include "outside/driver/tests/DrivenPage.h"

#include "outside/driver/PageDifference.h"
#include "testing/RunProgram.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace drivertest {

namespace {

// The 32-bit tree, built beside this one by ./orb.
const std::string kDriverTree = ORB_I386_TREE;

} // namespace

std::string DriverProgram() {
    const std::string program = kDriverTree + "/outside/driver/dsplhost";
    return std::filesystem::exists(program) ? program : std::string();
}

std::optional<DrivenPage> DrivenPage::Render(const std::string& list, int width, int height, int dpi,
                                             const std::string& folder, std::string& error) {
    DrivenPage page;
    page.width_ = width;
    page.height_ = height;
    page.landscape_ = width > height;
    const int portraitWidth = std::min(width, height), portraitHeight = std::max(width, height);
    std::ofstream(folder + "/list.txt") << list;
    std::ofstream(folder + "/job.txt")
        << "config = " << kDriverTree << "/driver/ORBDRV.INI\npage-width = " << portraitWidth
        << "\npage-height = " << portraitHeight << "\norientation = " << (page.landscape_ ? 2 : 1)
        << "\nx-resolution = " << dpi << "\ny-resolution = " << dpi
        << "\npage-options = 1\noutput-format = pbm\n";
    const auto run =
        orbtest::RunProgram(DriverProgram(), {"--render", folder, folder + "/job.txt", folder + "/list.txt"});
    if (run.exitCode != 0) {
        error = "dsplhost: " + run.err;
        return std::nullopt;
    }
    if (!driver::ReadPnm(folder + "/page-001.pbm", page.sheet_) || page.sheet_.width != portraitWidth ||
        page.sheet_.height != portraitHeight) {
        error = "no page of " + std::to_string(portraitWidth) + " x " + std::to_string(portraitHeight);
        return std::nullopt;
    }
    return page;
}

bool DrivenPage::Black(int x, int y) const {
    return landscape_ ? sheet_.Black(y, sheet_.height - 1 - x) : sheet_.Black(x, y);
}

bool DrivenPage::StraightBlack(const driver::PageImage& straight, int x, int y) const {
    return landscape_ ? straight.ScreenedBlack(x, y, y, sheet_.height - 1 - x)
                      : straight.ScreenedBlack(x, y, x, y);
}

std::string DrivenPage::DifferenceFrom(const driver::PageImage& straight, int tolerance) const {
    return DifferenceFrom([&](int x, int y) { return StraightBlack(straight, x, y); }, tolerance);
}

std::string DrivenPage::DifferenceFrom(const std::function<bool(int, int)>& expected, int tolerance) const {
    const auto groups = driver::DifferenceGroups(
        width_, height_, [&](int x, int y) { return Black(x, y); }, expected);
    return driver::DifferenceBeyond(groups, tolerance);
}

} // namespace drivertest
