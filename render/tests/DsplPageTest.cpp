// Tests of the rendering module's pages: transforms and bands, tone curves, page blocks, failures.
#include "render/tests/DsplFixture.h"

#include "host/base/module/Module.h"
#include "render/dspl/PageSetup.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

using dspltest::DsplFixture;

// A document started on a job, for the page and document entries.
class DsplPageTest : public DsplFixture {
protected:
    // Failure to start is recorded but does not stop the test, and the core is returned as it is,
    // possibly null or without a state block. That is why callers assert both the core and its
    // state before going on.
    std::unique_ptr<driver::DriverCore> Started(dspltest::Changes changes = {}) {
        auto core = Core(Job(changes));
        if (core == nullptr || core->StartDoc() != 1)
            ADD_FAILURE() << "the document does not start";
        // Drops the lines logged while the document started, so a test's first TakeLog begins with
        // its own calls.
        TakeLog();
        return core;
    }
    // The log line of the call that contains `call`, or "".
    static std::string LineOf(const std::string& log, const std::string& call) {
        // The first matching line wins and comes back without its newline. When several calls
        // match, the later ones are not looked at.
        std::istringstream lines(log);
        for (std::string line; std::getline(lines, line);) {
            if (line.find(call) != std::string::npos)
                return line;
        }
        return "";
    }
};

// Runs all eight combinations of the three settings. The expected transform comes from
// ChoosePageTransform itself, so this test checks that StartPage picks the right arguments from
// the job, stores the answer in the block and sends the same six values to the drawing module. It
// does not check the transform values on their own.
TEST_F(DsplPageTest, TransformAndBandsFollowRotationOrientationAndTurn) {
    for (int rotated = 0; rotated < 2; ++rotated) {
        for (int portrait = 0; portrait < 2; ++portrait) {
            for (int turn = 0; turn < 2; ++turn) {
                SCOPED_TRACE(::testing::Message()
                             << "rotated " << rotated << " portrait " << portrait << " turn " << turn);
                auto core = Started({{"rotation", rotated ? "1" : "0"},
                                     {"orientation", portrait ? "1" : "2"},
                                     {"page-options", turn ? "0x10" : "0"}});
                ASSERT_TRUE(core && core->state());
                host::DWORD bands[2] = {};
                ASSERT_EQ(core->StartPage(bands), 1);
                const DsplState* s = core->state();
                const dspl::PageTransform expected =
                    dspl::ChoosePageTransform(rotated, portrait, turn, s->pageWidth, s->pageHeight, 20);
                EXPECT_EQ(s->transformCase, expected.caseNumber);
                EXPECT_TRUE(std::equal(expected.values.begin(), expected.values.end(), s->transform));
                // Bands run along the host's height (400) in cases 1 and 2, along its width (300) otherwise.
                EXPECT_EQ(bands[0], 64u);
                // The extent gets the margin of 20 and is rounded up to whole bands of 64. Height:
                // 400 + 20 = 420, which needs 7 bands, or 448. Width: 300 + 20 = 320, which is
                // exactly 5 bands.
                EXPECT_EQ(bands[1], expected.caseNumber <= 2 ? 7u : 5u);
                EXPECT_EQ(s->bandExtent, expected.caseNumber <= 2 ? 448 : 320);
                EXPECT_EQ(s->pageOpen & 1, 1u);
                EXPECT_EQ(s->originX, 0);
                EXPECT_EQ(LineOf(TakeLog(), "draw 1408"),
                          "draw 1408 Transform({" + std::to_string(expected.values[0]) + ", " +
                              std::to_string(expected.values[1]) + ", " + std::to_string(expected.values[2]) +
                              ", " + std::to_string(expected.values[3]) + ", " +
                              std::to_string(expected.values[4]) + ", " + std::to_string(expected.values[5]) +
                              "}) = 0");
                EXPECT_EQ(core->EndDoc(), 1);
            }
        }
    }
}

