// The handles of drawing objects and device contexts of this process (private to host/gdi).
#pragma once

#include "host/gdi/GdiObject.h"

#include <memory>
#include <mutex>
#include <unordered_map>

namespace host {

struct DeviceContext;

class ObjectTable {
public:
    static ObjectTable& Instance();

    HGDIOBJ Add(std::shared_ptr<GdiObject> object);
    // The object of a handle, or null; stock objects are found too.
    std::shared_ptr<GdiObject> Find(HGDIOBJ handle);
    // Drops a handle; false for an unknown handle. Stock objects stay (and answer true).
    bool Remove(HGDIOBJ handle);
    // The handle of a stock object (created on first use).
    HGDIOBJ Stock(int index);
    // The handle of an object, for GetCurrentObject; null when it has none.
    HGDIOBJ HandleOf(const GdiObject* object);

    HDC AddDC(std::shared_ptr<DeviceContext> dc);
    std::shared_ptr<DeviceContext> FindDC(HDC hdc);
    bool RemoveDC(HDC hdc);

private:
    ObjectTable() = default;
    UINT_PTR NextHandleLocked();

    std::mutex mutex_;
    std::unordered_map<UINT_PTR, std::shared_ptr<GdiObject>> objects_;
    std::unordered_map<const GdiObject*, UINT_PTR> handles_;
    std::unordered_map<UINT_PTR, std::shared_ptr<DeviceContext>> dcs_;
    std::unordered_map<int, UINT_PTR> stock_;
    UINT_PTR next_ = 0x100;
};

} // namespace host
