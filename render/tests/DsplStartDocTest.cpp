// Tests of starting documents: golden call logs, optional functions, the state block, paper sizes.
#include "render/tests/DsplFixture.h"

#include "host/base/module/Module.h"
#include "render/DsplEntries.h"
#include "render/dspl/DrawingModule.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using dspltest::DsplFixture;

// A complete document with one page that paints nothing. The logs made from it show the start, the
// page and the end without drawing calls in between.
constexpr const char* kOnePage = "page\nnop 1 2 3\nendpage\nenddoc\n";

// The name is used both in the failure trace and as the name of the golden file, so names have to
// be unique and renaming a case means renaming its file. The config is the settings file that
// names the modules to load.
struct GoldenCase {
    const char* name;
    dspltest::Changes changes;
    const char* list;
    const char* config = "ORBDRV.INI";
};

// Whole documents whose every module call is compared with a golden log.
class DsplGoldenTest : public DsplFixture {};

TEST_F(DsplGoldenTest, DocumentsMatchTheirCallLogs) {
    // Many rows are read in pairs: the same job with and without one option, such as paper 70
    // alone and with page-options 0x01, which turns the substitution off. The reset row closes
    // with closedoc after two pages, where the others use enddoc.
    const GoldenCase cases[] = {
        {"portrait", {}, kOnePage},
        {"landscape", {{"orientation", "2"}}, kOnePage},
        {"paper-substituted", {{"paper", "70"}}, kOnePage},
        {"paper-not-substituted", {{"paper", "70"}, {"page-options", "0x01"}}, kOnePage},
        {"paper-substituted-turned", {{"paper", "70"}, {"model-info", "2"}}, kOnePage},
        {"mode-bit-600dpi", {{"mode-bits", "0x80000"}}, kOnePage},
        {"mode-bit-300dpi",
         {{"mode-bits", "0x80000"}, {"x-resolution", "300"}, {"y-resolution", "300"}},
         kOnePage},
        {"no-job-objects", {{"model-info", "0x4001"}}, kOnePage},
        {"render-params-1024", {{"model-info", "2"}}, kOnePage},
        {"record-by-index", {{"param-index", "1"}}, kOnePage},
        {"record-index-ignored", {{"param-index", "1"}, {"render-options", "0x40"}}, kOnePage},
        {"first-list-by-index", {{"param-index", "1"}, {"render-options", "0x20"}}, kOnePage},
        {"terminating-resolution", {{"x-resolution", "1200"}, {"y-resolution", "1200"}}, kOnePage},
        {"flags-a-and-b", {{"render-options", "0x18"}}, kOnePage},
        {"reset-to-landscape", {}, "page\nendpage\nreset orientation=2\npage\nendpage\nclosedoc\n"},
        {"no-initial-data-function", {{"param-index", "1"}}, kOnePage, "NO1414.INI"},
    };
    for (const GoldenCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto core = Core(Job(c.changes, c.config));
        ASSERT_TRUE(core);
        std::string error;
        const auto list = driver::ParseDisplayList(c.list, error);
        ASSERT_TRUE(list) << error;
        EXPECT_EQ(core->Play(*list), 1);
        // The list ends by closing the document, so the state block must be gone once Play
        // returns. The log is taken after that and includes the closing calls.
        EXPECT_EQ(core->state(), nullptr);
        dspltest::ExpectGolden(c.name, TakeLog());
    }
}

class DsplStartDocTest : public DsplFixture {};

