// Tests of the driver core's resources: records chosen, substitutes, damaged resources read in bounds.
#include "render/dspl/HostResources.h"

#include "outside/driver/ResourceBuilder.h"
#include "testing/FuzzIterations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>

namespace {

using dspl::SelectRenderRecord;

// The argument goes into valueV and, added to 0x400, into the render data offset, so Record(10)
// has value 10 and offset 0x40A. A test can therefore tell from valueV alone which record was
// picked.
driver::RenderRecordSpec Record(host::WORD v) {
    return {0x400u + v, 0, v, 0, 0};
}

// Each value occurs once in both lists, so a wrong list, resolution or index shows as a wrong
// number. An entry of resolution 0 ends each list, and its record serves the resolutions the list
// doesn't name. The three records of 600 in the first list leave room to test an index inside and
// outside the count.
driver::RenderParamsContent TwoLists(host::WORD version) {
    return {version,
            {{300, {Record(10), Record(11)}}, {600, {Record(20), Record(21), Record(22)}}, {0, {Record(90)}}},
            {{600, {Record(120)}}, {0, {Record(190)}}},
            {}};
}

// A refused resource comes back as 0xFFFF. No record of TwoLists has that value, so a refusal
// can't pass for a choice.
host::WORD ChosenV(const driver::Bytes& bytes, dspl::RenderRecordChoice choice) {
    const auto record = SelectRenderRecord(bytes.data(), bytes.size(), choice);
    return record ? record->valueV : 0xFFFF;
}

TEST(RenderParams, ChoosesListResolutionAndRecord) {
    for (host::WORD version : {dspl::kRenderParamsVersion768, dspl::kRenderParamsVersion1024}) {
        const driver::Bytes bytes = driver::BuildRenderParams(TwoLists(version));
        // A choice is written as selector, resolution, whether the index counts, index.
        const struct {
            dspl::RenderRecordChoice choice;
            host::WORD valueV;
        } cases[] = {
            {{0, 300, false, 0}, 10},
            {{0, 600, false, 2}, 20}, // index ignored
            {{0, 600, true, 2}, 22},  // index used
            {{0, 600, true, 3}, 20},  // index not below the count: record 0
            {{0, 300, true, 1}, 11},
            {{0, 1200, false, 0}, 90}, // no entry of this resolution: the terminating one
            {{1, 600, true, 0}, 120},  // selector 1: the list behind the self-relative offset
            {{1, 300, false, 0}, 190},
        };
        for (const auto& c : cases) {
            EXPECT_EQ(ChosenV(bytes, c.choice), c.valueV)
                << "version " << version << " selector " << c.choice.selector << " dpi "
                << c.choice.xResolution << " index " << c.choice.index
                << (c.choice.useIndex ? " used" : " ignored");
        }
    }
}

TEST(RenderParams, RecordFieldsComeThrough) {
    driver::RenderParamsContent content = TwoLists(dspl::kRenderParamsVersion1024);
    // All five fields get different values, and one is negative, so swapped fields or a lost sign
    // would show.
    content.firstList[0].records[0] = {0x410, 0x420, 7, 3, -2};
    const driver::Bytes bytes = driver::BuildRenderParams(content);
    const auto record = SelectRenderRecord(bytes.data(), bytes.size(), {0, 300, false, 0});
    ASSERT_TRUE(record);
    EXPECT_EQ(record->renderDataOffset, 0x410u);
    EXPECT_EQ(record->initialDataOffset, 0x420u);
    EXPECT_EQ(record->valueV, 7);
    EXPECT_EQ(record->initialX, 3);
    EXPECT_EQ(record->initialY, -2);
}

TEST(RenderParams, OtherVersionsAndDamagedResourcesAreRefused) {
    // Apart from 0 and 512, these are the direct neighbours of the two accepted versions 768 and
    // 1024, so a range check in place of an exact comparison would fail here.
    for (host::WORD version : {0, 512, 767, 769, 1023, 1025}) {
        const driver::Bytes bytes = driver::BuildRenderParams(TwoLists(version));
        EXPECT_FALSE(SelectRenderRecord(bytes.data(), bytes.size(), {0, 300, false, 0})) << version;
    }
    const driver::Bytes bytes = driver::BuildRenderParams(TwoLists(dspl::kRenderParamsVersion768));
    // Selector 1 with resolution 0 leads to the terminating entry of the second list, whose record
    // lies at the very end. Every shorter size cuts into that record, whereas an earlier record
    // could still be whole in a shortened resource.
    for (std::size_t size = 0; size < bytes.size(); size += 7)
        EXPECT_FALSE(SelectRenderRecord(bytes.data(), size, {1, 0, false, 0})) << "cut at " << size;
    EXPECT_TRUE(SelectRenderRecord(bytes.data(), bytes.size(), {1, 0, false, 0}))
        << "the record read last ends the resource";
}

TEST(ModelPapers, SubstituteIsTheListedReferencePaper) {
    // The reference paper is 9. Each entry gives paper, rotation and flags, and bit 0x02 marks a
    // paper that may be replaced. Paper 7 is listed twice, with the bit set only in the first
    // entry, so the answer depends on the first match being used.
    const driver::Bytes model = driver::BuildModelInfo(
        {100, 9, {{5, 0, 0x00}, {7, 0, 0x02}, {9, 1, 0x00}, {7, 0, 0x00}, {11, 0, 0x03}}, {}});
    EXPECT_FALSE(dspl::FindSubstitutePaper(model.data(), model.size(), 5)) << "flag 0x02 clear";
    const auto substitute = dspl::FindSubstitutePaper(model.data(), model.size(), 7);
    ASSERT_TRUE(substitute) << "the first entry of 7 has flag 0x02";
    // Both values come from the reference paper's own entry {9, 1, 0x00}; the entry of 7 has
    // rotation 0.
    EXPECT_EQ(substitute->paper, 9);
    EXPECT_EQ(substitute->rotation, 1);
    // Flags 0x03 hold another bit besides 0x02, so the bit has to be tested by itself and not by
    // comparing the whole value.
    EXPECT_TRUE(dspl::FindSubstitutePaper(model.data(), model.size(), 11));
    EXPECT_FALSE(dspl::FindSubstitutePaper(model.data(), model.size(), 12)) << "not listed";

    // Paper 7 has its flag here, but reference paper 13 has no entry to take a rotation from, so
    // there is no substitute.
    const driver::Bytes noReference = driver::BuildModelInfo({100, 13, {{7, 0, 0x02}}, {}});
    EXPECT_FALSE(dspl::FindSubstitutePaper(noReference.data(), noReference.size(), 7));
    // The same request succeeds above with the full size, so only the length can cause this
    // refusal.
    EXPECT_FALSE(dspl::FindSubstitutePaper(model.data(), 100, 7)) << "resource too short";
}

// The accepted numbers are not one range: 255 and 999 pass while 256 between them does not. A true
// second argument refuses even paper 9, which passes without it.
TEST(ModelPapers, WhichPapersMayBeSubstituted) {
    EXPECT_TRUE(dspl::MaySubstitutePaper(9, false));
    EXPECT_TRUE(dspl::MaySubstitutePaper(999, false));
    EXPECT_TRUE(dspl::MaySubstitutePaper(255, false));
    EXPECT_FALSE(dspl::MaySubstitutePaper(256, false));
    EXPECT_FALSE(dspl::MaySubstitutePaper(1000, false));
    EXPECT_FALSE(dspl::MaySubstitutePaper(0xFFFF, false));
    EXPECT_FALSE(dspl::MaySubstitutePaper(9, true));
}

} // namespace

