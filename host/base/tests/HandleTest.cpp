// Tests of the handle table: an object lives until its handle closes, double closes, scoped handles.
#include "host/base/Handle.h"

#include "host/base/LastError.h"

#include <gtest/gtest.h>

namespace host {
namespace {

struct Probe : KernelObject {
    explicit Probe(bool& gone) : gone_(gone) {}
    ~Probe() override { gone_ = true; }
    // Refers to a flag in the test body, which must outlive the object so that it can still be
    // read after the destructor ran.
    bool& gone_;
};

TEST(HandleTable, ObjectLivesUntilItsHandleCloses) {
    bool gone = false;
    HANDLE h = InsertHandle(std::make_shared<Probe>(gone));
    ASSERT_NE(h, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_NE(ReferenceHandleAs<Probe>(h), nullptr);
    EXPECT_EQ(CloseHandle(h), TRUE);
    EXPECT_TRUE(gone);
    EXPECT_EQ(ReferenceHandle(h), nullptr);
}

TEST(HandleTable, ClosingTwiceFailsWithInvalidHandle) {
    bool gone = false;
    HANDLE h = InsertHandle(std::make_shared<Probe>(gone));
    ASSERT_EQ(CloseHandle(h), TRUE);
    // Cleared so that the error read below must come from the second close.
    SetLastError(0);
    EXPECT_EQ(CloseHandle(h), FALSE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST(HandleTable, UniqueHandleClosesOnScopeExit) {
    bool gone = false;
    {
        UniqueHandle owner(InsertHandle(std::make_shared<Probe>(gone)));
        EXPECT_TRUE(owner);
    }
    EXPECT_TRUE(gone);
}

} // namespace
} // namespace host