// A drawing module without the optional function 1414 starts the same document, only without that call:
// its log is the full module's log less the 1414 line.
TEST_F(DsplStartDocTest, DrawingModuleWithoutInitialDataFunctionStartsWithoutTheCall) {
    // Runs the same job under either settings file and returns the log from start to close. The
    // param-index of 1 selects a record that has initial data, without which the full module would
    // have no 1414 call to compare.
    const auto startLog = [this](const char* config) {
        auto core = Core(Job({{"param-index", "1"}}, config));
        EXPECT_TRUE(core);
        // The lambda returns a string, and the ASSERT macros work only where the function returns
        // void. The early return takes their place and keeps the lines below off a null core.
        if (!core)
            return std::string();
        EXPECT_EQ(core->StartDoc(), 1) << config;
        EXPECT_NE(core->state(), nullptr);
        if (core->state() != nullptr) {
            // The slot of the optional function must be null exactly when the module lacks it.
            // Checking equality with the config tests both directions in one line.
            EXPECT_EQ(core->state()->drawing[dspl::DrawingSlot(dspl::kOptionalDrawingOrdinal)] == nullptr,
                      std::string(config) == "NO1414.INI");
        }
        EXPECT_EQ(core->CloseDoc(), 1);
        return TakeLog();
    };
    std::string full = startLog("ORBDRV.INI");
    const std::string without = startLog("NO1414.INI");
    const std::string call = "draw 1414 InitialData(";
    const std::size_t at = full.find(call);
    ASSERT_NE(at, std::string::npos) << "the record has initial data\n" << full;
    // Removes the line together with its newline: the count runs from the start of the call to one
    // past the next line end. With no newline left, npos + 1 wraps to 0, the count becomes very
    // large and erase stops at the end of the text.
    full.erase(at, full.find('\n', at) + 1 - at);
    EXPECT_EQ(without, full);
}

TEST_F(DsplStartDocTest, FillsTheStateBlock) {
    // Both options differ from the defaults, so the fields that depend on them cannot pass just by
    // being zero.
    auto core = Core(Job({{"dash-options", "0x02"}, {"render-options", "0x80"}}));
    ASSERT_TRUE(core);
    ASSERT_EQ(core->StartDoc(), 1);
    const DsplState* s = core->state();
    ASSERT_NE(s, nullptr);
    // The first entry of the table must be the very function the module exports as ordinal 1. Both
    // sides are cast to plain pointers because their function types differ.
    EXPECT_EQ(reinterpret_cast<void*>(s->table.startDoc),
              reinterpret_cast<void*>(host::GetProcAddress(core->dsplmod(), host::MAKEINTRESOURCEA(1))));
    EXPECT_EQ(s->table.nop5, s->table.nop22);
    EXPECT_EQ(s->constant500, 500u);
    EXPECT_EQ(s->constant500Copy, 500u);
    EXPECT_EQ(s->forHost100, 0x500000u);
    EXPECT_EQ(s->forHost104, 0u);
    EXPECT_EQ(s->forHost108, 248u);
    EXPECT_EQ(s->forHost112, 248u);
    EXPECT_EQ(s->rotation, 0u);
    EXPECT_EQ(s->pageWidth, 300);
    EXPECT_EQ(s->pageHeight, 400);
    EXPECT_EQ(s->pageOffset, 20) << "600 / 30";
    // A sixth of the resolution: 600 / 6 = 100 in both directions.
    EXPECT_EQ(s->xSixth, 100);
    EXPECT_EQ(s->ySixth, 100);
    EXPECT_EQ(s->xResolution, 600);
    EXPECT_EQ(s->yResolution, 600);
    EXPECT_EQ(s->jobValueHigh, 0x0003) << "the output module's job value 0x00030001";
    EXPECT_EQ(s->jobValueLow, 0x0001);
    EXPECT_EQ(s->bandHeight, 64);
    EXPECT_EQ(s->bandDivisor, 1);
    // The option's bit is stored as it is, 0x80, and not turned into 1.
    EXPECT_EQ(s->widening, 0x80u);
    EXPECT_EQ(s->shrinkNullPen, 0u);
    EXPECT_NE(s->drawingModule, nullptr);
    EXPECT_NE(s->outputModule, nullptr);
    EXPECT_EQ(s->outputModule2, s->outputModule) << "two references to one module";
    EXPECT_EQ(s->paramSelector, 1);
    EXPECT_EQ(s->renderParamsName, 0) << "cleared once the output module was asked";
    EXPECT_NE(s->drawingInstance, nullptr);
    EXPECT_NE(s->outputInstance, nullptr);
    EXPECT_NE(s->patternGenerator, nullptr);
    EXPECT_EQ(s->dashFlags & 1, 1u);
    // The drawing array and kDrawingOrdinals share one order, so the index of an empty slot gives
    // the ordinal to report. This module has the optional function too, so no slot may be null.
    for (int i = 0; i < kDrawingFunctionCount; ++i)
        EXPECT_NE(s->drawing[i], nullptr) << "ordinal " << dspl::kDrawingOrdinals[i];
    for (host::FARPROC f : {s->output10, s->output14, s->output11, s->output13, s->output100, s->output101,
                            s->output2000, s->output2100, s->output2200})
        EXPECT_NE(f, nullptr);
    EXPECT_EQ(core->CloseDoc(), 1);
    EXPECT_EQ(core->state(), nullptr);
}

