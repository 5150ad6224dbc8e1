// sheetprt as a process: a printer in a private root, a settings file, the job it leaves.
#include "host/base/CodePage.h"
#include "host/base/Paths.h"
#include "host/gdi/Gdi.h"
#include "host/gdi/Text.h"
#include "host/spooler/JobStore.h"
#include "host/spooler/Spooler.h"
#include "sheet/SheetTexts.h"
#include "sheet/tests/SheetSettingsBytes.h"
#include "testing/RunProgram.h"
#include "testing/ScopedEnvironment.h"
#include "testing/TempRoot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Runs the program as a child process and judges it from outside, by the job in the spooler, the
// settings file and the message box log. The fixture registers a printer, writes the settings
// bytes to a file and starts the program with that path; the job's PDF is then turned back into
// text. Several tests also expect the settings file to be gone afterwards, whether or not a page
// was printed. The registered name and the name in the settings must agree, because the program
// looks its printer up by it.
constexpr char kPrinter[] = "Sheet Printer";

class SheetPrtRun : public ::testing::Test {
protected:
    // A fatal assertion leaves by a plain return, so it can stand here but not in a constructor.
    // When it fails, the test body is not run.
    void SetUp() override {
        environment.Set("ORB_CODEPAGE", "932");
        environment.Set("ORB_DISPLAY", "none");
        host::PRINTER_INFO_2A info = {};
        info.pPrinterName = const_cast<host::LPSTR>(kPrinter);
        info.pPortName = const_cast<host::LPSTR>("SIM1:");
        info.pDriverName = const_cast<host::LPSTR>("ORB Driver");
        // Level 2 tells AddPrinterA that the bytes are a PRINTER_INFO_2A. It answers an open
        // handle, which has to be closed, while the printer itself stays registered.
        ASSERT_TRUE(host::ClosePrinter(host::AddPrinterA(nullptr, 2, reinterpret_cast<host::LPBYTE>(&info))));
    }

    // Writes the settings file and runs the program on it.
    orbtest::ProgramRun Run(const SettingsBytes& settings) {
        // The stream is a temporary: it is flushed and closed at the end of this statement, so the
        // file is complete before the program opens it.
        std::ofstream(settingsPath, std::ios::binary)
            .write(reinterpret_cast<const char*>(settings.bytes().data()),
                   static_cast<std::streamsize>(settings.bytes().size()));
        // An exit code of 0 does not show that a page was printed, because main returns 0 either
        // way. Tests have to look at the job and the files.
        return orbtest::RunProgram(SHEETPRT_PROGRAM, {settingsPath});
    }

    // The text of the only job's PDF (UTF-8), optionally with each word's box.
    std::string JobText(bool boxes = false) {
        auto jobs = host::ListJobs(kPrinter);
        // A wrong count is only recorded here; the empty case returns below, before jobs[0] is
        // touched.
        EXPECT_EQ(jobs.size(), 1u);
        if (jobs.empty())
            return {};
        EXPECT_EQ(jobs[0].document, "STATUS SHEET");
        const std::string pdf = host::JobDataPath(kPrinter, jobs[0].id);
        // The "-" sends the text to standard output, where it is collected. With boxes wanted,
        // -bbox goes in front of the file name, as an option, and the output becomes markup with
        // the coordinates of each word.
        std::vector<std::string> arguments = {pdf, "-"};
        if (boxes)
            arguments.insert(arguments.begin(), "-bbox");
        orbtest::ProgramRun text = orbtest::RunProgram("/usr/bin/pdftotext", arguments);
        EXPECT_EQ(text.exitCode, 0) << text.err;
        return text.out;
    }

