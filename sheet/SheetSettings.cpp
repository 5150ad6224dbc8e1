// Reading the settings file of one status sheet: the driver, printer, model and items.
#include "sheet/SheetSettings.h"

#include "host/base/Files.h"
#include "host/base/Handle.h"

#include <cstring>

namespace {

// Read brings the whole file into memory and hands the bytes to Parse, which takes the header at
// fixed offsets and walks the items with one running offset; whatever follows the last item
// becomes driverPrivate. ReadAt and FixedText check no bounds, so Parse tests the remaining size
// before using them. A failed Parse may leave members partly filled, so they count only after
// ReadResult::Read.
constexpr std::size_t kCountOffset = 520;
constexpr std::size_t kModelOffset = 524;
constexpr std::size_t kItemHeader = 8;

template <class T>
T ReadAt(const std::vector<host::BYTE>& bytes, std::size_t offset) {
    T value{};
    // The items start at offset 526, which is no multiple of 4, so values are copied out and not
    // read through a cast pointer.
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

// A zero-terminated field of fixed size; a field without its terminator ends at the field's end.
std::string FixedText(const std::vector<host::BYTE>& bytes, std::size_t offset, std::size_t size) {
    const char* begin = reinterpret_cast<const char*>(bytes.data() + offset);
    return std::string(begin, strnlen(begin, size));
}

} // namespace

SheetSettings::ReadResult SheetSettings::Read(host::LPCSTR path) {
    host::UniqueHandle file(host::CreateFileA(path, host::GENERIC_READ, host::FILE_SHARE_READ, nullptr,
                                              host::OPEN_ALWAYS, host::FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file)
        return ReadResult::NotOpened;
    const host::DWORD size = host::GetFileSize(file.get(), nullptr);
    if (size == host::INVALID_FILE_SIZE)
        return ReadResult::Unreadable;
    std::vector<host::BYTE> bytes(size);
    host::DWORD read = 0;
    // An empty file, such as one just created by the open, skips the read and is turned down by
    // Parse as shorter than the header.
    if (size > 0 && (!host::ReadFile(file.get(), bytes.data(), size, &read, nullptr) || read != size))
        return ReadResult::Unreadable;
    return Parse(bytes);
}

SheetSettings::ReadResult SheetSettings::Parse(const std::vector<host::BYTE>& bytes) {
    // Items are appended below, so a second use of the object must start from an empty list.
    items.clear();
    driverPrivate.clear();
    if (bytes.size() < kItemsOffset)
        return ReadResult::Unreadable;
    configPath = FixedText(bytes, 0, kNameSize);
    printerName = FixedText(bytes, kNameSize, kNameSize);
    itemCount = ReadAt<host::DWORD>(bytes, kCountOffset);
    model = ReadAt<host::WORD>(bytes, kModelOffset);
    std::size_t offset = kItemsOffset;
    for (host::DWORD i = 0; i < itemCount; ++i) {
        // The offset never passes the end, so the subtraction cannot wrap; an item count too large
        // for the file ends here.
        if (bytes.size() - offset < kItemHeader)
            return ReadResult::Unreadable;
        SheetItem item;
        item.id = ReadAt<host::LONG>(bytes, offset);
        item.value = ReadAt<host::LONG>(bytes, offset + 4);
        offset += kItemHeader;
        if (item.id < 0) {
            // A negative length would lead back into the file: no settings file has one.
            if (item.value < 0 || bytes.size() - offset < static_cast<std::size_t>(item.value))
                return ReadResult::Unreadable;
            const std::size_t length = static_cast<std::size_t>(item.value);
            const char* text = reinterpret_cast<const char*>(bytes.data() + offset);
            // The last byte is kept out as the terminator's place: length 5 over "ABCDE" gives
            // "ABCD", and length 0 gives an empty text. The offset still moves by the full length.
            item.text.assign(text, strnlen(text, length > 0 ? length - 1 : 0));
            offset += length;
        }
        items.push_back(std::move(item));
    }
    driverPrivate.assign(bytes.begin() + static_cast<std::ptrdiff_t>(offset), bytes.end());
    return ReadResult::Read;
}
