// FindResource, LoadResource, LoadString and accelerator tables over a module's resources.
#include "host/base/module/Resource.h"

#include "host/base/CodePage.h"
#include "host/base/LastError.h"
#include "host/base/SystemInfo.h"
#include "host/base/module/ModuleRecord.h"

#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace host {

namespace {

// Answers the resource calls from the entries of a module's record. A find hands out the address
// of a ResourceEntry as the handle, and LoadResource and SizeofResource go through OwnedEntry to
// check that this address lies in the given module's image before they read it. LoadStringA and
// LoadAcceleratorsA chain both steps and hold the record through a shared pointer while they read.
// Accelerator tables are decoded once per resource data address and kept in a map under a lock;
// their handle is the address of the decoded vector.
constexpr BYTE kLastAccelerator = 0x80;

LANGID UserLanguage() {
    return GetUserDefaultLangID();
}

const ResourceEntry* AsEntry(HRSRC resource) {
    return reinterpret_cast<const ResourceEntry*>(resource);
}

// The entry behind a handle when it belongs to the module's resources.
const ResourceEntry* OwnedEntry(HMODULE module, HRSRC resource,
                                std::shared_ptr<ModuleRecord>* keep = nullptr) {
    auto record = ReferenceModule(module);
    const ResourceImage* image = record ? record->Resources() : nullptr;
    // Owns only compares addresses, so a handle of another module is refused without being
    // dereferenced.
    if (image == nullptr || !image->Owns(AsEntry(resource)))
        return nullptr;
    // The entry lives in the record's image. A caller that goes on reading passes `keep`, so that
    // the image stays alive even if the module is freed meanwhile.
    if (keep != nullptr)
        *keep = std::move(record);
    return AsEntry(resource);
}

HRSRC Find(HMODULE module, LPCSTR type, LPCSTR name, LANGID language) {
    // A null pointer is also what MAKEINTRESOURCEA(0) gives, and 0 is no valid resource id.
    if (type == nullptr || name == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto record = ReferenceModule(module);
    if (record == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    const ResourceImage* image = record->Resources();
    if (image == nullptr || image->entries().empty()) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return nullptr;
    }
    ResourceId typeId = ResourceId::FromArgument(type);
    ResourceId nameId = ResourceId::FromArgument(name);
    if (const ResourceEntry* entry = image->Find(typeId, nameId, language))
        return reinterpret_cast<HRSRC>(const_cast<ResourceEntry*>(entry));
    // The lookup has failed; this second pass only decides which of the two errors to report.
    bool typeKnown = false;
    for (const auto& entry : image->entries())
        typeKnown = typeKnown || entry.type == typeId;
    SetLastError(typeKnown ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND);
    return nullptr;
}

// Accelerator tables made from resources, by the address of their resource data.
struct AcceleratorTables {
    std::mutex lock;
    std::map<const void*, std::unique_ptr<std::vector<ACCEL>>> byResource;
};

AcceleratorTables& Accelerators() {
    static auto* tables = new AcceleratorTables; // never destroyed: handles may be used at exit
    return *tables;
}

const std::vector<ACCEL>* KnownTable(HACCEL table) {
    auto& tables = Accelerators();
    std::lock_guard guard(tables.lock);
    // The handle is compared with the addresses held, never dereferenced, so an unknown value just
    // finds nothing. The pointer stays good after the lock is released: no code here removes a
    // table, and the vectors do not move when the map grows.
    for (const auto& [data, entries] : tables.byResource)
        if (reinterpret_cast<HACCEL>(entries.get()) == table)
            return entries.get();
    return nullptr;
}

} // namespace

HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type) {
    return Find(module, type, name, UserLanguage());
}

HRSRC FindResourceExA(HMODULE module, LPCSTR type, LPCSTR name, WORD language) {
    return Find(module, type, name, language == 0 ? UserLanguage() : language);
}

HGLOBAL LoadResource(HMODULE module, HRSRC resource) {
    const ResourceEntry* entry = OwnedEntry(module, resource);
    if (entry == nullptr) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return nullptr;
    }
    // An empty resource still has an address, so that a successful load is never NULL.
    static const std::byte empty{};
    const std::byte* data = entry->data.empty() ? &empty : entry->data.data();
    return const_cast<std::byte*>(data);
}

LPVOID LockResource(HGLOBAL loaded) {
    return loaded;
}

DWORD SizeofResource(HMODULE module, HRSRC resource) {
    const ResourceEntry* entry = OwnedEntry(module, resource);
    if (entry == nullptr) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return 0;
    }
    return static_cast<DWORD>(entry->data.size());
}

BOOL FreeResource(HGLOBAL) {
    return FALSE;
}

