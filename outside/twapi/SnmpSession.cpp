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

int SnmpSession::Get(const std::vector<ber::Oid>& names, std::vector<ber::Binding>* values, bool next) {
    ber::SnmpMessage request;
    request.version = ber::kSnmpV2c;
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
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - Clock::now()).count();
        if (left <= 0)
            return TW_ERR_UNREACHABLE;
        std::string datagram;
        const int got = peer_.Receive(&datagram, static_cast<int>(left));
        if (got <= 0)
            return TW_ERR_UNREACHABLE;
        ber::SnmpMessage response;
        // Anything but the response to this request (a late answer to an earlier one, garbage) is
        // passed over while time is left.
        if (!ber::DecodeSnmpMessage(datagram, &response) || response.pduType != ber::kGetResponse ||
            response.requestId != request.requestId)
            continue;
        if (response.errorStatus != ber::kNoError || response.bindings.size() != names.size())
            return TW_ERR_FAILED;
        *values = std::move(response.bindings);
        return 0;
    }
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
