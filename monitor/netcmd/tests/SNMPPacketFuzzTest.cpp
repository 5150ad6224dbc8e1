// Seeded random and mutated messages for the BER reader, under the sanitizers: whatever arrives, the
// reader answers a result and reads only the received bytes.
#include "monitor/netcmd/SNMPPacket.h"

#include "monitor/netcmd/CommandObject.h"
#include "monitor/netcmd/IsTargetCommandResponce.h"
#include "testing/FuzzIterations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using host::BYTE;
using Bytes = std::vector<BYTE>;

// Corpus messages are loaded, mutated and passed to Exercise, which runs the element parser, the
// packet analysis and the answer check over the same bytes and compares their verdicts. A second
// run feeds it random bytes instead. Outcomes counts how many inputs were analysed and recognised,
// so the mutation test can tell that it reached more than refusals. Both runs use fixed seeds, and
// both stop at the first input that fails.
struct Seed {
    std::string name;
    Bytes bytes;
};

// The corpus: one message per file, as hex bytes.
std::vector<Seed> LoadCorpus() {
    std::vector<Seed> seeds;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(NETCMD_TESTS_DIR) / "corpus")) {
        if (entry.path().extension() != ".hex")
            continue;
        std::ifstream in(entry.path());
        Seed seed{entry.path().stem().string(), {}};
        // The value is read as unsigned because extraction into a BYTE would take one character
        // instead of a hex number. The loop ends at the end of the file or at the first token that
        // is not hex.
        for (unsigned value = 0; in >> std::hex >> value;)
            seed.bytes.push_back(static_cast<BYTE>(value));
        seeds.push_back(std::move(seed));
    }
    // Directory order is unspecified, and the mutation test picks seeds by index; without sorting,
    // the same random seed could give different inputs elsewhere.
    std::sort(seeds.begin(), seeds.end(), [](const Seed& a, const Seed& b) { return a.name < b.name; });
    return seeds;
}

// An empty range passes whatever its pointer is, since nothing is read through it. Otherwise it
// may end exactly at the outer end, but not beyond.
bool Within(const BYTE* start, int size, const BYTE* outerStart, int outerSize) {
    return size == 0 || (start != nullptr && start >= outerStart && start + size <= outerStart + outerSize);
}

// Every element lies inside its parent, its contents inside itself, its children one after another.
void CheckTree(const SnmpElement& element, const BYTE* data, int size) {
    ASSERT_TRUE(Within(element.Encoding(), element.EncodingSize(), data, size));
    ASSERT_TRUE(
        Within(element.Contents(), element.ContentsSize(), element.Encoding(), element.EncodingSize()));
    // Null until the first child has been seen. From then on each child must start exactly where
    // the previous one ended, so both gaps and overlaps fail.
    const BYTE* next = nullptr;
    for (std::size_t i = 0; i < element.ChildCount(); ++i) {
        const SnmpElement& child = *element.Child(i);
        ASSERT_TRUE(
            Within(child.Encoding(), child.EncodingSize(), element.Encoding(), element.EncodingSize()));
        if (next != nullptr) {
            ASSERT_EQ(child.Encoding(), next);
        }
        next = child.Encoding() + child.EncodingSize();
        CheckTree(child, element.Encoding(), element.EncodingSize());
    }
}

struct Outcomes {
    int analysed = 0;
    int recognised = 0;
};

int Iterations() {
    return orbtest::FuzzIterations(60000);
}

// One input, in a buffer of exactly its size so that a read past the end is caught.
void Exercise(const Bytes& input, Outcomes& outcomes) {
    const int size = static_cast<int>(input.size());
    // An empty input still gets one byte of storage, while the size passed on stays 0.
    auto buffer = std::make_unique<BYTE[]>(input.size() + (input.empty() ? 1 : 0));
    std::copy(input.begin(), input.end(), buffer.get());

    SnmpElement element;
    ASSERT_EQ(element.SetEncoding(buffer.get(), size), 1);
    const int parsed = element.Parse();
    // Parse either takes the whole input or answers 0 or -1; a count in between would mean that
    // bytes at the end were silently ignored. The tree is checked only after full success.
    ASSERT_TRUE(parsed == -1 || parsed == 0 || parsed == size) << parsed;
    if (parsed == size)
        CheckTree(element, element.Encoding(), element.EncodingSize());

    const auto packet = SNMPPacket::Create(buffer.get(), size);
    ASSERT_NE(packet, nullptr);
    const int analysed = packet->Analyse();
    ASSERT_TRUE(analysed == 0 || analysed == -1);
    // DecodeResult must agree with what Analyse just answered, and a failed analysis must leave no
    // bindings to count.
    ASSERT_EQ(packet->DecodeResult(), analysed == 0 ? 0 : SNMPPacket::kDecodeFailed);
    if (analysed == 0) {
        ASSERT_EQ(parsed, size) << "an analysed message parses as one element";
        ASSERT_NE(packet->Bindings(), nullptr);
        CheckTree(*packet->Bindings(), packet->Data(), packet->Size());
        for (int n = 0; n < packet->BindingCount(); ++n) {
            // A null name is allowed, as a binding may lack an object identifier; a name that is
            // given must carry that tag.
            if (const SnmpElement* name = packet->BindingName(n)) {
                ASSERT_EQ(name->Tag(), 0x06);
            }
        }
    } else {
        ASSERT_EQ(packet->BindingCount(), 0);
    }
    const int recognised = IsTargetCommandResponce(buffer.get(), size, kNetworkChannelId);
    // Only a message that analyses may be recognised, so recognised can never exceed analysed in
    // the totals.
    ASSERT_TRUE(recognised == 0 || (recognised == 1 && analysed == 0));
    outcomes.analysed += analysed == 0 ? 1 : 0;
    outcomes.recognised += recognised;
    ASSERT_LE(IsTargetCommandResponce(buffer.get(), size, 1), 1);
}

