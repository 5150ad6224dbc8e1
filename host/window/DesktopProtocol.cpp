// Encoding and decoding the frames between the processes of a desktop session.
#include "host/window/DesktopProtocol.h"

#include "host/window/Messages.h"

#include <cstring>
#include <type_traits>

namespace host::desktop {

namespace {

// Turns the request, reply and list structs into flat payload bytes and back, and puts the 12-byte
// header before a payload. Encoders append their fields through Put and PutBytes; decoders take
// them off in the same order through a Reader and succeed only when it ends exactly at the last
// byte. Nothing in a payload names or tags a field, so an Encode and its Decode must change
// together, in both order and width.
constexpr std::uint32_t MaxStringInList = 64u << 10;

// Copies the value's memory as it is, so the deduced type of the argument sets the width on the
// wire: changing a struct field's type changes the format.
template <class T>
void Put(std::string& out, T value) {
    static_assert(std::is_trivially_copyable_v<T>);
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

void PutBytes(std::string& out, const std::string& bytes) {
    Put(out, static_cast<std::uint32_t>(bytes.size()));
    out.append(bytes);
}

// Reads fields from a payload; every read checks the room left.
class Reader {
public:
    explicit Reader(const std::string& in) : in_(in) {}

    template <class T>
    bool Get(T& value) {
        // Since at_ never passes the size, this subtraction can't wrap. With 10 bytes and at_ at
        // 8, a 4-byte read finds 2 left and fails without moving.
        if (in_.size() - at_ < sizeof value)
            return false;
        std::memcpy(&value, in_.data() + at_, sizeof value);
        at_ += sizeof value;
        return true;
    }
    bool GetBytes(std::string& bytes, std::uint32_t limit) {
        std::uint32_t size = 0;
        // The claimed length is held against both the limit and the bytes left before anything is
        // copied, so a false length allocates nothing.
        if (!Get(size) || size > limit || in_.size() - at_ < size)
            return false;
        bytes.assign(in_, at_, size);
        at_ += size;
        return true;
    }
    bool AtEnd() const { return at_ == in_.size(); }

private:
    // Held by reference: the payload must outlive the Reader.
    const std::string& in_;
    std::size_t at_ = 0;
};

void PutSummary(std::string& out, const WindowSummary& s) {
    Put(out, HwndValue(s.hwnd));
    Put(out, s.processId);
    Put(out, s.threadId);
    Put(out, s.style);
    Put(out, s.exStyle);
    Put(out, HwndValue(s.parent));
    Put(out, HwndValue(s.owner));
    Put(out, s.zStamp);
    Put(out, s.rect);
    PutBytes(out, s.className);
    PutBytes(out, s.title);
}

bool GetSummary(Reader& r, WindowSummary& s) {
    std::uint32_t hwnd = 0, parent = 0, owner = 0;
    // Stops at the first failed read; fields after it keep their defaults, so the summary counts
    // only when the result is true.
    bool ok = r.Get(hwnd) && r.Get(s.processId) && r.Get(s.threadId) && r.Get(s.style) && r.Get(s.exStyle) &&
              r.Get(parent) && r.Get(owner) && r.Get(s.zStamp) && r.Get(s.rect) &&
              r.GetBytes(s.className, MaxStringInList) && r.GetBytes(s.title, MaxStringInList);
    s.hwnd = HwndFromValue(hwnd);
    s.parent = HwndFromValue(parent);
    s.owner = HwndFromValue(owner);
    return ok;
}

} // namespace

void Encode(const PostRequest& v, std::string& out) {
    Put(out, v.hwnd);
    Put(out, v.message);
    Put(out, v.wParam);
    Put(out, v.lParam);
}

bool Decode(const std::string& in, PostRequest& v) {
    Reader r(in);
    // The fields take 4 + 4 + 8 + 8 = 24 bytes; a payload of 23 or 25 fails.
    return r.Get(v.hwnd) && r.Get(v.message) && r.Get(v.wParam) && r.Get(v.lParam) && r.AtEnd();
}

void Encode(const SendRequest& v, std::string& out) {
    Put(out, v.hwnd);
    Put(out, v.message);
    Put(out, v.wParam);
    Put(out, v.lParam);
    Put(out, v.flags);
    Put(out, static_cast<std::uint32_t>(v.marshal));
    Put(out, v.dataId);
    PutBytes(out, v.data);
}

bool Decode(const std::string& in, SendRequest& v) {
    Reader r(in);
    std::uint32_t marshal = 0;
    bool ok = r.Get(v.hwnd) && r.Get(v.message) && r.Get(v.wParam) && r.Get(v.lParam) && r.Get(v.flags) &&
              r.Get(marshal) && r.Get(v.dataId) && r.GetBytes(v.data, MaxPayload) && r.AtEnd();
    // Checked as a plain number before the cast, so later switches on Marshal see only declared
    // values: 3 passes, 4 fails.
    if (!ok || marshal > static_cast<std::uint32_t>(Marshal::GetText))
        return false;
    v.marshal = static_cast<Marshal>(marshal);
    return true;
}

void Encode(const OperateRequest& v, std::string& out) {
    Put(out, v.hwnd);
    Put(out, v.operation);
    for (auto x : {v.a, v.b, v.c, v.d, v.e, v.f})
        Put(out, x);
}

bool Decode(const std::string& in, OperateRequest& v) {
    Reader r(in);
    return r.Get(v.hwnd) && r.Get(v.operation) && r.Get(v.a) && r.Get(v.b) && r.Get(v.c) && r.Get(v.d) &&
           r.Get(v.e) && r.Get(v.f) && r.AtEnd();
}

void Encode(const DescribeRequest& v, std::string& out) {
    Put(out, v.hwnd);
}

bool Decode(const std::string& in, DescribeRequest& v) {
    Reader r(in);
    return r.Get(v.hwnd) && r.AtEnd();
}

void Encode(const ListRequest&, std::string&) {}

bool Decode(const std::string& in, ListRequest&) {
    return in.empty();
}

void Encode(const Reply& v, std::string& out) {
    Put(out, v.result);
    Put(out, v.error);
    PutBytes(out, v.data);
}

bool Decode(const std::string& in, Reply& v) {
    Reader r(in);
    return r.Get(v.result) && r.Get(v.error) && r.GetBytes(v.data, MaxPayload) && r.AtEnd();
}

void Encode(const WindowList& v, std::string& out) {
    Put(out, static_cast<std::uint32_t>(v.windows.size()));
    for (const auto& s : v.windows)
        PutSummary(out, s);
}

bool Decode(const std::string& in, WindowList& v) {
    Reader r(in);
    std::uint32_t count = 0;
    // Each summary takes far more than one byte, so a true count can't exceed the payload size.
    // This bounds the resize below: 100 bytes claiming a million windows fail here.
    if (!r.Get(count) || count > in.size())
        return false;
    v.windows.resize(count);
    for (auto& s : v.windows)
        if (!GetSummary(r, s))
            return false;
    return r.AtEnd();
}

std::string Frame(FrameKind kind, std::uint32_t sequence, const std::string& payload) {
    std::string frame;
    frame.reserve(HeaderSize + payload.size());
    Put(frame, static_cast<std::uint32_t>(payload.size()));
    Put(frame, static_cast<std::uint16_t>(kind));
    // Reserved field at offset 6; ParseHeader rejects a frame where it isn't zero.
    Put(frame, static_cast<std::uint16_t>(0));
    Put(frame, sequence);
    frame.append(payload);
    return frame;
}

bool ParseHeader(const char* bytes, Header& header) {
    std::uint16_t kind = 0;
    std::uint16_t reserved = 0;
    // Copied with memcpy because the header may start at any offset of the receive buffer, without
    // alignment.
    std::memcpy(&header.size, bytes, 4);
    std::memcpy(&kind, bytes + 4, 2);
    std::memcpy(&reserved, bytes + 6, 2);
    std::memcpy(&header.sequence, bytes + 8, 4);
    // The 64 spare bytes leave room for the fixed fields around a full data block: a SendRequest
    // adds 44 bytes to its data, a Reply 16.
    if (header.size > MaxPayload + 64 || reserved != 0)
        return false;
    // Only kinds in the frame table pass, so 0 (None) is rejected too.
    for (const auto& frame : Frames) {
        if (static_cast<std::uint16_t>(frame.kind) == kind) {
            header.kind = frame.kind;
            return true;
        }
    }
    return false;
}

bool IsSyncOnly(UINT message) {
    return message == WM_COPYDATA || message == WM_SETTEXT || message == WM_GETTEXT;
}

// The listener drops posted messages listed here and refuses sent ones that come without a
// matching Marshal. A message missing from this list would have its parameters passed on as plain
// integers, though an address from the sender means nothing in this process.
bool CarriesPointer(UINT message) {
    switch (message) {
    case WM_CREATE:
    case WM_NCCREATE:
    case WM_SETTEXT:
    case WM_GETTEXT:
    case WM_COPYDATA:
    case WM_GETMINMAXINFO:
    case WM_WINDOWPOSCHANGING:
    case WM_WINDOWPOSCHANGED:
    case WM_STYLECHANGING:
    case WM_STYLECHANGED:
    case WM_NCCALCSIZE:
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_DELETEITEM:
    case WM_COMPAREITEM:
    case WM_NOTIFY:
    case WM_HELP:
    case WM_SIZING:
    case WM_MOVING:
        return true;
    }
    return false;
}

} // namespace host::desktop
