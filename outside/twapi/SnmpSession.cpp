// SNMP requests and walks over one UDP peer, bounded by the session's deadline.
#include "outside/twapi/SnmpSession.h"

#include "outside/twapi/TwApi.h"

#include <random>

namespace twapi {

SnmpSession::SnmpSession(UdpPeer& peer, std::string community, Clock::time_point deadline)
    : peer_(peer), community_(std::move(community)), deadline_(deadline) {
    std::random_device seed;
    nextId_ = static_cast<std::int32_t>(seed() & 0x3FFFFFFF) + 1;
}

bool HasValue(const ber::Binding& binding) {
    return binding.type != ber::kNull && binding.type != ber::kNoSuchObject &&
           binding.type != ber::kNoSuchInstance && binding.type != ber::kEndOfMibView;
}

int SnmpSession::Ask(const std::vector<ber::Oid>& names, bool next, Clock::time_point deadline,
                     ber::SnmpMessage* response) {
    ber::SnmpMessage request;
    request.version = version_;
    request.community = community_;
    request.pduType = next ? ber::kGetNextRequest : ber::kGetRequest;
    request.requestId = nextId_++;
    if (nextId_ <= 0)
        nextId_ = 1;
    for (const ber::Oid& name : names)
        request.bindings.push_back({name, ber::kNull, {}});
    if (!peer_.Send(ber::EncodeSnmpMessage(request)))
        return TW_ERR_UNREACHABLE;
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return TW_ERR_UNREACHABLE;
        std::string datagram;
        const int got = peer_.Receive(&datagram, static_cast<int>(left));
        if (got <= 0)
            return TW_ERR_UNREACHABLE;
        // Anything but the response to this request (a late answer to an earlier one, garbage) is
        // passed over while time is left.
        if (!ber::DecodeSnmpMessage(datagram, response) || response->pduType != ber::kGetResponse ||
            response->requestId != request.requestId)
            continue;
        return 0;
    }
}

int SnmpSession::Get(const std::vector<ber::Oid>& names, std::vector<ber::Binding>* values, bool next) {
    // An agent that has not answered yet is asked in SNMPv2c for the first half of the time, then in
    // SNMPv1 (an SNMPv1 agent drops what it does not speak); the version that answered is kept.
    if (!versionKnown_ && version_ == ber::kSnmpV2c) {
        const Clock::time_point half = Clock::now() + (deadline_ - Clock::now()) / 2;
        ber::SnmpMessage response;
        const int asked = Ask(names, next, half, &response);
        if (asked == 0) {
            versionKnown_ = true;
            return Fit(names, response, values);
        }
        version_ = ber::kSnmpV1;
    }
    // SNMPv1 answers a missing object with noSuchName and the binding's index for the whole request:
    // that binding is marked missing and the others asked again.
    std::vector<std::size_t> asking(names.size());
    for (std::size_t i = 0; i < names.size(); ++i)
        asking[i] = i;
    values->assign(names.size(), ber::Binding{});
    for (std::size_t i = 0; i < names.size(); ++i) {
        (*values)[i].name = names[i];
        (*values)[i].type = ber::kNoSuchObject;
    }
    while (!asking.empty()) {
        std::vector<ber::Oid> subset;
        for (std::size_t i : asking)
            subset.push_back(names[i]);
        ber::SnmpMessage response;
        if (int asked = Ask(subset, next, deadline_, &response); asked != 0)
            return asked;
        versionKnown_ = true;
        if (response.errorStatus == ber::kNoSuchName && response.errorIndex >= 1 &&
            response.errorIndex <= static_cast<std::int64_t>(asking.size()) && version_ == ber::kSnmpV1) {
            asking.erase(asking.begin() + static_cast<std::ptrdiff_t>(response.errorIndex - 1));
            continue;
        }
        std::vector<ber::Binding> got;
        if (int fit = Fit(subset, response, &got); fit != 0)
            return fit;
        for (std::size_t k = 0; k < asking.size(); ++k)
            (*values)[asking[k]] = std::move(got[k]);
        return 0;
    }
    return 0;
}

int SnmpSession::Fit(const std::vector<ber::Oid>& names, const ber::SnmpMessage& response,
                     std::vector<ber::Binding>* values) {
    if (response.errorStatus != ber::kNoError || response.bindings.size() != names.size())
        return TW_ERR_FAILED;
    *values = response.bindings;
    return 0;
}

int SnmpSession::Walk(const ber::Oid& entry, const std::vector<std::uint32_t>& columns, std::size_t maxRows,
                      std::map<ber::Oid, Row>* rows) {
    std::vector<ber::Oid> cursor;
    std::vector<std::uint32_t> open;
    for (std::uint32_t column : columns) {
        ber::Oid start = entry;
        start.push_back(column);
        cursor.push_back(start);
        open.push_back(column);
    }
    for (std::size_t step = 0; step <= maxRows && !cursor.empty(); ++step) {
        std::vector<ber::Binding> values;
        if (int asked = Get(cursor, &values, true); asked != 0)
            return asked;
        std::vector<ber::Oid> nextCursor;
        std::vector<std::uint32_t> nextOpen;
        for (std::size_t i = 0; i < values.size(); ++i) {
            ber::Oid column = entry;
            column.push_back(open[i]);
            const ber::Binding& value = values[i];
            // A column ends where the agent leaves it; a name that does not advance ends it too, so
            // that an agent answering in circles cannot hold the walk.
            if (!HasValue(value) || !ber::StartsWith(value.name, column) ||
                value.name.size() == column.size() || !(cursor[i] < value.name))
                continue;
            const ber::Oid index(value.name.begin() + static_cast<std::ptrdiff_t>(column.size()),
                                 value.name.end());
            if (rows->size() >= maxRows && rows->find(index) == rows->end())
                continue;
            (*rows)[index][open[i]] = value;
            nextCursor.push_back(value.name);
            nextOpen.push_back(open[i]);
        }
        cursor = std::move(nextCursor);
        open = std::move(nextOpen);
    }
    return 0;
}

} // namespace twapi
