// The messages between the processes of a desktop session, declared once.
//
// A process connects to the socket of the slot that owns a window (Desktop.h) and writes frames; the
// listener of that process reads them and calls the one handler of each kind (DesktopServer.cpp). A
// request that expects an answer gets one frame back on the same connection with the same sequence
// number. Frames are a 12-byte header (payload size, kind, sequence number) and a payload of fixed fields
// in this machine's byte order, with byte strings as a 32-bit length and the bytes. A peer that sends a
// frame that does not decode, an unknown kind, or more than MaxPayload bytes is disconnected; nothing it
// sends reaches a window procedure as a pointer.
#pragma once

#include "host/window/UserTypes.h"
#include "host/window/WindowSummary.h"

#include <cstdint>
#include <string>
#include <vector>

namespace host::desktop {

inline constexpr std::uint32_t MaxPayload = 16u << 20; // a WM_COPYDATA block up to 16 MiB
inline constexpr std::size_t HeaderSize = 12;

// The frame kinds.        number  answered by   what it does
#define ORB_DESKTOP_FRAMES(X)                                                                                \
    X(PostMessage, 1, None, "queue a message for a window's thread; no answer")                              \
    X(SendMessage, 2, Reply, "send a message to a window and answer the procedure's result")                 \
    X(Operate, 3, Reply, "show, enable, place or bring a window to the foreground on its thread")            \
    X(DescribeWindow, 4, WindowList,                                                                         \
      "answer what the window manager keeps of one window (none: empty list)")                               \
    X(ListWindows, 5, WindowList, "answer the process's top-level windows")                                  \
    X(Reply, 6, None, "the answer to SendMessage or Operate: result, error code, data")                      \
    X(WindowList, 7, None, "the answer to DescribeWindow and ListWindows")

enum class FrameKind : std::uint16_t {
    None = 0,
#define ORB_DESKTOP_KIND(name, number, answer, what) name = number,
    ORB_DESKTOP_FRAMES(ORB_DESKTOP_KIND)
#undef ORB_DESKTOP_KIND
};

struct FrameSpec {
    FrameKind kind;
    const char* name;
    FrameKind answer;
};

inline constexpr FrameSpec Frames[] = {
#define ORB_DESKTOP_SPEC(name, number, answer, what) {FrameKind::name, #name, FrameKind::answer},
    ORB_DESKTOP_FRAMES(ORB_DESKTOP_SPEC)
#undef ORB_DESKTOP_SPEC
};

// How SendMessage carries the pointer data of a message.
enum class Marshal : std::uint32_t {
    None = 0,     // integers only
    CopyData = 1, // WM_COPYDATA: dwData and the block; lParam points at a COPYDATASTRUCT in the receiver
    SetText = 2,  // WM_SETTEXT: the text; lParam points at it
    GetText = 3,  // WM_GETTEXT: wParam characters of room; the answer's data is the text
};

struct Header {
    std::uint32_t size = 0;
    FrameKind kind = FrameKind::None;
    std::uint32_t sequence = 0;
};

struct PostRequest {
    std::uint32_t hwnd = 0;
    std::uint32_t message = 0;
    std::uint64_t wParam = 0;
    std::int64_t lParam = 0;
};

struct SendRequest {
    std::uint32_t hwnd = 0;
    std::uint32_t message = 0;
    std::uint64_t wParam = 0;
    std::int64_t lParam = 0;
    std::uint32_t flags = 0; // SMTO_*
    Marshal marshal = Marshal::None;
    std::uint64_t dataId = 0; // COPYDATASTRUCT::dwData
    std::string data;
};

struct OperateRequest {
    std::uint32_t hwnd = 0;
    std::uint32_t operation = 0; // WindowOperation
    std::int64_t a = 0, b = 0, c = 0, d = 0, e = 0, f = 0;
};

struct DescribeRequest {
    std::uint32_t hwnd = 0;
};

struct ListRequest {};

struct Reply {
    std::int64_t result = 0;
    std::uint32_t error = 0;
    std::string data;
};

struct WindowList {
    std::vector<WindowSummary> windows;
};

// Encoding: Encode appends the payload; Decode reads all of it and fails on anything short or left over.
void Encode(const PostRequest& v, std::string& out);
void Encode(const SendRequest& v, std::string& out);
void Encode(const OperateRequest& v, std::string& out);
void Encode(const DescribeRequest& v, std::string& out);
void Encode(const ListRequest& v, std::string& out);
void Encode(const Reply& v, std::string& out);
void Encode(const WindowList& v, std::string& out);
bool Decode(const std::string& in, PostRequest& v);
bool Decode(const std::string& in, SendRequest& v);
bool Decode(const std::string& in, OperateRequest& v);
bool Decode(const std::string& in, DescribeRequest& v);
bool Decode(const std::string& in, ListRequest& v);
bool Decode(const std::string& in, Reply& v);
bool Decode(const std::string& in, WindowList& v);

// A whole frame: header and payload.
std::string Frame(FrameKind kind, std::uint32_t sequence, const std::string& payload);
// Reads a header from HeaderSize bytes; false when the kind is unknown or the size is over MaxPayload.
bool ParseHeader(const char* bytes, Header& header);

// Messages PostMessage refuses (ERROR_MESSAGE_SYNC_ONLY): they carry pointers that only a send copies.
bool IsSyncOnly(UINT message);
// Messages whose parameters point into the sender's memory and that cross processes only as marshalled
// above; any other of them from another process is refused.
bool CarriesPointer(UINT message);

} // namespace host::desktop
