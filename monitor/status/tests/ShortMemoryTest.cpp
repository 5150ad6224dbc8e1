// Memory that runs out while the model makes status objects and picture sets: each allocation fails in
// turn, no exception leaves the model, and what it answers is one of its results.
#include "monitor/status/CStatusInfo.h"

#include "monitor/status/tests/StatusFixture.h"
#include "testing/AllocationFailure.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

using host::DWORD;

// A trace whose scopes are allocated, as the trace log's are.
class AllocatingTrace : public StatusTrace {
public:
    // The scopes drop whatever they are given. They exist only to be allocated, so tracing adds
    // failure points of its own to the model's operations.
    class NoLines : public Scope {
    public:
        void Line(std::string_view) override {}
        void Dump(const void*, std::size_t) override {}
    };
    // When this allocation fails, make_unique throws std::bad_alloc out of Open and into the
    // model, which has to contain it.
    std::unique_ptr<Scope> Open(const char*) override { return std::make_unique<NoLines>(); }
};

class ShortMemory : public statustest::StatusFixture {
protected:
    void SetUp() override {
        StatusFixture::SetUp();
        auto environment = std::make_shared<StatusEnvironment>();
        environment->trace = std::make_shared<AllocatingTrace>();
        environment->languageSection = "ENGLISH";
        // This replaces the fixture's default model, so it must come before SetProfileFile; a
        // profile set earlier would go with the old object.
        info = CStatusInfo(environment);
        info.SetProfileFile((root.path() + "/model.ini").c_str()); // the detail entries are filled
    }

    // Each allocation of step fails in turn; no exception may leave it.
    static void Sweep(const std::function<void()>& step, const std::function<void(bool failed)>& check) {
        // EXPECT_NO_THROW sits inside the swept step, so an escaping exception is recorded as a
        // test failure and the sweep can go on to the next allocation.
        EXPECT_TRUE(orbtest::SweepAllocationFailures([&] { EXPECT_NO_THROW(step()); }, check));
    }
};

TEST_F(ShortMemory, AStatusObjectIsMadeOrNotButNeverThrows) {
    const struct {
        const char* what;
        DWORD status; // printer status from a block, or an internal number without one
        bool block;
        std::size_t nodes;
    } cases[] = {
        {"two notification nodes", 2571, true, 2},
        {"ready", 1000, true, 1},
        {"internal status without a block", kInternalStatusUnreachable, false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Warning bits 0x20 shifted left by 16 give 0x200000, the auxValue of the first chained
        // row of 2571. The case without a block passes null instead of these bytes.
        const std::vector<host::BYTE> block =
            statustest::MakeStatusBlock({.status = static_cast<host::WORD>(c.status), .warningBits = 0x20});
        std::unique_ptr<CStatusObject> status;
        // Gathered over all runs of one case, because a single run that loses a node is enough to
        // prove the skipping.
        bool nodeSkipped = false;
        Sweep(
            [&] {
                status = c.block ? info.CreateStatusObject(kStatusChannel, block.data(),
                                                           static_cast<DWORD>(block.size()), 0)
                                 : info.CreateStatusObject(0, nullptr, 0, c.status);
            },
            [&](bool failed) {
                if (!failed) {
                    ASSERT_NE(status, nullptr);
                    EXPECT_EQ(status->nodes.size(), c.nodes);
                    return;
                }
                // With an allocation refused, having no object at all is an accepted answer; only
                // an object that does come back is checked further.
                if (status == nullptr)
                    return;
                EXPECT_EQ(status->row.statusNo, c.status) << "an object is the status asked for";
                EXPECT_LE(status->nodes.size(), c.nodes);
                nodeSkipped = nodeSkipped || status->nodes.size() < c.nodes;
            });
        // Only a case expecting several nodes must show a run in which the object survived with
        // fewer.
        if (c.nodes > 1) {
            EXPECT_TRUE(nodeSkipped) << "a node that cannot be allocated is skipped, the object kept";
        }
    }
}

TEST_F(ShortMemory, ARetargetedStatusChangesWholeOrNotAtAll) {
    // Made once, outside the sweep: the runs share this object and nothing sets it back to 4008
    // between them.
    auto status = Make({.status = 4008});
    ASSERT_NE(status, nullptr);
    int result = -1;
    Sweep([&] { result = info.ChangeStatusInfo(status.get(), kStatusReady); },
          [&](bool failed) {
              // A refused allocation may be one the change can do without, so result 1 is accepted
              // in a failed run too, but then the row must really be the new one.
              if (!failed || result == 1) {
                  EXPECT_EQ(result, 1);
                  EXPECT_EQ(status->row.statusNo, kStatusReady);
                  return;
              }
              EXPECT_EQ(result, 0);
              EXPECT_EQ(status->row.statusNo, 4008u) << "left as it was";
          });
}

TEST_F(ShortMemory, APictureSetIsWholeOrNone) {
    auto status = Make({.status = 4008});
    ASSERT_NE(status, nullptr);
    // 0x41 sets bits 0 and 6. kOverlayTable has key 7 for bit 6 but no key 1 for bit 0, so the
    // expected count of 2 is the number of set bits, not of pictures found.
    status->classEntry.overlayBits = 0x41; // two overlays
    std::unique_ptr<StatusPictureSet> set;
    Sweep([&] { set = status->GetPictureSet(); },
          [&](bool failed) {
              // Stricter than for status objects: a run with a refused allocation must give no
              // set, never one with fewer overlays.
              if (failed) {
                  EXPECT_EQ(set, nullptr) << "released";
                  return;
              }
              ASSERT_NE(set, nullptr);
              EXPECT_EQ(set->overlayCount, 2u);
          });
}

} // namespace
