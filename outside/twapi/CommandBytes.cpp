// Control command bytes in, success answers out.
#include "outside/twapi/CommandBytes.h"

#include "outside/ber/SnmpMessage.h"

#include <vector>

namespace twapi {

namespace {

const ber::Oid kCommandObject{1, 3, 6, 1, 4, 1, 7342, 1, 1, 3, 1, 8, 1, 1, 2, 3, 7, 0, 0};
constexpr std::size_t kAnswerIdOffset = 5;

unsigned char At(const std::string& bytes, std::size_t i) {
    return static_cast<unsigned char>(bytes[i]);
}

std::optional<ControlCommand> ReadNetworkCommand(const std::string& bytes) {
    ber::SnmpMessage request;
    if (!ber::DecodeSnmpMessage(bytes, &request) || request.pduType != ber::kGetRequest ||
        request.bindings.empty() || !ber::StartsWith(request.bindings[0].name, kCommandObject))
        return std::nullopt;
    const ber::Oid& name = request.bindings[0].name;
    const ber::Oid tail(name.begin() + static_cast<std::ptrdiff_t>(kCommandObject.size()), name.end());
    ControlCommand c;
    c.network = true;
    c.request = bytes;
    if (tail.size() == 2 && tail[0] == 0x71) {
        c.command = 0;
    } else if (tail.size() == 4 && tail[0] == 0x70 && tail[2] == 1 && tail[3] == 0) {
        c.command = 1;
    } else if (tail.size() == 4 && tail[0] == 0x73 && tail[2] == 5 && tail[3] == 0) {
        c.command = 2;
    } else if (tail.size() == 4 && tail[0] == 0x70 && tail[2] == 0 && tail[3] == 0) {
        c.command = 3;
    } else {
        return std::nullopt;
    }
    if (tail[1] > 0xFF)
        return std::nullopt;
    c.id = static_cast<int>(tail[1]);
    c.reset = c.command == 1 && c.id == 0;
    return c;
}

} // namespace

std::optional<ControlCommand> ReadControlCommand(const std::string& bytes) {
    if (bytes.size() != 4)
        return ReadNetworkCommand(bytes);
    if (At(bytes, 0) != 0xFF)
        return std::nullopt;
    ControlCommand c;
    c.request = bytes;
    if (At(bytes, 1) == 0xFF && At(bytes, 2) == 0xC4 && At(bytes, 3) == 0) {
        c.reset = true;
        c.id = 0xFF;
        return c;
    }
    if (At(bytes, 2) != 0xC3 || At(bytes, 3) > 3)
        return std::nullopt;
    c.id = At(bytes, 1);
    c.command = At(bytes, 3);
    return c;
}

std::string SuccessAnswer(const ControlCommand& command) {
    if (!command.network) {
        std::string answer(32, '\0');
        answer.replace(0, 4, command.request);
        return answer;
    }
    ber::SnmpMessage response;
    if (!ber::DecodeSnmpMessage(command.request, &response) || response.bindings.empty())
        return {};
    std::string value(24, '\0');
    value[4] = static_cast<char>(response.bindings[0].name[kCommandObject.size()]);
    value[kAnswerIdOffset] = static_cast<char>(command.id);
    response.pduType = ber::kGetResponse;
    response.errorStatus = 0;
    response.errorIndex = 0;
    response.bindings.resize(1);
    response.bindings[0].type = ber::kOctetString;
    response.bindings[0].value = value;
    return ber::EncodeSnmpMessage(response);
}

std::string CommandRequest(const ControlCommand& local, const std::string& community,
                           std::int32_t requestId) {
    const std::uint32_t id = local.reset ? 0 : static_cast<std::uint32_t>(local.id);
    static const std::vector<std::uint32_t> kBytes[] = {{0x71}, {0x70, 1, 0}, {0x73, 5, 0}, {0x70, 0, 0}};
    const std::vector<std::uint32_t>& bytes = kBytes[local.reset ? 1 : local.command & 3];
    ber::SnmpMessage request;
    request.version = ber::kSnmpV1;
    request.community = community;
    request.pduType = ber::kGetRequest;
    request.requestId = requestId;
    ber::Oid name = kCommandObject;
    name.push_back(bytes[0]);
    name.push_back(id);
    name.insert(name.end(), bytes.begin() + 1, bytes.end());
    request.bindings.push_back({name, ber::kNull, {}});
    return ber::EncodeSnmpMessage(request);
}

bool IsCommandSuccess(const std::string& datagram, std::int32_t requestId) {
    ber::SnmpMessage response;
    std::string value;
    return ber::DecodeSnmpMessage(datagram, &response) && response.pduType == ber::kGetResponse &&
           response.requestId == requestId && response.errorStatus == ber::kNoError &&
           !response.bindings.empty() && ber::BindingText(response.bindings[0], &value) && value.size() >= 20;
}

} // namespace twapi
