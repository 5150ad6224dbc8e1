/*
 * Holds a copy of a received message and reads its header fields and variable bindings from the
 * parsed element tree. Create rejects bad arguments, then Analyse parses the bytes and leaves the
 * shape checks to AnalyseTree. The binding accessors walk the one subtree that is kept, so before
 * a successful Analyse they report a count of 0 and null elements.
 */
#include "monitor/netcmd/SNMPPacket.h"

#include "monitor/netcmd/BerTag.h"

#include <new>

using host::BYTE;

namespace {

bool IsOneByteInteger(const SnmpElement* element) {
    return element != nullptr && element->Tag() == kBerInteger && element->ContentsSize() == 1;
}

bool IsPdu(const SnmpElement* element) {
    // Both bits of 0xA0 must be set: 0xA2 passes, 0x30 does not. The PDU type itself is not
    // restricted here; a caller that cares must look at PduType.
    return element != nullptr && (element->Tag() & kBerContextConstructed) == kBerContextConstructed;
}

} // namespace

std::unique_ptr<SNMPPacket> SNMPPacket::Create(const BYTE* data, int size) {
    if (size < 0 || (data == nullptr && size != 0))
        return nullptr;
    try {
        auto bytes = std::make_shared<const std::vector<BYTE>>(data, data + size);
        // The constructor is private, so std::make_unique could not call it.
        return std::unique_ptr<SNMPPacket>(new SNMPPacket(std::move(bytes)));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

int SNMPPacket::Analyse() {
    // Everything is reset first, so a repeated call cannot mix in values from an earlier one.
    version_ = pduType_ = requestId_ = errorStatus_ = errorIndex_ = 0;
    community_.clear();
    bindings_.reset();
    decodeResult_ = 0;
    int result = -1;
    try {
        // The rest of the tree goes when `root` does; only the binding list is kept.
        SnmpElement root;
        // Parse returns 0, not -1, for fewer than two bytes; the tag then stays 0 and AnalyseTree
        // refuses the element.
        if (root.SetEncoding(received_) != 0 && root.Parse() != -1)
            result = AnalyseTree(root);
    } catch (const std::bad_alloc&) {
        result = -1;
    }
    // A failure can come after version, community and PDU type were stored. They are not cleared,
    // so the decode result has to be checked before they are used.
    if (result != 0) {
        bindings_.reset();
        decodeResult_ = kDecodeFailed;
        return -1;
    }
    return 0;
}

int SNMPPacket::AnalyseTree(SnmpElement& root) {
    if (root.Tag() != kBerSequence || root.ChildCount() < 3)
        return -1;
    const SnmpElement* version = root.Child(0);
    const SnmpElement* community = root.Child(1);
    SnmpElement* pdu = root.Child(2);
    // The child count checked above guarantees that community is not null here.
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
    // Moves the list out of the tree. Its elements share ownership of the received bytes, so it
    // outlives the caller's local root.
    bindings_ = pdu->TakeChild(3);
    return 0;
}

int SNMPPacket::BindingCount() const {
    return bindings_ ? static_cast<int>(bindings_->ChildCount()) : 0;
}

const SnmpElement* SNMPPacket::Binding(int n) const {
    if (!bindings_ || n < 0)
        return nullptr;
    return bindings_->Child(static_cast<std::size_t>(n));
}

const SnmpElement* SNMPPacket::BindingName(int n) const {
    const SnmpElement* binding = Binding(n);
    if (binding == nullptr)
        return nullptr;
    const SnmpElement* first = binding->Child(0);
    return first != nullptr && first->Tag() == kBerObjectIdentifier ? first : nullptr;
}

const SnmpElement* SNMPPacket::BindingValue(int n) const {
    const SnmpElement* binding = Binding(n);
    if (binding == nullptr || binding->ChildCount() == 0)
        return nullptr;
    // In a binding with a single child, this is the same element that BindingName examines.
    return binding->Child(binding->ChildCount() - 1);
}
