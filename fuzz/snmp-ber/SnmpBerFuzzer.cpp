// Messages as they arrive from the network for the BER reader: every element it finds lies inside its
// parent and the message, children follow one another, an analysed message parses as one element, and
// a message is taken as the answer only when it analyses.
#include "fuzz/support/FuzzSupport.h"
#include "monitor/netcmd/CommandObject.h"
#include "monitor/netcmd/IsTargetCommandResponce.h"
#include "monitor/netcmd/SNMPPacket.h"

#include <memory>

namespace {

using host::BYTE;

bool Within(const BYTE* start, int size, const BYTE* outer, int outerSize) {
    return size == 0 ||
           (start != nullptr && start >= outer && size <= outerSize && start - outer <= outerSize - size);
}

void CheckTree(const SnmpElement& element, const BYTE* data, int size) {
    FUZZ_CHECK(Within(element.Encoding(), element.EncodingSize(), data, size));
    FUZZ_CHECK(
        Within(element.Contents(), element.ContentsSize(), element.Encoding(), element.EncodingSize()));
    const BYTE* next = nullptr;
    for (std::size_t i = 0; i < element.ChildCount(); ++i) {
        const SnmpElement& child = *element.Child(i);
        FUZZ_CHECK(
            Within(child.Encoding(), child.EncodingSize(), element.Encoding(), element.EncodingSize()));
        FUZZ_CHECK(next == nullptr || child.Encoding() == next);
        next = child.Encoding() + child.EncodingSize();
        CheckTree(child, element.Encoding(), element.EncodingSize());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > (1u << 20))
        return 0;
    const int length = static_cast<int>(size);
    // The message in an allocation of exactly its size.
    auto buffer = std::make_unique<BYTE[]>(size == 0 ? 1 : size);
    std::memcpy(buffer.get(), data, size);

    SnmpElement element;
    FUZZ_CHECK(element.SetEncoding(buffer.get(), length) == 1);
    const int parsed = element.Parse();
    FUZZ_CHECK(parsed == -1 || parsed == 0 || parsed == length);
    if (parsed == length)
        CheckTree(element, element.Encoding(), element.EncodingSize());

    const auto packet = SNMPPacket::Create(buffer.get(), length);
    FUZZ_CHECK(packet != nullptr);
    const int analysed = packet->Analyse();
    FUZZ_CHECK(analysed == 0 || analysed == -1);
    FUZZ_CHECK(packet->DecodeResult() == (analysed == 0 ? 0 : SNMPPacket::kDecodeFailed));
    if (analysed == 0) {
        FUZZ_CHECK(parsed == length);
        FUZZ_CHECK(packet->Bindings() != nullptr);
        CheckTree(*packet->Bindings(), packet->Data(), packet->Size());
        for (int n = 0; n < packet->BindingCount(); ++n) {
            if (const SnmpElement* name = packet->BindingName(n))
                FUZZ_CHECK(name->Tag() == 0x06);
        }
    } else {
        FUZZ_CHECK(packet->BindingCount() == 0);
    }
    const int recognised = IsTargetCommandResponce(buffer.get(), length, kNetworkChannelId);
    FUZZ_CHECK(recognised == 0 || (recognised == 1 && analysed == 0));
    FUZZ_CHECK(IsTargetCommandResponce(buffer.get(), length, 1) <= 1);
    return 0;
}
