// The error notice: one message box per run of result code -21.
#include "ToolkitFixture.h"

#include "monitor/toolkit/CErrorNotice.h"

#include "host/dialog/Controls.h"

#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace host;
using toolkittest::ToolkitFixture;

class ErrorNotice : public ToolkitFixture {
protected:
    // The boxes shown so far: headless, each is a line of the message box log.
    std::vector<std::string> Boxes() {
        std::vector<std::string> lines;
        std::ifstream log(root.path() + "/run/messagebox.log");
        for (std::string line; std::getline(log, line);)
            lines.push_back(line);
        return lines;
    }
};

TEST_F(ErrorNotice, ShowsOnceUntilTheCodeChanges) {
    CErrorNotice notice;
    struct Step {
        int setCode; // 1 = SetCode(code) then; 0 = Show
        int code;
        int result;
        std::size_t boxes; // after the step
    } steps[] = {
        {1, -21, 1, 0}, {0, 0, 0, 1},   {1, -21, 1, 1}, {0, 0, -1, 1}, {1, 0, 0, 1},
        {0, 0, -1, 1},  {1, -21, 1, 1}, {0, 0, 0, 2},   {0, 0, -1, 2},
    };
    int index = 0;
    for (const auto& s : steps) {
        int result = s.setCode ? notice.SetCode(s.code) : notice.Show(nullptr);
        EXPECT_EQ(result, s.result) << "step " << index;
        EXPECT_EQ(Boxes().size(), s.boxes) << "step " << index;
        ++index;
    }
    ASSERT_FALSE(Boxes().empty());
    EXPECT_EQ(Boxes()[0], "Printer status: The printer's communication service does not answer.");
}

TEST_F(ErrorNotice, DueFromTheStartAndKeepsItsOwner) {
    // A new notice holds -21: the first Show is due without any SetCode.
    CErrorNotice notice;
    RegisterStandardControls();
    HWND owner = CreateWindowExA(0, "Static", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(notice.ShowNotice(owner), 0);
    EXPECT_EQ(notice.m_hOwner, owner);
    notice.SetCode(-5);
    notice.SetCode(-21);
    EXPECT_EQ(notice.Show(nullptr), 0);
    EXPECT_EQ(notice.m_hOwner, owner);
    EXPECT_EQ(Boxes().size(), 2u);
    DestroyWindow(owner);
}

TEST_F(ErrorNotice, WithoutItsTextNothingIsShownButTheNoticeCountsAsShown) {
    HMODULE noText = LoadLibraryExA(NO_NOTICE_RESOURCES, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(noText, nullptr);
    profile.m_hResource = noText;
    CErrorNotice notice;
    EXPECT_EQ(notice.Show(nullptr), -1);
    EXPECT_EQ(notice.m_bShown, 1);
    EXPECT_TRUE(Boxes().empty());
    // The text is back: still nothing until the code changes and comes back.
    profile.m_hResource = module;
    EXPECT_EQ(notice.Show(nullptr), -1);
    notice.SetCode(0);
    notice.SetCode(-21);
    EXPECT_EQ(notice.Show(nullptr), 0);
    EXPECT_EQ(Boxes().size(), 1u);
    FreeLibrary(noText);
}

} // namespace
