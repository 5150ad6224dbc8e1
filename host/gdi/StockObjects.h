// Making the stock objects and the classic colour scheme (private to host/gdi).
#pragma once

#include "host/gdi/GdiObject.h"

#include <memory>

namespace host {

// The object of a stock index (GetStockObject, or 0x100 + a system colour for its brush); null when
// there is none.
std::shared_ptr<GdiObject> MakeStockObject(int index);
inline constexpr int SysColorBrushBase = 0x100;
// The 1 x 1 monochrome bitmap every new memory DC holds, shared by all of them.
inline constexpr int DefaultBitmap = 0x200;

} // namespace host