// Read as pairs, the curves of levels 4 and 5 are those of levels 2 and 1 with the two numbers of
// each pair swapped: 76, 102 at level 2 becomes 102, 76 at level 4. Levels 0, 3 and 6 have no
// curve, yet the call is still made, with null, so the log line must exist for them too.
TEST_F(DsplPageTest, ToneCurveByLevel) {
    const struct {
        const char* level;
        const char* sent;
    } cases[] = {
        {"0", "null"},
        {"1", "{0, 0, 51, 102, 153, 204, 255, 255}"},
        {"2", "{0, 0, 76, 102, 153, 178, 255, 255}"},
        {"3", "null"},
        {"4", "{0, 0, 102, 76, 178, 153, 255, 255}"},
        {"5", "{0, 0, 102, 51, 204, 153, 255, 255}"},
        {"6", "null"},
    };
    for (const auto& c : cases) {
        auto core = Started({{"tone-level", c.level}});
        ASSERT_TRUE(core && core->state());
        host::DWORD bands[2] = {};
        ASSERT_EQ(core->StartPage(bands), 1);
        EXPECT_EQ(LineOf(TakeLog(), "draw 1411"), std::string("draw 1411 ToneCurve(") + c.sent + ") = 0")
            << c.level;
        EXPECT_EQ(core->EndDoc(), 1);
    }
}

// The heights sit on both sides of a band edge once the margin of 20 is added: 44 + 20 = 64 fills
// one band exactly, and 45 + 20 = 65 needs a second. In the same way 108 gives 128 and two bands,
// while 109 gives 129 and three, an extent of 192.
TEST_F(DsplPageTest, BandCountAtTheBandBoundary) {
    const struct {
        const char* height; // + g = 20
        host::DWORD bands;
        host::LONG extent;
    } cases[] = {{"1", 1, 64}, {"44", 1, 64}, {"45", 2, 128}, {"108", 2, 128}, {"109", 3, 192}};
    for (const auto& c : cases) {
        auto core = Started({{"page-height", c.height}});
        ASSERT_TRUE(core && core->state());
        host::DWORD bands[2] = {};
        ASSERT_EQ(core->StartPage(bands), 1);
        EXPECT_EQ(bands[1], c.bands) << c.height;
        EXPECT_EQ(core->state()->bandExtent, c.extent) << c.height;
        EXPECT_EQ(core->EndDoc(), 1);
    }
}

// The sixth and seventh values depend on the resolutions. Without mode bit 0x80000 they scale with
// the resolution: 100 at the default 600 dpi and 50 at 300. With the bit, equal resolutions give
// 100 and 100 whatever their size, and 300 by 600 gives 200 and 100. The last row makes call 1100
// answer a band of 32, which must replace the 64 in the second place.
TEST_F(DsplPageTest, OutputPageBlock) {
    const struct {
        dspltest::Changes changes;
        const char* results;
        const char* block;
    } cases[] = {
        {{}, "", "{11, 64, 12, 13, 14, 100, 100, 0, 0, 0, 0, 0}"},
        {{{"x-resolution", "300"}, {"y-resolution", "300"}},
         "",
         "{11, 64, 12, 13, 14, 50, 50, 0, 0, 0, 0, 0}"},
        {{{"x-resolution", "300"}, {"y-resolution", "300"}, {"mode-bits", "0x80000"}},
         "",
         "{11, 64, 12, 13, 14, 100, 100, 0, 0, 0, 0, 0}"},
        {{{"x-resolution", "300"}, {"y-resolution", "600"}, {"mode-bits", "0x80000"}},
         "",
         "{11, 64, 12, 13, 14, 200, 100, 0, 0, 0, 0, 0}"},
        {{{"mode-bits", "0x80000"}}, "", "{11, 64, 12, 13, 14, 100, 100, 0, 0, 0, 0, 0}"},
        {{}, "1100.band=32", "{11, 32, 12, 13, 14, 100, 100, 0, 0, 0, 0, 0}"}, // read after the call
    };
    for (const auto& c : cases) {
        SetResults(c.results);
        auto core = Started(c.changes);
        ASSERT_TRUE(core && core->state());
        host::DWORD bands[2] = {};
        ASSERT_EQ(core->StartPage(bands), 1);
        EXPECT_EQ(LineOf(TakeLog(), "out 2100"), std::string("out 2100 PageSetup(O, ") + c.block + ") = 1");
        EXPECT_EQ(core->EndDoc(), 1);
    }
}

