// A received SNMP version 1 message: its bytes and the fields read from them.
#pragma once

#include "monitor/netcmd/SnmpArena.h"
#include "monitor/netcmd/SnmpElement.h"

#include "host/base/WinTypes.h"

#include <cstddef>
#include <memory>
#include <new>
#include <string>

class SNMPPacket {
public:
    // The decode result after a failed Analyse.
    static constexpr int kDecodeFailed = 255;

    // A packet holding a copy of `size` received bytes; none when data is null (with a nonzero size),
    // the size is negative or memory is short.
    static std::unique_ptr<SNMPPacket> Create(const host::BYTE* data, int size);

    SNMPPacket(const SNMPPacket&) = delete;
    SNMPPacket& operator=(const SNMPPacket&) = delete;

    // Analyse: reads version, community, PDU type, request id, error status, error index and the
    // variable-binding list. Returns 0 when the message has that shape, -1 otherwise (the decode result
    // becomes 255 and no binding list is kept). Integers of more than one content byte are malformed.
    int Analyse();

    host::BYTE Version() const { return version_; }
    const std::string& Community() const { return community_; }
    host::BYTE PduType() const { return pduType_; }
    host::BYTE RequestId() const { return requestId_; }
    host::BYTE ErrorStatus() const { return errorStatus_; }
    host::BYTE ErrorIndex() const { return errorIndex_; }
    int DecodeResult() const { return decodeResult_; }

    // The variable-binding list (a SEQUENCE), or none before a successful Analyse.
    const SnmpElement* Bindings() const { return bindings_; }
    int BindingCount() const { return bindings_ ? static_cast<int>(bindings_->ChildCount()) : 0; }
    // Binding n (none past the end).
    const SnmpElement* Binding(int n) const {
        return bindings_ && n >= 0 ? bindings_->Child(static_cast<std::size_t>(n)) : nullptr;
    }
    // The name of binding n: its first child when that is an OBJECT IDENTIFIER (tag 6), else none.
    const SnmpElement* BindingName(int n) const {
        const SnmpElement* binding = Binding(n);
        const SnmpElement* first = binding ? binding->Child(0) : nullptr;
        return first != nullptr && first->Tag() == kBerObjectIdentifier ? first : nullptr;
    }
    // The value of binding n: its last child, or none.
    const SnmpElement* BindingValue(int n) const {
        const SnmpElement* binding = Binding(n);
        return binding && binding->ChildCount() != 0 ? binding->Child(binding->ChildCount() - 1) : nullptr;
    }

    const host::BYTE* Data() const { return received_; }
    int Size() const { return size_; }

    // A thread keeps the storage of its last packet for the next: reading answers one after another
    // allocates once.
    static void* operator new(std::size_t size, const std::nothrow_t&) noexcept;
    static void operator delete(void* block) noexcept;

private:
    SNMPPacket() = default;
    int AnalyseTree(const SnmpElement& root);

    host::BYTE version_ = 0;
    std::string community_;
    host::BYTE pduType_ = 0;
    host::BYTE requestId_ = 0;
    host::BYTE errorStatus_ = 0;
    host::BYTE errorIndex_ = 0;
    int decodeResult_ = 0;
    // The received bytes and, after them, the tree of the last analysis: one allocation with the packet
    // for a typical answer. Analysing again gives the last tree back.
    SnmpArena arena_;
    SnmpArena::Mark afterBytes_;
    const host::BYTE* received_ = nullptr;
    int size_ = 0;
    // Child 3 of the PDU, in arena_: the rest of its tree is dropped with the analysis that built it.
    const SnmpElement* bindings_ = nullptr;
};
