// orbsim's wire: framing, answers, and reading and writing frames on a local stream.
#include "outside/printer-sim/SimProtocol.h"

namespace orbsim {

// Turns frames into byte strings and back, and moves them over a local stream. The encoders build
// on each other: an answer is a frame whose body starts with the result, and the length in front
// comes from U32. Ask is the client's whole round: connect by device name, write one frame, read
// one Answer and split it into result and rest.
std::string StreamName(const std::string& device) {
    return "orbsim-" + device;
}

std::string U32(std::uint32_t value) {
    std::string bytes(4, '\0');
    // Shifting fixes the order to low byte first on any host: 300 becomes 2C 01 00 00.
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    return bytes;
}

// Works from the highest byte down, so 2C 01 00 00 gives 300 again. The unsigned char cast keeps
// bytes from 0x80 up from sign-extending over the others. The caller must make sure that four
// bytes exist at offset.
std::uint32_t ReadU32(const std::string& bytes, std::size_t offset) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[offset + i]);
    return value;
}

std::string EncodeFrame(FrameKind kind, const std::string& body) {
    // The length counts the kind byte too, so an empty body is sent with length 1.
    return U32(static_cast<std::uint32_t>(body.size() + 1)) + static_cast<char>(kind) + body;
}

std::string EncodeAnswer(std::int32_t result, const std::string& body) {
    return EncodeFrame(FrameKind::Answer, U32(static_cast<std::uint32_t>(result)) + body);
}

bool WriteFrame(host::LocalStream& stream, FrameKind kind, const std::string& body, int timeoutMs) {
    const std::string frame = EncodeFrame(kind, body);
    return stream.WriteAll(frame.data(), frame.size(), timeoutMs);
}

int ReadFrame(host::LocalStream& stream, FrameKind* kind, std::string* body, int timeoutMs) {
    char header[4];
    int got = stream.ReadExact(header, 4, timeoutMs);
    if (got != 1)
        return got;
    const std::uint32_t length = ReadU32(std::string(header, 4), 0);
    // Checked before the buffer is allocated, so a peer cannot demand gigabytes; a length of 0
    // would leave no kind byte to read.
    if (length == 0 || length > kMaxFrame)
        return -1;
    std::string frame(length, '\0');
    got = stream.ReadExact(frame.data(), length, timeoutMs);
    // A close before the header is a normal end (0), but after it the frame is cut short, so 0
    // becomes -1 here.
    if (got != 1)
        return got == 0 ? -1 : got;
    *kind = static_cast<FrameKind>(frame[0]);
    *body = frame.substr(1);
    return 1;
}

bool Ask(const std::string& device, FrameKind kind, const std::string& body, int timeoutMs,
         std::int32_t* result, std::string* answer) {
    host::LocalStream stream = host::LocalStream::Connect(StreamName(device));
    if (!stream.valid() || !WriteFrame(stream, kind, body, timeoutMs))
        return false;
    FrameKind answerKind;
    std::string answerBody;
    // The body must hold the four result bytes before ReadU32 may look at them.
    if (ReadFrame(stream, &answerKind, &answerBody, timeoutMs) != 1 || answerKind != FrameKind::Answer ||
        answerBody.size() < 4)
        return false;
    *result = static_cast<std::int32_t>(ReadU32(answerBody, 0));
    *answer = answerBody.substr(4);
    return true;
}

} // namespace orbsim
