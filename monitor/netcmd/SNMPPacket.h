// A received SNMP version 1 message: its bytes and the fields read from them.
#pragma once

#include "monitor/netcmd/SnmpElement.h"

#include "host/base/WinTypes.h"

#include <memory>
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
    const SnmpElement* Bindings() const { return bindings_.get(); }
    int BindingCount() const;
    // Binding n (none past the end).
    const SnmpElement* Binding(int n) const;
    // The name of binding n: its first child when that is an OBJECT IDENTIFIER (tag 6), else none.
    const SnmpElement* BindingName(int n) const;
    // The value of binding n: its last child, or none.
    const SnmpElement* BindingValue(int n) const;

    const host::BYTE* Data() const { return received_->data(); }
    int Size() const { return static_cast<int>(received_->size()); }

private:
    explicit SNMPPacket(SnmpBytes received) : received_(std::move(received)) {}
    int AnalyseTree(SnmpElement& root);

    host::BYTE version_ = 0;
    std::string community_;
    host::BYTE pduType_ = 0;
    host::BYTE requestId_ = 0;
    host::BYTE errorStatus_ = 0;
    host::BYTE errorIndex_ = 0;
    int decodeResult_ = 0;
    std::unique_ptr<SnmpElement> bindings_;
    SnmpBytes received_;
};