// Each row makes one call of the page start fail, and StartPage must answer 0. Only a failing 1100
// leaves the open bit clear; after any of the later failures the page counts as open, so the
// document end still has a page to close. For call 2100 the low 16 bits matter: 0x10000 leaves 0
// and 0x8001 is -32767 as a signed value, and both are failures like a plain 0.
TEST_F(DsplPageTest, StartPageFailures) {
    const struct {
        const char* results;
        bool pageOpen;
    } cases[] = {{"1100=1", false},        {"1103=1", true},   {"out2100=0", true}, {"out2100=0x10000", true},
                 {"out2100=0x8001", true}, {"out11=-1", true}, {"1408=1", true},    {"1411=1", true}};
    for (const auto& c : cases) {
        SetResults(c.results);
        auto core = Started();
        ASSERT_TRUE(core && core->state());
        host::DWORD bands[2] = {};
        EXPECT_EQ(core->StartPage(bands), 0) << c.results;
        EXPECT_EQ(core->state()->pageOpen & 1, c.pageOpen ? 1u : 0u) << c.results;
        // The forced failure is taken away first, so that EndDoc is judged on its own.
        SetResults("");
        EXPECT_EQ(core->EndDoc(), 1);
    }
}

// Clips are restored one at a time until the count is used up or a restore fails, and the count
// drops only after a success. With two saved clips, a failing first call means one attempt and 2
// left; a failing second call means two attempts and 1 left. In both cases the page end still
// follows.
TEST_F(DsplPageTest, EndPageRestoresSavedClipsFirst) {
    const struct {
        const char* results;
        int restores;
        host::WORD savedAfter;
    } cases[] = {{"", 2, 0}, {"1601@1=1", 1, 2}, {"1601@2=1", 2, 1}};
    for (const auto& c : cases) {
        SetResults(c.results);
        auto core = Started();
        ASSERT_TRUE(core && core->state());
        host::DWORD bands[2] = {};
        ASSERT_EQ(core->StartPage(bands), 1);
        // The count is set directly in the block, which stands in for two clips saved by drawing
        // calls.
        core->state()->savedClips = 2;
        // Removes the lines of the page start, so the counting below sees only what EndPage does.
        TakeLog();
        EXPECT_EQ(core->EndPage(), 1) << "a clip that cannot be restored does not fail the page";
        const std::string log = TakeLog();
        std::size_t restores = 0;
        for (std::size_t at = log.find("RestoreClip"); at != std::string::npos;
             at = log.find("RestoreClip", at + 1))
            ++restores;
        EXPECT_EQ(restores, static_cast<std::size_t>(c.restores)) << c.results << "\n" << log;
        EXPECT_LT(log.find("RestoreClip"), log.find("draw 1101 PageEnd")) << log;
        EXPECT_EQ(core->state()->savedClips, c.savedAfter) << c.results;
        EXPECT_EQ(core->state()->pageOpen & 1, 0u);
        EXPECT_EQ(core->EndDoc(), 1);
    }
}

// A failure in either module, the drawing module's 1101 or the output module's 13, makes the page
// end answer 0. The document must still close once the forced result is gone.
TEST_F(DsplPageTest, EndPageFailures) {
    for (const char* results : {"1101=1", "out13=-1"}) {
        SetResults(results);
        auto core = Started();
        ASSERT_TRUE(core && core->state());
        host::DWORD bands[2] = {};
        ASSERT_EQ(core->StartPage(bands), 1);
        EXPECT_EQ(core->EndPage(), 0) << results;
        SetResults("");
        EXPECT_EQ(core->CloseDoc(), 1);
    }
}

// Both ways of ending release the state block and close the output instance. They differ in the
// open page: EndDoc has the drawing module close it, and does so before destroying the drawing
// instance, while CloseDoc skips that call.
TEST_F(DsplPageTest, EndDocClosesAnOpenPageCloseDocDoesNot) {
    for (bool end : {true, false}) {
        auto core = Started();
        ASSERT_TRUE(core && core->state());
        host::DWORD bands[2] = {};
        ASSERT_EQ(core->StartPage(bands), 1);
        TakeLog();
        EXPECT_EQ(end ? core->EndDoc() : core->CloseDoc(), 1);
        EXPECT_EQ(core->state(), nullptr);
        const std::string log = TakeLog();
        const std::size_t closed = log.find("draw 1102 ClosePage()");
        EXPECT_EQ(closed != std::string::npos, end) << log;
        if (end) {
            EXPECT_LT(closed, log.find("draw 1001 Destroy()")) << log;
        }
        EXPECT_NE(log.find("out 14 Close(O)"), std::string::npos) << log;
    }
}