TEST_F(DsplStartDocTest, PageSizeFollowsOrientationAndRotation) {
    // Orientation 2 and rotation 1 each swap the 300 x 400 page, and together they cancel: 300 x
    // 400 becomes 400 x 300 and then 300 x 400 again. The state's rotation follows the rotation
    // value alone, even when the sides come out unswapped.
    const struct {
        const char* orientation;
        const char* rotation;
        host::LONG width, height;
    } cases[] = {{"1", "0", 300, 400}, {"2", "0", 400, 300}, {"1", "1", 400, 300}, {"2", "1", 300, 400}};
    for (const auto& c : cases) {
        auto core = Core(Job({{"orientation", c.orientation}, {"rotation", c.rotation}}));
        ASSERT_TRUE(core);
        ASSERT_EQ(core->StartDoc(), 1);
        EXPECT_EQ(core->state()->pageWidth, c.width) << c.orientation << "/" << c.rotation;
        EXPECT_EQ(core->state()->pageHeight, c.height) << c.orientation << "/" << c.rotation;
        EXPECT_EQ(core->state()->rotation, c.rotation[0] == '1' ? 1u : 0u);
        EXPECT_EQ(core->CloseDoc(), 1);
    }
}

TEST_F(DsplStartDocTest, SubstitutedPaperTakesTheReferenceSizeAndRotation) {
    // The size of a substituted paper follows the horizontal resolution alone. Going from 600 to
    // 300 dpi in x halves both sides, 4962 x 7014 to 2481 x 3507, although the vertical resolution
    // is still 600. The rows that keep 300 x 400 are those in which no substitution takes place.
    const struct {
        dspltest::Changes changes;
        host::DWORD rotation;
        host::LONG width, height;
    } cases[] = {
        {{{"paper", "70"}}, 0, 4962, 7014},                          // A4 at 600 dpi
        {{{"paper", "70"}, {"orientation", "2"}}, 0, 4962, 7014},    // orientation plays no part
        {{{"paper", "70"}, {"model-info", "2"}}, 1, 4962, 3498},     // A5, listed turned: swapped
        {{{"paper", "70"}, {"x-resolution", "300"}}, 0, 2481, 3507}, // at the horizontal resolution
        {{{"paper", "70"}, {"page-options", "0x01"}}, 0, 300, 400},  // substitution off
        {{{"paper", "256"}}, 0, 300, 400},                           // never substituted
        {{{"paper", "1000"}}, 0, 300, 400},                          // never substituted
        {{{"paper", "9"}}, 0, 300, 400},                             // no flag 0x02
        {{{"paper", "70"}, {"model-info", "5"}}, 0, 300, 400},       // reference paper not listed
    };
    for (const auto& c : cases) {
        auto core = Core(Job(c.changes));
        ASSERT_TRUE(core);
        ASSERT_EQ(core->StartDoc(), 1);
        EXPECT_EQ(core->state()->rotation, c.rotation) << c.width << "x" << c.height;
        EXPECT_EQ(core->state()->pageWidth, c.width);
        EXPECT_EQ(core->state()->pageHeight, c.height);
        EXPECT_EQ(core->CloseDoc(), 1);
    }
}

