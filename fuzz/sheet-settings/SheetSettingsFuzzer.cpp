// The settings file another component writes for one status sheet: a file is read whole or refused,
// and what is read lies within it: the names end within their fields, the items and their texts fit in
// the bytes after the header, and the driver's private settings are the rest of the file.
#include "fuzz/support/FuzzSupport.h"
#include "sheet/SheetSettings.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<host::BYTE> bytes(data, data + size);
    SheetSettings settings;
    const SheetSettings::ReadResult result = settings.Parse(bytes);
    FUZZ_CHECK(result == SheetSettings::ReadResult::Read || result == SheetSettings::ReadResult::Unreadable);
    if (result != SheetSettings::ReadResult::Read)
        return 0;
    FUZZ_CHECK(size >= SheetSettings::kItemsOffset);
    FUZZ_CHECK(settings.configPath.size() <= SheetSettings::kNameSize);
    FUZZ_CHECK(settings.printerName.size() <= SheetSettings::kNameSize);
    FUZZ_CHECK(settings.items.size() == settings.itemCount);
    std::uint64_t used = SheetSettings::kItemsOffset;
    for (const SheetItem& item : settings.items) {
        used += 8;
        if (item.id < 0) {
            FUZZ_CHECK(item.value >= 0);
            FUZZ_CHECK(item.text.size() < static_cast<std::uint64_t>(item.value) || item.value == 0);
            used += static_cast<std::uint64_t>(item.value);
        }
    }
    FUZZ_CHECK(used <= size);
    FUZZ_CHECK(settings.driverPrivate.size() == size - used);
    return 0;
}