// When closing the page or destroying the drawing instance fails, EndDoc answers 0 and keeps both
// the state block and the loaded drawing module. This is what lets the caller try again: the
// second EndDoc, without the forced failure, succeeds and unloads the module.
TEST_F(DsplPageTest, DocumentEndFailingInTheDrawingModuleReleasesNothing) {
    for (const char* results : {"1001=1", "1102=1"}) {
        SetResults(results);
        auto core = Started();
        ASSERT_TRUE(core && core->state());
        host::DWORD bands[2] = {};
        ASSERT_EQ(core->StartPage(bands), 1);
        EXPECT_EQ(core->EndDoc(), 0) << results;
        ASSERT_NE(core->state(), nullptr);
        EXPECT_NE(host::GetModuleHandleA("RECDRAW.DLL"), nullptr);
        SetResults("");
        EXPECT_EQ(core->EndDoc(), 1);
        EXPECT_EQ(host::GetModuleHandleA("RECDRAW.DLL"), nullptr);
    }
}

// Calls the entries straight through the function table, because the core's own methods pass a
// valid record. Missing records and blocks must be answered with 0 before anything is read through
// them, while the two nop entries answer 1 even for a null record.
TEST_F(DsplPageTest, EntriesWithoutARecordOrBlock) {
    auto core = Started();
    ASSERT_TRUE(core && core->state());
    const DsplFunctionTable table = core->state()->table;
    host::DWORD bands[2] = {};
    EXPECT_EQ(table.startPage(nullptr, bands), 0);
    EXPECT_EQ(table.endPage(nullptr), 0);
    EXPECT_EQ(table.closeDoc(nullptr), 0);
    EXPECT_EQ(table.endDoc(nullptr), 0);
    EXPECT_EQ(table.resetDoc(nullptr, &core->host()), 0);
    EXPECT_EQ(table.resetDoc(&core->host(), nullptr), 0);
    EXPECT_EQ(table.nop5(nullptr, 1, 2, 3), 1);
    EXPECT_EQ(table.nop22(nullptr, 1, 2, 3), 1);
    // Value initialization leaves the state pointer null, so the record itself is valid but leads
    // to no block.
    DsplHost empty{};
    EXPECT_EQ(table.closeDoc(&empty), 0) << "a record without a block";
    EXPECT_EQ(table.endDoc(&empty), 0);
    // The refused calls must not have touched the real document, which still closes normally.
    EXPECT_EQ(core->CloseDoc(), 1);
}

// A reset gives the core a new host record, but the state block stays at the same address and is
// handed to the new record. Pointers to the block therefore survive a reset, while pointers to the
// old record should not be used afterwards.
TEST_F(DsplPageTest, ResetDocMovesTheBlockAndRecreatesTheOutputInstance) {
    auto core = Started();
    ASSERT_TRUE(core && core->state());
    DsplState* block = core->state();
    // Kept for comparing addresses only; it is not read through after the reset.
    DsplHost* old = &core->host();
    EXPECT_EQ(core->ResetDoc({{"orientation", "2"}}), 1);
    EXPECT_NE(&core->host(), old);
    EXPECT_EQ(core->host().state, block);
    const std::string log = TakeLog();
    // Comparing the whole log also fixes the order: both job objects exist before the output
    // instance is recreated, and both are released after it. An extra call, such as one to the
    // drawing module, would fail the test.
    EXPECT_EQ(log, "out 100 JobObject(1, host, config, 0, 0, 0x0) = K\n"
                   "out 100 JobObject(2, host, config, 0, 0, 0x0) = L\n"
                   "out 2200 Recreate(&O, K, L, O) = 0\n"
                   "out 101 Release(1, K) = 0\n"
                   "out 101 Release(2, L) = 0\n"
                   "core DsplResetDoc = 1\n");
    EXPECT_EQ(core->EndDoc(), 1);
}