// The paper-size table is the third block of a start that substitutes; without it the job keeps its own
// size rather than failing.
TEST_F(DsplStartDocTest, PaperKeepsItsSizeWhenThePaperTableCannotBeCopied) {
    auto core = Core(Job({{"paper", "70"}}));
    ASSERT_TRUE(core);
    // The first two allocations of a start are the state block and the ModelInfo copy, so the
    // third is the paper table. The variable is set after the core is made, so that the
    // allocations of StartDoc are the ones counted. It is removed when the failure happens, which
    // is why finding it unset afterwards proves that the copy was tried.
    setenv("ORB_FAIL_GLOBALALLOC", "3", 1);
    ASSERT_EQ(core->StartDoc(), 1);
    EXPECT_EQ(std::getenv("ORB_FAIL_GLOBALALLOC"), nullptr) << "the table's copy was not attempted";
    // With the table, this job would get 4962 x 7014, as in the test above. The job's own 300 x
    // 400 shows that the substitution was dropped.
    EXPECT_EQ(core->state()->rotation, 0u);
    EXPECT_EQ(core->state()->pageWidth, 300);
    EXPECT_EQ(core->state()->pageHeight, 400);
    EXPECT_EQ(core->CloseDoc(), 1);
}

TEST_F(DsplStartDocTest, WithoutJobObjectsTheRenderParamsStandIn) {
    auto core = Core(Job({{"model-info", "0x4001"}}));
    ASSERT_TRUE(core);
    ASSERT_EQ(core->StartDoc(), 1);
    const DsplState* s = core->state();
    // In a normal start this field is cleared to 0 after the output module has been asked. Here it
    // keeps its 100, because that step is skipped.
    EXPECT_EQ(s->renderParamsName, 100) << "the output module was not asked";
    // Joins the two halves again. The value comes from the render parameters here, so the test
    // asks only that it is not 0.
    const host::DWORD value = host::DWORD{s->jobValueHigh} << 16 | s->jobValueLow;
    const std::string log = TakeLog();
    EXPECT_EQ(log.find("out 100"), std::string::npos) << log;
    EXPECT_NE(value, 0u);
    EXPECT_EQ(core->CloseDoc(), 1);
}

TEST_F(DsplStartDocTest, NullHostRecordFails) {
    auto core = Core(Job());
    ASSERT_TRUE(core);
    using StartDoc = host::LONG(WINAPI*)(DsplHost*);
    // Fetched by ordinal and called directly, because the core's own StartDoc would pass its host
    // record and could not be given a null one.
    auto startDoc = host::ProcAs<StartDoc>(host::GetProcAddress(core->dsplmod(), host::MAKEINTRESOURCEA(1)));
    ASSERT_NE(startDoc, nullptr);
    EXPECT_EQ(startDoc(nullptr), 0);
    // The refusal has to come before any module call, so the log stays empty.
    EXPECT_EQ(TakeLog(), "");
}