// Both Mutate and RandomBytes draw from this table. Its elements are single bytes, so sizeof is
// also their number.
const BYTE kInteresting[] = {0x00, 0x01, 0x02, 0x04, 0x05, 0x06, 0x30, 0x7F, 0x80,
                             0x81, 0x82, 0x84, 0x85, 0xA0, 0xA2, 0xE0, 0xFF};

Bytes Mutate(Bytes bytes, std::mt19937& random) {
    // The bound is inclusive: pick(3) gives 0 to 3, hence one to four mutations, and pick(6) gives
    // seven choices, the last of which lands in default.
    auto pick = [&](std::size_t bound) {
        return std::uniform_int_distribution<std::size_t>(0, bound)(random);
    };
    const int mutations = 1 + static_cast<int>(pick(3));
    for (int m = 0; m < mutations; ++m) {
        // An earlier round may have emptied the message, and size() - 1 would then wrap to a huge
        // bound. Position 0 is only a placeholder in that case, so the cases that use it check for
        // empty first.
        const std::size_t at = bytes.empty() ? 0 : pick(bytes.size() - 1);
        switch (pick(6)) {
        case 0: // flip a bit
            if (!bytes.empty())
                bytes[at] ^= static_cast<BYTE>(1u << pick(7));
            break;
        case 1: // a byte that BER gives meaning to
            if (!bytes.empty())
                bytes[at] = kInteresting[pick(sizeof kInteresting - 1)];
            break;
        case 2: // cut the message short
            // The new length runs from 0 to the present size, so this may empty the message or
            // leave it unchanged.
            bytes.resize(pick(bytes.size()));
            break;
        case 3: // insert a byte
            bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(pick(bytes.size())),
                         kInteresting[pick(sizeof kInteresting - 1)]);
            break;
        case 4: // drop a byte
            if (!bytes.empty())
                bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(at));
            break;
        case 5: { // repeat a stretch
            if (bytes.empty())
                break;
            // With 12 bytes and at = 10, the bound is min(16, 1) = 1, so the length is 1 or 2 and
            // the stretch ends at byte 12 at the latest. The longest possible stretch is 17 bytes.
            const std::size_t length = 1 + pick(std::min<std::size_t>(16, bytes.size() - at - 1));
            // Copied out first, because a vector must not insert a range of its own elements into
            // itself.
            const Bytes stretch(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                                bytes.begin() + static_cast<std::ptrdiff_t>(at + length));
            bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at), stretch.begin(), stretch.end());
            break;
        }
        default: // a random byte
            if (!bytes.empty())
                bytes[at] = static_cast<BYTE>(pick(255));
            break;
        }
    }
    return bytes;
}

TEST(SNMPPacketFuzzTest, CorpusIsWhatItsNamesSay) {
    const std::vector<Seed> seeds = LoadCorpus();
    ASSERT_GE(seeds.size(), 6u);
    for (const Seed& seed : seeds) {
        // Searching backwards from position 0 can match only at the start, so this tests for the
        // prefix "answer".
        const bool answer = seed.name.rfind("answer", 0) == 0;
        EXPECT_EQ(IsTargetCommandResponce(seed.bytes.data(), static_cast<int>(seed.bytes.size()),
                                          kNetworkChannelId),
                  answer ? 1 : 0)
            << seed.name;
    }
}

TEST(SNMPPacketFuzzTest, MutatedCorpusMessages) {
    const std::vector<Seed> seeds = LoadCorpus();
    ASSERT_FALSE(seeds.empty());
    std::mt19937 random(20261218);
    Outcomes outcomes;
    const int iterations = Iterations();
    for (int i = 0; i < iterations; ++i) {
        const Bytes& seed = seeds[static_cast<std::size_t>(i) % seeds.size()].bytes;
        // One call makes one to four mutations, and up to three more calls may follow, so an input
        // has between 1 and 16.
        Bytes input = Mutate(seed, random);
        // Mutations pile up now and then, to reach deeper into the reader's paths.
        for (int extra = static_cast<int>(random() % 4); extra > 0; --extra)
            input = Mutate(std::move(input), random);
        Exercise(input, outcomes);
        // A failed ASSERT in Exercise returns only from Exercise; without this check the loop
        // would carry on and repeat the failure.
        if (HasFatalFailure())
            return;
    }
    // Both sides of the reader were reached, not only its refusals.
    EXPECT_GT(outcomes.analysed, iterations / 100);
    // With 60000 iterations, more than 600 inputs must still be recognised as answers.
    EXPECT_GT(outcomes.recognised, iterations / 100);
}

TEST(SNMPPacketFuzzTest, RandomBytes) {
    std::mt19937 random(7342);
    Outcomes outcomes;
    const int iterations = Iterations();
    for (int i = 0; i < iterations; ++i) {
        // Sizes run from 0 to 95, so empty input is covered as well.
        Bytes input(random() % 96);
        for (BYTE& byte : input)
            byte = kInteresting[random() % sizeof kInteresting];
        // About half of the inputs get a SEQUENCE tag in front, as otherwise few would get past
        // the outermost element.
        if (!input.empty() && random() % 2 == 0)
            input[0] = 0x30;
        Exercise(input, outcomes);
        if (HasFatalFailure())
            return;
    }
}

} // namespace