// Each row fails one step further on, and exactly the objects obtained so far must be released:
// none when the first is refused, K when the second is refused, and K and L when the recreation
// fails. The document stays usable, so EndDoc still succeeds.
TEST_F(DsplPageTest, ResetDocFailuresReleaseTheJobObjects) {
    const struct {
        const char* results;
        const char* log;
    } cases[] = {
        {"out100.1=0", "out 100 JobObject(1, host, config, 0, 0, 0x0) = null\ncore DsplResetDoc = 0\n"},
        {"out100.2=0", "out 100 JobObject(1, host, config, 0, 0, 0x0) = K\nout 100 JobObject(2, host, "
                       "config, 0, 0, 0x0) = null\n"
                       "out 101 Release(1, K) = 0\ncore DsplResetDoc = 0\n"},
        {"out2200=-1",
         "out 100 JobObject(1, host, config, 0, 0, 0x0) = K\nout 100 JobObject(2, host, config, 0, 0, 0x0) = "
         "L\n"
         "out 2200 Recreate(&O, K, L, O) = -1\nout 101 Release(1, K) = 0\nout 101 Release(2, L) = 0\n"
         "core DsplResetDoc = 0\n"},
    };
    for (const auto& c : cases) {
        auto core = Started();
        ASSERT_TRUE(core && core->state());
        // Set only after the document has started, so that the forced failure hits the reset and
        // not the start.
        SetResults(c.results);
        EXPECT_EQ(core->ResetDoc({}), 0);
        EXPECT_EQ(TakeLog(), c.log) << c.results;
        SetResults("");
        EXPECT_EQ(core->EndDoc(), 1);
    }
}

// Option bit 0x04 turns tracking on and 0x10 asks for a turn. Without tracking, the new
// orientation and turn are copied and the alternation stays. With it, an unchanged orientation
// changes nothing, and a pending alternation brings back the saved pair and clears the flag.
// Otherwise the flag is set and the orientation becomes the opposite of the saved one, even where
// the record says otherwise: with 2 saved and 2 requested the result is 1.
TEST_F(DsplPageTest, ResetDocTracksTheOrientation) {
    struct Before {
        host::WORD current, turn, hostValue, saved, savedTurn;
        host::DWORD alternation;
    };
    // The saved orientation and saved turn are not compared after the reset.
    struct After {
        host::WORD current, turn;
        host::DWORD alternation;
    };
    // In the rows named "set" the host value is 1 or 2, and in those named "not set" it is 0 or 3.
    // With orientation 1 saved, the turn comes out as 1 when exactly one of the turn option and
    // "set" holds; with 2 saved it is the other way round. Values such as 5, 6 and 7 are no real
    // orientations or turns, so they show that a value was carried over and not computed.
    const struct {
        const char* what;
        const char* pageOptions; // of the new record
        const char* orientation;
        Before before;
        After after;
    } cases[] = {
        {"tracking off: copied", "0x10", "2", {1, 0, 0, 0, 0, 0}, {2, 1, 0}},
        {"tracking off, no turn", "0x00", "1", {2, 1, 0, 0, 0, 1}, {1, 0, 1}},
        {"same orientation: unchanged", "0x04", "2", {2, 7, 0, 1, 0, 1}, {2, 7, 1}},
        {"alternation: saved values back", "0x04", "2", {1, 0, 0, 5, 6, 1}, {5, 6, 0}},
        {"saved 1, not set, no turn", "0x04", "2", {1, 0, 0, 1, 0, 0}, {2, 0, 1}},
        {"saved 1, not set, turn", "0x14", "2", {1, 0, 3, 1, 0, 0}, {2, 1, 1}},
        {"saved 1, set, no turn", "0x04", "2", {1, 0, 1, 1, 0, 0}, {2, 1, 1}},
        {"saved 1, set, turn", "0x14", "2", {1, 0, 2, 1, 0, 0}, {2, 0, 1}},
        {"saved 2, not set, no turn", "0x04", "2", {1, 0, 0, 2, 0, 0}, {1, 1, 1}},
        {"saved 2, set, no turn", "0x04", "2", {1, 0, 2, 2, 0, 0}, {1, 0, 1}},
        {"saved 2, set, turn", "0x14", "1", {2, 0, 1, 2, 0, 0}, {1, 1, 1}},
    };
    for (const auto& c : cases) {
        auto core = Started();
        ASSERT_TRUE(core && core->state());
        // The block does not move during a reset, so this pointer can be used on both sides of it.
        DsplState* s = core->state();
        s->currentOrientation = c.before.current;
        s->currentTurn = c.before.turn;
        s->hostResetValue = c.before.hostValue;
        s->savedOrientation = c.before.saved;
        s->savedTurn = c.before.savedTurn;
        s->alternation = c.before.alternation;
        ASSERT_EQ(core->ResetDoc({{"page-options", c.pageOptions}, {"orientation", c.orientation}}), 1)
            << c.what;
        EXPECT_EQ(s->currentOrientation, c.after.current) << c.what;
        EXPECT_EQ(s->currentTurn, c.after.turn) << c.what;
        EXPECT_EQ(s->alternation, c.after.alternation) << c.what;
        EXPECT_EQ(core->EndDoc(), 1);
    }
}