namespace {

// Damaged resources never make the readers look outside them: mutated and random resources, each in a
// block of exactly its size, so that the sanitizer tree catches any read past the end.
TEST(HostResourcesFuzz, MutatedResourcesAreReadWithinTheirBounds) {
    // The fixed seed gives the same sequence in each run, so a failing round can be repeated.
    // Adding or moving a call of random() changes all the rounds after it.
    std::mt19937 random(20261218);
    const driver::Bytes params = driver::BuildRenderParams(TwoLists(dspl::kRenderParamsVersion1024));
    const driver::Bytes model = driver::BuildModelInfo({100, 9, {{5, 0, 0}, {7, 0, 2}, {9, 1, 0}}, {}});
    // These count the outcomes of SelectRenderRecord alone; the paper search has no part in them.
    int accepted = 0, refused = 0;
    for (int round = 0, rounds = orbtest::FuzzIterations(3000); round < rounds; ++round) {
        driver::Bytes bytes = round % 2 == 0 ? params : model;
        const int flips = 1 + static_cast<int>(random() % 8);
        for (int i = 0; i < flips; ++i)
            bytes[random() % bytes.size()] = static_cast<host::BYTE>(random());
        // The new size runs from 0 to the full size. The cut must follow the byte changes, because
        // they take a remainder by bytes.size(), which would divide by zero on an empty resource.
        if (round % 5 == 0)
            bytes.resize(random() % (bytes.size() + 1));
        if (round % 7 == 0) {
            bytes.resize(random() % 300);
            for (host::BYTE& b : bytes)
                b = static_cast<host::BYTE>(random());
        }
        // A vector keeps its capacity when it shrinks, so a read past the end of a cut one could
        // go unnoticed. The copy has no such spare room. For size 0 the pointer is not null but
        // must not be read through.
        const std::unique_ptr<host::BYTE[]> exact(new host::BYTE[bytes.size()]);
        std::copy(bytes.begin(), bytes.end(), exact.get());
        // Indexes 0 to 3 fall both inside the longest list of three records and just past it.
        // Braced initialisers are evaluated from left to right, which keeps the order of the
        // random() calls fixed.
        const dspl::RenderRecordChoice choice{static_cast<host::WORD>(random() % 2),
                                              static_cast<host::WORD>(random() % 2 ? 600 : 300),
                                              random() % 2 == 0, static_cast<host::WORD>(random() % 4)};
        const bool found = SelectRenderRecord(exact.get(), bytes.size(), choice).has_value();
        // The answer is dropped, as only the reads matter here. Papers 0 to 11 include the listed
        // 5, 7 and 9 as well as unlisted ones.
        dspl::FindSubstitutePaper(exact.get(), bytes.size(), static_cast<host::WORD>(random() % 12));
        (found ? accepted : refused) += 1;
    }
    EXPECT_GT(accepted, 0) << "the mutations should leave some resources readable";
    EXPECT_GT(refused, 0) << "and damage others";
}

} // namespace
