// SNMP v2c requests to one printer, each answered within a deadline by the response with its request id.
#pragma once

#include "outside/twapi/UdpPeer.h"

#include "outside/ber/SnmpMessage.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace twapi {

class SnmpSession {
public:
    using Clock = std::chrono::steady_clock;

    // Every request of the session must be answered before `deadline`.
    SnmpSession(UdpPeer& peer, std::string community, Clock::time_point deadline);

    // Get (or GetNext) of `names`: 0 with the bindings in request order (a missing object as
    // noSuchObject, in SNMPv1 too), TW_ERR_UNREACHABLE when no matching response came in time,
    // TW_ERR_FAILED when the response does not fit the request (other count of bindings, an error
    // status other than noSuchName).
    int Get(const std::vector<ber::Oid>& names, std::vector<ber::Binding>* values, bool next = false);

    // The rows of a table's columns: row index (the arcs after the column) -> column -> binding.
    // GetNext over all columns at once until every column leaves its table, for at most maxRows rows.
    using Row = std::map<std::uint32_t, ber::Binding>;
    int Walk(const ber::Oid& entry, const std::vector<std::uint32_t>& columns, std::size_t maxRows,
             std::map<ber::Oid, Row>* rows);

    // The version that answered: SNMPv2c first, SNMPv1 when the agent did not answer that.
    std::int64_t version() const { return version_; }
    // Starts with the version a former session found (it need not be found again).
    void UseVersion(std::int64_t version) {
        version_ = version;
        versionKnown_ = true;
    }

private:
    // One request and its response within `deadline`: 0, or TW_ERR_UNREACHABLE.
    int Ask(const std::vector<ber::Oid>& names, bool next, Clock::time_point deadline,
            ber::SnmpMessage* response);
    static int Fit(const std::vector<ber::Oid>& names, const ber::SnmpMessage& response,
                   std::vector<ber::Binding>* values);

    UdpPeer& peer_;
    std::string community_;
    Clock::time_point deadline_;
    std::int32_t nextId_;
    std::int64_t version_ = ber::kSnmpV2c;
    bool versionKnown_ = false;
};

// A binding with a value (not a v2c exception or NULL).
bool HasValue(const ber::Binding& binding);

} // namespace twapi
