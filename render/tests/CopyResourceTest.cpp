// Tests of resource copies: a zero-filled global block, short, empty and missing resources refused.
#include "render/drvkeys/CopyResource.h"

#include "host/base/GlobalMemory.h"
#include "host/base/module/Module.h"
#include "testing/TempRoot.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks CopyResource against a resource library loaded as data: which resources are copied, with
// what size and contents, and which give null. The fixture loads the library before each test and
// frees it afterwards.
class CopyResourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        module = host::LoadLibraryExA(ORB_KEY_RESOURCES, nullptr, host::LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(module, nullptr);
    }
    void TearDown() override {
        // A failed load still reaches this point, so the handle is tested before it is freed.
        if (module != nullptr)
            host::FreeLibrary(module);
    }
    orbtest::TempRoot root;
    host::HMODULE module = nullptr;
};

TEST_F(CopyResourceTest, CopiesIntoAZeroFilledGlobalBlock) {
    // 1777 bytes of type 523 is one more than the 1776 refused below, so the two tests together
    // fix the limit.
    for (auto [name, type, size] :
         {std::tuple<host::WORD, host::WORD, std::size_t>{3, 514, 10}, {2, 523, 1777}}) {
        void* copy = drvkeys::CopyResource(module, name, type);
        ASSERT_NE(copy, nullptr) << name;
        EXPECT_EQ(host::GlobalSize(copy), size);
        EXPECT_EQ(std::string(static_cast<const char*>(copy), size), std::string(size, 'a'));
        // GlobalFree returns null on success, which also shows that the copy is a global block.
        EXPECT_EQ(host::GlobalFree(copy), nullptr);
    }
}

TEST_F(CopyResourceTest, RefusesShortTypeFiveTwentyThreeEmptyAndMissingResources) {
    EXPECT_EQ(drvkeys::CopyResource(module, 1, 523), nullptr) << "1776 bytes of type 523";
    EXPECT_EQ(drvkeys::CopyResource(module, 4, 514), nullptr) << "empty";
    EXPECT_EQ(drvkeys::CopyResource(module, 5, 514), nullptr) << "no such name";
    EXPECT_EQ(drvkeys::CopyResource(module, 3, 513), nullptr) << "no such type";
    EXPECT_EQ(drvkeys::CopyResource(nullptr, 3, 514), nullptr) << "the program holds no such resource";
}

} // namespace
