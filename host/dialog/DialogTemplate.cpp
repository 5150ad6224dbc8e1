// Reading dialog templates (DLGTEMPLATE and DLGTEMPLATEEX) into what the dialog manager builds.
#include "host/dialog/DialogTemplate.h"

#include "host/base/CodePage.h"

#include <cstring>

namespace host {
namespace {

// Reads the template's little-endian fields in order, failing once anything runs past the end.
class Reader {
public:
    // The bytes are not copied, so they must outlive the reader.
    Reader(const BYTE* data, std::size_t size) : data_(data), size_(size) {}
    // Once false it stays false, so a caller can read many fields in a row and check once at the
    // end.
    bool ok() const { return ok_; }
    std::size_t offset() const { return at_; }

    template <class T>
    T Read() {
        T value{};
        // A read that doesn't fit returns zero and leaves the position where it was.
        if (at_ + sizeof(T) > size_) {
            ok_ = false;
            return value;
        }
        // Copied rather than cast, because the field's address may not be aligned for its type.
        std::memcpy(&value, data_ + at_, sizeof(T));
        at_ += sizeof(T);
        return value;
    }
    // A NUL-terminated UTF-16 string, converted to the system code page.
    std::string String() {
        std::u16string wide;
        for (;;) {
            auto c = Read<WORD>();
            if (!ok_ || c == 0)
                break;
            wide.push_back(static_cast<char16_t>(c));
        }
        // A zero length makes WideCharToMultiByte fail, so an empty string returns early.
        if (wide.empty())
            return {};
        int length = static_cast<int>(wide.size());
        // The first call measures and the second fills. The length is explicit, so no terminator
        // is counted or written.
        int bytes = WideCharToMultiByte(CP_ACP, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
        std::string out(static_cast<std::size_t>(bytes), '\0');
        WideCharToMultiByte(CP_ACP, 0, wide.data(), length, out.data(), bytes, nullptr, nullptr);
        return out;
    }
    // 0x0000 (none), 0xFFFF followed by an ordinal, or a string.
    TemplateName Name() {
        TemplateName name;
        if (at_ + 2 > size_) {
            ok_ = false;
            return name;
        }
        WORD first;
        // Looks at the word without moving on, because String must read it again as its first
        // character, or as the terminator when it is 0x0000.
        std::memcpy(&first, data_ + at_, 2);
        if (first == 0xFFFF) {
            at_ += 2;
            name.ordinal = Read<WORD>();
        } else {
            name.text = String();
        }
        return name;
    }
    // Rounds the offset from the template's start, not the memory address: with n = 4, 30 becomes
    // 32 and 32 stays. It may pass the end; the next read then fails.
    void AlignTo(std::size_t n) { at_ = (at_ + n - 1) / n * n; }
    std::vector<BYTE> Bytes(std::size_t n) {
        if (at_ + n > size_) {
            ok_ = false;
            return {};
        }
        std::vector<BYTE> out(data_ + at_, data_ + at_ + n);
        at_ += n;
        return out;
    }

private:
    const BYTE* data_;
    std::size_t size_;
    std::size_t at_ = 0;
    bool ok_ = true;
};

} // namespace

const char* PredefinedClassName(WORD ordinal) {
    switch (ordinal) {
    case 0x80:
        return "Button";
    case 0x81:
        return "Edit";
    case 0x82:
        return "Static";
    case 0x83:
        return "ListBox";
    case 0x84:
        return "ScrollBar";
    case 0x85:
        return "ComboBox";
    default:
        return nullptr;
    }
}

std::optional<DialogTemplate> ParseDialogTemplate(const void* data, std::size_t size) {
    if (data == nullptr)
        return std::nullopt;
    Reader in(static_cast<const BYTE*>(data), size);
    DialogTemplate t;
    WORD count = 0;
    // DLGTEMPLATEEX starts with version 1 and signature 0xFFFF.
    auto version = in.Read<WORD>();
    auto signature = in.Read<WORD>();
    if (version == 1 && signature == 0xFFFF) {
        t.extended = true;
        t.helpId = in.Read<DWORD>();
        t.exStyle = in.Read<DWORD>();
        t.style = in.Read<DWORD>();
    } else {
        // In the plain form these two words are the low and high halves of the style: 0x00C0 and
        // 0x80C8 give 0x80C800C0.
        t.style = static_cast<DWORD>(version) | (static_cast<DWORD>(signature) << 16);
        t.exStyle = in.Read<DWORD>();
    }
    count = in.Read<WORD>();
    t.x = in.Read<short>();
    t.y = in.Read<short>();
    t.cx = in.Read<short>();
    t.cy = in.Read<short>();
    t.menu = in.Name();
    t.className = in.Name();
    t.title = in.String();
    // The font fields exist only with this style bit. Reading them without it, or skipping them
    // with it, would shift every item that follows.
    if (t.style & DS_SETFONT) {
        t.pointSize = in.Read<WORD>();
        if (t.extended) {
            t.weight = in.Read<WORD>();
            t.italic = in.Read<BYTE>();
            t.charSet = in.Read<BYTE>();
        }
        t.face = in.String();
    }
    // Stops at the first failed read, so a damaged count can't add thousands of empty items.
    for (WORD i = 0; i < count && in.ok(); ++i) {
        in.AlignTo(4);
        DialogItemTemplate item;
        if (t.extended) {
            item.helpId = in.Read<DWORD>();
            item.exStyle = in.Read<DWORD>();
            item.style = in.Read<DWORD>();
        } else {
            // The plain form stores style before exStyle, the reverse of the extended form.
            item.style = in.Read<DWORD>();
            item.exStyle = in.Read<DWORD>();
        }
        item.x = in.Read<short>();
        item.y = in.Read<short>();
        item.cx = in.Read<short>();
        item.cy = in.Read<short>();
        // The id takes four bytes in the extended form and two in the plain one; the wrong width
        // would misplace the class name after it.
        item.id = t.extended ? in.Read<DWORD>() : in.Read<WORD>();
        item.className = in.Name();
        item.title = in.Name();
        WORD extra = in.Read<WORD>();
        // The creation data: that many bytes after the count.
        if (extra > 0)
            item.creationData = in.Bytes(extra);
        // An item cut short is added too, but the check after the loop then rejects the whole
        // template.
        t.items.push_back(std::move(item));
    }
    if (!in.ok())
        return std::nullopt;
    return t;
}

} // namespace host