// Every failing step leaves nothing behind: no block, no module, no instance, no job object.
TEST_F(DsplStartDocTest, EachFailingStepReleasesWhatWasAcquired) {
    // Each row breaks one step of the start, and the two log texts mark the place: the reached
    // call must appear and the notReached call must not. With out100.2=0, for example, the second
    // job object is asked for but the request numbered 10 never follows. Rows with an empty
    // reached text fail before the first module call.
    const struct {
        const char* what;
        const char* config;
        dspltest::Changes changes;
        const char* results;
        const char* reached; // the call that fails or, when none does, the last one made ("" for none)
        const char* notReached;
        const char* failingAllocation = ""; // ORB_FAIL_GLOBALALLOC: the allocation that fails
    } cases[] = {
        {"no memory for the block", "ORBDRV.INI", {}, "", "", "draw 1000", "1"},
        {"no memory for the ModelInfo copy", "ORBDRV.INI", {}, "", "", "draw 1000", "2"},
        {"no drawing-module key", "NODRAWKEY.INI", {}, "", "", "draw 1000"},
        {"no drawing-module file", "NODRAWFILE.INI", {}, "", "", "draw 1000"},
        {"no output-module key", "NOOUTKEY.INI", {}, "", "", "draw 1000"},
        {"drawing functions missing", "DRAWISOUT.INI", {}, "", "", "draw 1000"},
        {"ModelInfo missing", "ORBDRV.INI", {{"model-info", "9"}}, "", "", "draw 1000"},
        {"output functions missing", "OUTISDRAW.INI", {}, "", "", "draw 1000"},
        {"RenderParams missing", "ORBDRV.INI", {{"model-info", "4"}}, "", "", "draw 1000"},
        {"RenderParams of another version", "ORBDRV.INI", {{"model-info", "3"}}, "", "", "draw 1000"},
        {"no drawing instance", "ORBDRV.INI", {}, "1000=0", "draw 1000", "draw 1703"},
        {"initial data refused",
         "ORBDRV.INI",
         {{"param-index", "1"}},
         "1414=0x10000005",
         "draw 1414",
         "draw 1703"},
        {"start-up call refused", "ORBDRV.INI", {}, "1703=2", "draw 1703", "out 100"},
        {"no job object K", "ORBDRV.INI", {}, "out100.1=0", "out 100 JobObject(1", "out 100 JobObject(2"},
        {"no job object L", "ORBDRV.INI", {}, "out100.2=0", "out 100 JobObject(2", "out 100 JobObject(10"},
        {"no output instance", "ORBDRV.INI", {}, "out10=-1", "out 10 Create", "out 14"},
        {"output function 100 missing", "NOOUT100.INI", {}, "", "draw 1703", "out 100"},
        {"output function 101 missing", "NOOUT101.INI", {}, "", "draw 1703", "out 100"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Set for each row, so an empty text also clears the result left by the row before.
        SetResults(c.results);
        auto core = Core(Job(c.changes, c.config));
        ASSERT_TRUE(core);
        if (*c.failingAllocation != '\0')
            setenv("ORB_FAIL_GLOBALALLOC", c.failingAllocation, 1);
        EXPECT_EQ(core->StartDoc(), 0);
        // Holds for rows that set no variable as well. For the others it proves that the start got
        // as far as the allocation that was to fail.
        EXPECT_EQ(std::getenv("ORB_FAIL_GLOBALALLOC"), nullptr) << "the allocation was not made";
        EXPECT_EQ(core->host().state, nullptr);
        // A handle can be found only while a module is loaded. The start takes two references to
        // the output module, and releasing just one of them would leave it loaded and fail here.
        for (const char* module : {"RECDRAW.DLL", "RECOUT.DLL", "NO1414.DLL", "NOOUT100.DLL", "NOOUT101.DLL"})
            EXPECT_EQ(host::GetModuleHandleA(module), nullptr) << module << " still loaded";
        const std::string log = TakeLog();
        // An empty text is found in any log, so there is nothing to test in those rows.
        if (*c.reached != '\0') {
            EXPECT_NE(log.find(c.reached), std::string::npos) << log;
        }
        EXPECT_EQ(log.find(c.notReached), std::string::npos) << log;
        // Counts the places where a text occurs. Each search starts one character after the last
        // hit, so the loop moves on and stops at npos.
        const auto count = [&log](const std::string& text) {
            std::size_t n = 0;
            for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
                ++n;
            return n;
        };
        // Instances are matched by number, not by order. Rows that fail before an instance is made
        // have 0 on both sides and still pass.
        EXPECT_EQ(count(") = H"), count("draw 1001 Destroy()")) << "every instance made is destroyed\n"
                                                                << log;
        // The text includes the returned K, so a request that was refused is not counted and needs
        // no release. Job object L is checked in the same way: when its request fails, K has
        // already been acquired and must still be released once.
        EXPECT_EQ(count("JobObject(1, host, config, 0, 0, 0x0) = K"), count("Release(1, K)")) << log;
        EXPECT_EQ(count("JobObject(2, host, config, 0, 0, 0x0) = L"), count("Release(2, L)")) << log;
    }
}

} // namespace
