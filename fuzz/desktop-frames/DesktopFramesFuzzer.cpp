// Frames another process of the desktop session can send: a header is refused or read, and a payload
// that decodes is the encoding of what it decoded to, byte for byte, so that nothing of it is read twice
// or left unread. The input is a stream of frames, as a connection carries them.
#include "fuzz/support/FuzzSupport.h"
#include "host/window/DesktopProtocol.h"

#include <string>

namespace {

using namespace host::desktop;

template <class Payload>
void RoundTrip(const std::string& payload) {
    Payload value;
    if (!Decode(payload, value))
        return;
    std::string again;
    Encode(value, again);
    FUZZ_CHECK(again == payload);
}

void CheckPayload(FrameKind kind, const std::string& payload) {
    switch (kind) {
    case FrameKind::PostMessage: {
        PostRequest request;
        if (Decode(payload, request)) {
            IsSyncOnly(request.message);
            CarriesPointer(request.message);
        }
        return RoundTrip<PostRequest>(payload);
    }
    case FrameKind::SendMessage:
        return RoundTrip<SendRequest>(payload);
    case FrameKind::Operate:
        return RoundTrip<OperateRequest>(payload);
    case FrameKind::DescribeWindow:
        return RoundTrip<DescribeRequest>(payload);
    case FrameKind::ListWindows:
        return RoundTrip<ListRequest>(payload);
    case FrameKind::Reply:
        return RoundTrip<Reply>(payload);
    case FrameKind::WindowList:
        return RoundTrip<WindowList>(payload);
    default:
        return;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const char* at = reinterpret_cast<const char*>(data);
    std::size_t left = size;
    while (left >= HeaderSize) {
        Header header;
        if (!ParseHeader(at, header))
            return 0; // the peer is disconnected
        // The largest block and the fixed fields around it.
        FUZZ_CHECK(header.size <= MaxPayload + 64);
        if (left - HeaderSize < header.size)
            return 0; // the rest of the frame has not arrived
        const std::string payload(at + HeaderSize, header.size);
        FUZZ_CHECK(Frame(header.kind, header.sequence, payload) == std::string(at, HeaderSize + header.size));
        CheckPayload(header.kind, payload);
        at += HeaderSize + header.size;
        left -= HeaderSize + header.size;
    }
    return 0;
}
