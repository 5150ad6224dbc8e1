// Copying a resource of a driver module into a zero-filled global block.
#include "render/drvkeys/CopyResource.h"

#include "host/base/GlobalMemory.h"
#include "host/base/module/Resource.h"

#include <cstring>

namespace drvkeys {

// Finds the resource, checks its size, and only then loads and locks it, so a missing or too short
// one costs no load or allocation. The block is allocated last, which leaves nothing to free on a
// failed step.
void* CopyResource(host::HMODULE module, host::WORD name, host::WORD type) {
    host::HRSRC found =
        host::FindResourceA(module, host::MAKEINTRESOURCEA(name), host::MAKEINTRESOURCEA(type));
    if (found == nullptr)
        return nullptr;
    const host::DWORD size = host::SizeofResource(module, found);
    // For type 523, 1776 bytes are refused and 1777 accepted.
    if (size == 0 || (type == kSizedResourceType && size < kSizedResourceMinimum))
        return nullptr;
    host::HGLOBAL loaded = host::LoadResource(module, found);
    const void* data = loaded == nullptr ? nullptr : host::LockResource(loaded);
    if (data == nullptr)
        return nullptr;
    void* copy = host::GlobalAlloc(host::GPTR, size);
    if (copy == nullptr)
        return nullptr;
    std::memcpy(copy, data, size);
    return copy;
}

} // namespace drvkeys