int LoadStringA(HINSTANCE instance, UINT id, LPSTR buffer, int bufferMax) {
    if (buffer == nullptr || bufferMax <= 0)
        return 0;
    buffer[0] = '\0';
    // Strings are stored in blocks of 16, numbered from 1: id 35 is in block (35 >> 4) + 1 = 3, at
    // index 35 & 15 = 3.
    HRSRC block = FindResourceA(instance, MAKEINTRESOURCEA(static_cast<WORD>((id >> 4) + 1)), RT_STRING);
    std::shared_ptr<ModuleRecord> keep;
    const ResourceEntry* entry = block ? OwnedEntry(instance, block, &keep) : nullptr;
    // The cast to WORD above wraps for large ids: 0x100000 would land in block 1, which holds the
    // strings 0 to 15, so ids over 0xFFFF are refused here.
    if (entry == nullptr || id > 0xFFFF)
        return 0;
    // A block is 16 strings, each a WORD count of UTF-16 units and the units.
    std::span<const std::byte> data = entry->data;
    std::size_t offset = 0;
    std::u16string text;
    // Strings have no index, so the ones before the wanted one are stepped over by their lengths.
    // Both checks keep offset within data.size(), so the unsigned subtractions cannot wrap; a
    // block that ends early gives 0.
    for (UINT index = 0; index <= (id & 15); ++index) {
        WORD length = 0;
        if (data.size() - offset < sizeof length)
            return 0;
        std::memcpy(&length, data.data() + offset, sizeof length);
        offset += sizeof length;
        if ((data.size() - offset) / 2 < length)
            return 0;
        if (index == (id & 15)) {
            text.resize(length);
            std::memcpy(text.data(), data.data() + offset, length * sizeof(char16_t));
        }
        offset += length * sizeof(char16_t);
    }
    // A block has a place for each of its 16 ids, so an id without a string shows up as length 0
    // and counts as missing.
    if (text.empty()) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return 0;
    }
    int needed = WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                     nullptr, nullptr);
    if (needed <= 0)
        return 0;
    std::string bytes(static_cast<std::size_t>(needed), '\0');
    WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), bytes.data(), needed, nullptr,
                        nullptr);
    // Cut to what fits with the NUL, never between the two bytes of one character.
    std::size_t fits = 0;
    // With bufferMax 4 and a text of one single-byte and two double-byte characters, fits goes 1,
    // 3, and stops because 5 is over 3: three bytes and the NUL are written.
    while (fits < bytes.size()) {
        std::size_t width = IsDBCSLeadByte(static_cast<BYTE>(bytes[fits])) && fits + 1 < bytes.size() ? 2 : 1;
        if (fits + width > static_cast<std::size_t>(bufferMax - 1))
            break;
        fits += width;
    }
    std::memcpy(buffer, bytes.data(), fits);
    buffer[fits] = '\0';
    return static_cast<int>(fits);
}

HACCEL LoadAcceleratorsA(HINSTANCE instance, LPCSTR tableName) {
    HRSRC resource = FindResourceA(instance, tableName, RT_ACCELERATOR);
    std::shared_ptr<ModuleRecord> keep;
    const ResourceEntry* entry = resource ? OwnedEntry(instance, resource, &keep) : nullptr;
    if (entry == nullptr)
        return nullptr;
    auto& tables = Accelerators();
    std::lock_guard guard(tables.lock);
    // The lookup creates an empty slot on the first load, which is filled below under the same
    // lock; later loads find the table and return the same handle.
    auto& table = tables.byResource[entry->data.data()];
    if (!table) {
        // ACCELTABLEENTRY: WORD fFlags, WORD wAnsi, WORD wId, WORD padding; 0x80 marks the last.
        table = std::make_unique<std::vector<ACCEL>>();
        // Only whole 8-byte records are read: 20 bytes of data give at most two entries, and the 4
        // left over are ignored.
        for (std::size_t offset = 0; offset + 8 <= entry->data.size(); offset += 8) {
            WORD fields[3];
            std::memcpy(fields, entry->data.data() + offset, sizeof fields);
            // The end mark is taken out of fVirt so that callers see only the key flags. The
            // record carrying it is a real entry, so it is added before the loop stops.
            table->push_back({static_cast<BYTE>(fields[0] & 0x7F), fields[1], fields[2]});
            if (fields[0] & kLastAccelerator)
                break;
        }
    }
    return reinterpret_cast<HACCEL>(table.get());
}

int CopyAcceleratorTableA(HACCEL table, ACCEL* destination, int entries) {
    const std::vector<ACCEL>* known = KnownTable(table);
    if (known == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    if (destination == nullptr)
        return static_cast<int>(known->size());
    int copied = std::min(entries, static_cast<int>(known->size()));
    for (int i = 0; i < copied; ++i)
        destination[i] = (*known)[static_cast<std::size_t>(i)];
    // A negative `entries` makes the minimum negative: nothing is copied and the answer is 0.
    return copied < 0 ? 0 : copied;
}

BOOL DestroyAcceleratorTable(HACCEL table) {
    // Nothing is released: the table stays in the map, and the handle remains usable because
    // another load of the same resource returns it again.
    return KnownTable(table) != nullptr ? TRUE : FALSE;
}

} // namespace host
