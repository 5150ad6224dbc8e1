// The handles of this process's drawing objects and device contexts, with the stock objects.
#include "host/gdi/ObjectTable.h"

#include "host/gdi/DeviceContext.h"
#include "host/gdi/StockObjects.h"

namespace host {

// Gives out handle values for drawing objects and device contexts and finds them again, with one
// mutex over all its maps. Entries are shared pointers, so removing a handle ends only the table's
// share: a pen still selected in a DC lives on without a handle. Objects, stock objects and DCs
// draw from the same counter, so no value names two of them. The map from object to handle must
// change together with the map from handle to object, or HandleOf answers wrongly.
ObjectTable& ObjectTable::Instance() {
    // Never destroyed: objects may be released by other static destructors.
    static auto* table = new ObjectTable;
    return *table;
}

// The caller must hold mutex_. The first handle given out is 0x104, as the step comes before the
// return.
UINT_PTR ObjectTable::NextHandleLocked() {
    // Handles are multiples of 4, never reused within a process.
    next_ += 4;
    return next_;
}

HGDIOBJ ObjectTable::Add(std::shared_ptr<GdiObject> object) {
    std::lock_guard guard(mutex_);
    auto value = NextHandleLocked();
    // Must come before the move below, which leaves `object` null.
    handles_[object.get()] = value;
    objects_[value] = std::move(object);
    return reinterpret_cast<HGDIOBJ>(value);
}

std::shared_ptr<GdiObject> ObjectTable::Find(HGDIOBJ handle) {
    std::lock_guard guard(mutex_);
    auto it = objects_.find(reinterpret_cast<UINT_PTR>(handle));
    return it == objects_.end() ? nullptr : it->second;
}

bool ObjectTable::Remove(HGDIOBJ handle) {
    std::lock_guard guard(mutex_);
    auto it = objects_.find(reinterpret_cast<UINT_PTR>(handle));
    if (it == objects_.end())
        return false;
    // Deleting a stock object succeeds but leaves it in place, since other DCs may share it.
    if (it->second->stock)
        return true;
    // Erased first because the key is read through `it`. A leftover entry could later match a new
    // object at the same address.
    handles_.erase(it->second.get());
    objects_.erase(it);
    return true;
}

HGDIOBJ ObjectTable::Stock(int index) {
    {
        std::lock_guard guard(mutex_);
        auto it = stock_.find(index);
        if (it != stock_.end())
            return reinterpret_cast<HGDIOBJ>(it->second);
    }
    // Made without the lock, so two threads may both get here for one index.
    auto object = MakeStockObject(index);
    if (!object)
        return nullptr;
    object->stock = true;
    std::lock_guard guard(mutex_);
    // Looked up again under the lock: if another thread was first, its handle is used and this
    // object is dropped, so an index keeps a single handle.
    auto it = stock_.find(index);
    if (it != stock_.end())
        return reinterpret_cast<HGDIOBJ>(it->second);
    auto value = NextHandleLocked();
    handles_[object.get()] = value;
    objects_[value] = std::move(object);
    stock_[index] = value;
    return reinterpret_cast<HGDIOBJ>(value);
}

// Null also for an object that is still in use but whose handle was removed.
HGDIOBJ ObjectTable::HandleOf(const GdiObject* object) {
    std::lock_guard guard(mutex_);
    auto it = handles_.find(object);
    return it == handles_.end() ? nullptr : reinterpret_cast<HGDIOBJ>(it->second);
}

HDC ObjectTable::AddDC(std::shared_ptr<DeviceContext> dc) {
    std::lock_guard guard(mutex_);
    auto value = NextHandleLocked();
    dcs_[value] = std::move(dc);
    return reinterpret_cast<HDC>(value);
}

std::shared_ptr<DeviceContext> ObjectTable::FindDC(HDC hdc) {
    std::lock_guard guard(mutex_);
    auto it = dcs_.find(reinterpret_cast<UINT_PTR>(hdc));
    return it == dcs_.end() ? nullptr : it->second;
}

bool ObjectTable::RemoveDC(HDC hdc) {
    std::lock_guard guard(mutex_);
    return dcs_.erase(reinterpret_cast<UINT_PTR>(hdc)) > 0;
}

} // namespace host