    // A file that does not exist reads as an empty string, so comparing with "" also holds when no
    // log was ever written.
    std::string ReadRootFile(const std::string& name) {
        std::ifstream in(root.path() + "/" + name);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    orbtest::TempRoot root;
    orbtest::ScopedEnvironment environment;
    // Initialised from root, which therefore has to stay declared above it.
    std::string settingsPath = root.path() + "/sheet.dat";
};

TEST_F(SheetPrtRun, PrintsTheTemplateAndTheValuesAsOneJobAndDeletesTheSettings) {
    // The count of 17 covers fifteen items and two texts. The four raw bytes at the end are not
    // counted; they are read as the driver's private part.
    SettingsBytes settings(DRIVER_CONFIG, kPrinter, 17, 108);
    settings.Item(512, 514)
        .Item(768, 9 | 0x80)
        .Item(2560, 70)
        .Item(3072, 3073)
        .Item(3328, 3329)
        .Item(1536, 12345)
        .Item(1792, 64)
        .Item(256, 259)
        .Item(5376, 5377)
        .Item(1024, 80)
        .Item(6144, 0x40)
        .Item(2304, 20050523)
        .Item(8448, 42)
        .Item(8192, 77)
        .Item(5888, 3012345)
        .Text(-5, "not printed", 12)
        .Text(-1, "ABC-123", 8)
        .Raw({0xDE, 0xAD, 0xBE, 0xEF});
    const orbtest::ProgramRun run = Run(settings);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_FALSE(std::filesystem::exists(settingsPath));
    const std::string text = JobText();
    for (const char* expected : {"ステータスシート",
                                 "トナー交換エラー表示",
                                 "延べ印刷枚数",
                                 "エラー表示",
                                 "ウォーミングアップ",
                                 "5分",
                                 "A4.",
                                 "Custom",
                                 "MPカセットを優先",
                                 "する",
                                 "12345枚",
                                 "64MB(Max)",
                                 "USB",
                                 "パラレル",
                                 "E■■■■F",
                                 "消耗品情報",
                                 "型番",
                                 "トナーが少なくなっています",
                                 "IA2355",
                                 "J00042",
                                 "IC77",
                                 "MC012345",
                                 "ABC-123"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    // Item -5 is in no table: it is stepped over by its size, and the item after it still prints.
    EXPECT_EQ(text.find("not printed"), std::string::npos);
    EXPECT_EQ(ReadRootFile("run/messagebox.log"), "");
}

// Both items have the same id and so the same starting position. The second must be moved right by
// the width of the first plus a gap, or they would print on top of each other.
TEST_F(SheetPrtRun, TwoItemsOfOneRowPrintSideBySide) {
    SettingsBytes settings(DRIVER_CONFIG, kPrinter, 2, 108);
    settings.Item(2304, 20050523).Item(2304, 20050523);
    Run(settings);
    const std::string boxes = JobText(true);
    // Both words' left edges, in points.
    std::vector<double> lefts;
    // Each word's element carries an xMin attribute. The 6 added further down is the length of
    // xMin=" and the number conversion stops at the closing quote.
    for (std::size_t at = boxes.find("xMin=\""); at != std::string::npos;
         at = boxes.find("xMin=\"", at + 1)) {
        // The word itself lies between the end of its opening tag and the next "<".
        const std::size_t end = boxes.find('<', boxes.find('>', at));
        if (boxes.substr(boxes.find('>', at) + 1, end - boxes.find('>', at) - 1) == "IA2355")
            lefts.push_back(std::stod(boxes.substr(at + 6)));
    }
    ASSERT_EQ(lefts.size(), 2u) << boxes;
    // The width the program measured, with its own font, at 600 dpi.
    host::HDC dc = host::CreateCompatibleDC(nullptr);
    // The height has to match the one the program prints with, or the measured width would not be
    // comparable.
    host::HFONT font =
        host::CreateFontA(76, 0, 0, 0, 0, 0, 0, 0, host::SHIFTJIS_CHARSET, 0, 0, 0, 0, sheettext::kFontFace);
    host::HGDIOBJ old = host::SelectObject(dc, font);
    host::SIZE size{};
    host::GetTextExtentPoint32A(dc, "IA2355", 6, &size);
    // A font must not be deleted while it is selected, so the old one goes back first.
    host::SelectObject(dc, old);
    host::DeleteObject(font);
    host::DeleteDC(dc);
    // The gap is 60 dots, and 600 dots make 72 points. A word 300 dots wide would put the second
    // one (300 + 60) * 72 / 600 = 43.2 points to the right of the first.
    EXPECT_NEAR(lefts[1] - lefts[0], (size.cx + 60) * 72.0 / 600, 0.5);
}

// The settings are well formed and the printer exists, so only the template lookup can stop the
// page. It fails before a document is started, and no job is left behind.
TEST_F(SheetPrtRun, Model106HasNoTemplateHereAndPrintsNothing) {
    SettingsBytes settings(DRIVER_CONFIG, kPrinter, 1, 106);
    settings.Item(8192, 77);
    Run(settings);
    EXPECT_TRUE(host::ListJobs(kPrinter).empty());
    EXPECT_FALSE(std::filesystem::exists(settingsPath));
}

TEST_F(SheetPrtRun, AFailedStartDocShowsTheOneMessageBox) {
    // A spooler that cannot keep the job.
    std::filesystem::remove_all(root.path() + "/spool");
    // A plain file now has the folder's name, so nothing can be created beneath it. The folder
    // must be removed first, because a file cannot be opened over it.
    std::ofstream(root.path() + "/spool") << "not a folder";
    SettingsBytes settings(DRIVER_CONFIG, kPrinter, 1, 108);
    settings.Item(8192, 77);
    Run(settings);
    // The text ends with its own line break; the log ends each box with one more.
    EXPECT_EQ(ReadRootFile("run/messagebox.log"), "Error: StartDoc() Error Return\n\n");
    EXPECT_FALSE(std::filesystem::exists(settingsPath));
}

// The cases fail at different stages: the first counts three items but holds one and is refused
// while being read, the second reads well and fails at the printer.
TEST_F(SheetPrtRun, SettingsThatCannotBePrintedAreStillDeleted) {
    struct Case {
        const char* what;
        SettingsBytes settings;
    } cases[] = {
        {"items past the end", SettingsBytes(DRIVER_CONFIG, kPrinter, 3, 108).Item(8192, 77)},
        {"no such printer", SettingsBytes(DRIVER_CONFIG, "No Printer", 1, 108).Item(8192, 77)},
    };
    for (const Case& c : cases) {
        Run(c.settings);
        EXPECT_TRUE(host::ListJobs(kPrinter).empty()) << c.what;
        EXPECT_FALSE(std::filesystem::exists(settingsPath)) << c.what;
    }
    // Five bytes are too few even for the header. The file is written by hand, since Run takes
    // only a SettingsBytes.
    std::ofstream(settingsPath) << "short";
    orbtest::RunProgram(SHEETPRT_PROGRAM, {settingsPath});
    EXPECT_FALSE(std::filesystem::exists(settingsPath));
    EXPECT_TRUE(host::ListJobs(kPrinter).empty());
}

// Typed in bash, the path reaches the program whole: as one quoted word and as separate words.
TEST_F(SheetPrtRun, APathWithBlanksTypedInAShellIsPrinted) {
    const char* windowsPath = "C:\\dir with space\\s.dat";
    ASSERT_TRUE(host::EnsureDirectory("C:\\dir with space"));
    // Quoted, $1 stays one word. Unquoted, bash splits it at the blanks into C:\dir, with and
    // space\s.dat, which the program has to join again.
    for (const char* typed : {"exec \"$0\" \"$1\"", "exec \"$0\" $1"}) {
        SettingsBytes settings(DRIVER_CONFIG, kPrinter, 1, 108);
        settings.Item(8192, 77);
        // Written anew in each round, because the program deletes the file after the run.
        std::ofstream(host::ResolvePath(windowsPath), std::ios::binary)
            .write(reinterpret_cast<const char*>(settings.bytes().data()),
                   static_cast<std::streamsize>(settings.bytes().size()));
        // After -c and its command, the next arguments become $0 and $1: the program and the path.
        // With exec the program replaces the shell, so the exit code is its own.
        const orbtest::ProgramRun run =
            orbtest::RunProgram("/bin/bash", {"-c", typed, SHEETPRT_PROGRAM, windowsPath});
        EXPECT_EQ(run.exitCode, 0) << typed << run.err;
        EXPECT_FALSE(std::filesystem::exists(host::ResolvePath(windowsPath))) << typed;
        EXPECT_EQ(host::ListJobs(kPrinter).size(), 1u) << typed;
        // Emptied so that the next round again counts exactly one job.
        for (const auto& job : host::ListJobs(kPrinter))
            host::DeleteJob(kPrinter, job.id);
    }
}

} // namespace