TEST_F(DsplPageTest, NVDataOutForwardsAndReportsTheOutputResult) {
    auto core = Started();
    ASSERT_TRUE(core && core->state());
    using DataOut = host::LONG(WINAPI*)(host::DWORD, host::DWORD, host::DWORD, host::DWORD, DsplState*);
    // The entry is looked up by its ordinal, 1000, and called directly with the state block as its
    // last argument.
    auto dataOut = host::ProcAs<DataOut>(host::GetProcAddress(core->dsplmod(), host::MAKEINTRESOURCEA(1000)));
    ASSERT_NE(dataOut, nullptr);
    static const char kData[] = "abc";
    // The entry takes the address as a 32-bit value, so the array must lie where its address fits
    // in 32 bits. The static array has a fixed place outside the stack and outlives the calls.
    const auto data = static_cast<host::DWORD>(reinterpret_cast<host::ULONG_PTR>(kData));
    const struct {
        const char* results;
        host::LONG expected;
    } cases[] = {{"out2000=0", 1}, {"out2000=7", 1}, {"out2000=-1", 0}, {"out2000=0x80000000", 0}};
    // The sign of the output module's result decides: 0 and 7 are reported as 1, while -1 and
    // 0x80000000, the lowest 32-bit signed value, are reported as 0.
    for (const auto& c : cases) {
        SetResults(c.results);
        EXPECT_EQ(dataOut(data, 3, 5, 6, core->state()), c.expected) << c.results;
    }
    EXPECT_EQ(dataOut(data, 3, 5, 6, nullptr), 0) << "no block";
    // LineOf finds the first of the logged calls, the one that answered 0. The bytes 61 62 63 are
    // "abc" in hexadecimal, which shows that the data was reached through the narrowed address.
    EXPECT_EQ(LineOf(TakeLog(), "out 2000"), "out 2000 Data(O, [61 62 63], 3, 5, 6) = 0");
    SetResults("");
    EXPECT_EQ(core->EndDoc(), 1);

    std::ifstream job(jobPath, std::ios::binary);
    std::ostringstream written;
    written << job.rdbuf();
    // Two of the four rows are accepted, so "abc" appears twice; the refused calls and the one
    // without a block add nothing.
    EXPECT_EQ(written.str(), "abcabc") << "the data of the calls the output module accepted";
}

// The third page has no endpage, so it is closed by the document end and leaves its own line in
// place of "page 3".
TEST_F(DsplPageTest, PageDataReachesTheJobFile) {
    auto core = Core(Job());
    ASSERT_TRUE(core);
    std::string error;
    const auto list = driver::ParseDisplayList("page\nendpage\npage\nendpage\npage\nenddoc\n", error);
    ASSERT_TRUE(list) << error;
    EXPECT_EQ(core->Play(*list), 1);
    std::ifstream job(jobPath, std::ios::binary);
    std::ostringstream written;
    written << job.rdbuf();
    EXPECT_EQ(written.str(), "page 1\npage 2\npage closed at the end\n");
}

// The entry point is fetched by ordinal 2 and called with the four standard reasons, process
// detach (0), process attach (1), thread attach (2) and thread detach (3). A null module handle
// must not matter to it.
TEST_F(DsplPageTest, DllMainAcceptsEveryReason) {
    auto core = Core(Job());
    ASSERT_TRUE(core);
    auto dllMain =
        host::ProcAs<host::DllEntryProc>(host::GetProcAddress(core->dsplmod(), host::MAKEINTRESOURCEA(2)));
    ASSERT_NE(dllMain, nullptr);
    for (host::DWORD reason : {0u, 1u, 2u, 3u})
        EXPECT_EQ(dllMain(nullptr, reason, nullptr), 1);
}

} // namespace
