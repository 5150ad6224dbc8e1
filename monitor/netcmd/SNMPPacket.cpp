// Reading a received SNMP version 1 message: version, community, PDU fields and its bindings.
#include "monitor/netcmd/SNMPPacket.h"

#include "monitor/netcmd/BerTag.h"

#include <cstring>
#include <new>
#include <utility>

using host::BYTE;

namespace {

// The sanitizer trees allocate every packet anew, so that a packet used after its end is caught.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kKeepSpare = false;
#else
constexpr bool kKeepSpare = true;
#endif

struct SpareBlock {
    void* block = nullptr;
    ~SpareBlock() { ::operator delete(block); }
};
thread_local SpareBlock spare;

bool IsOneByteInteger(const SnmpElement* element) {
    return element != nullptr && element->Tag() == kBerInteger && element->ContentsSize() == 1;
}

bool IsPdu(const SnmpElement* element) {
    // Both bits of 0xA0 must be set: 0xA2 passes, 0x30 does not. The PDU type itself is not
    // restricted here; a caller that cares must look at PduType.
    return element != nullptr && (element->Tag() & kBerContextConstructed) == kBerContextConstructed;
}

} // namespace

void* SNMPPacket::operator new(std::size_t size, const std::nothrow_t&) noexcept {
    if (kKeepSpare && spare.block != nullptr)
        return std::exchange(spare.block, nullptr);
    return ::operator new(size, std::nothrow);
}

void SNMPPacket::operator delete(void* block) noexcept {
    if (kKeepSpare && spare.block == nullptr) {
        spare.block = block;
        return;
    }
    ::operator delete(block);
}

std::unique_ptr<SNMPPacket> SNMPPacket::Create(const BYTE* data, int size) {
    if (size < 0 || (data == nullptr && size != 0))
        return nullptr;
    std::unique_ptr<SNMPPacket> packet(new (std::nothrow) SNMPPacket);
    if (!packet)
        return nullptr;
    if (size > 0) {
        void* copy = packet->arena_.Allocate(static_cast<std::size_t>(size), 1);
        if (copy == nullptr)
            return nullptr;
        std::memcpy(copy, data, static_cast<std::size_t>(size));
        packet->received_ = static_cast<const BYTE*>(copy);
        packet->size_ = size;
    }
    packet->afterBytes_ = packet->arena_.Position();
    return packet;
}

int SNMPPacket::Analyse() {
    version_ = pduType_ = requestId_ = errorStatus_ = errorIndex_ = 0;
    community_.clear();
    bindings_ = nullptr;
    decodeResult_ = 0;
    arena_.Rewind(afterBytes_);
    int result = -1;
    try {
        SnmpElement root(received_, size_);
        if (root.ParseIn(arena_, 0) != -1)
            result = AnalyseTree(root);
    } catch (const std::bad_alloc&) {
        result = -1;
    }
    if (result != 0) {
        bindings_ = nullptr;
        decodeResult_ = kDecodeFailed;
        return -1;
    }
    return 0;
}

int SNMPPacket::AnalyseTree(const SnmpElement& root) {
    if (root.Tag() != kBerSequence || root.ChildCount() < 3)
        return -1;
    const SnmpElement* version = root.Child(0);
    const SnmpElement* community = root.Child(1);
    const SnmpElement* pdu = root.Child(2);
    if (!IsOneByteInteger(version) || community->Tag() != kBerOctetString || !IsPdu(pdu))
        return -1;
    version_ = version->Contents()[0];
    community_.assign(reinterpret_cast<const char*>(community->Contents()),
                      static_cast<std::size_t>(community->ContentsSize()));
    pduType_ = pdu->Tag();

    if (pdu->ChildCount() < 4)
        return -1;
    for (std::size_t i = 0; i < 3; ++i) {
        if (!IsOneByteInteger(pdu->Child(i)))
            return -1;
    }
    if (pdu->Child(3)->Tag() != kBerSequence)
        return -1;
    requestId_ = pdu->Child(0)->Contents()[0];
    errorStatus_ = pdu->Child(1)->Contents()[0];
    errorIndex_ = pdu->Child(2)->Contents()[0];
    bindings_ = pdu->Child(3);
    return 0;
}
