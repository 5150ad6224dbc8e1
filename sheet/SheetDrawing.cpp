// Drawing the sheet's level gauge and consumables notices.
#include "sheet/SheetDrawing.h"

#include "host/base/CodePage.h"
#include "host/base/module/Module.h"
#include "host/gdi/Bitmaps.h"
#include "host/gdi/Drawing.h"
#include "host/gdi/Gdi.h"
#include "host/gdi/ResourceImages.h"
#include "host/gdi/Text.h"
#include "sheet/SheetFormatter.h"
#include "sheet/SheetTexts.h"

#include <algorithm>

namespace {

// Both drawing routines write straight into the caller's device context and advance by what
// GetTextExtentPoint32A measures: DrawGauge moves x cell by cell, DrawNotices moves a line offset
// that its caller keeps. DrawNotices walks the notice table and hands bitmap entries to
// DrawBitmapNotice. Measures depend on the selected font, so DrawGauge relies on the caller's
// selection, while DrawNotices selects its own and puts the old one back.
constexpr int kNoticeHeaderX = 1476;
constexpr int kNoticeHeaderY = 5216;

// The walk stops at the first zero mask, so a new notice belongs before the last entry and needs
// at least one mask bit.
constexpr ConsumableNotice kNotices[] = {
    {0x40, sheettext::IDS_NOTICE_TONER, 1476, 5346, 0, 0, 0, kNoticeAdvancesLine},
    {0, 0, 0, 0, 0, 0, 0, 0},
};

void DrawBitmapNotice(host::HDC hdc, host::HINSTANCE program, const ConsumableNotice& notice) {
    host::HBITMAP bitmap =
        host::LoadBitmapA(program, host::MAKEINTRESOURCEA(static_cast<host::WORD>(notice.resource)));
    if (bitmap == nullptr)
        return;
    host::HDC memory = host::CreateCompatibleDC(hdc);
    host::HGDIOBJ old = host::SelectObject(memory, bitmap);
    host::SetStretchBltMode(hdc, host::COLORONCOLOR);
    // Each bitmap pixel becomes a block of 2 x 2 on the page.
    host::StretchBlt(hdc, notice.x, notice.y, 2 * notice.bitmapWidth, 2 * notice.bitmapHeight, memory, 0, 0,
                     notice.bitmapWidth, notice.bitmapHeight, host::SRCCOPY);
    // The bitmap has to leave the memory context before it can be deleted.
    host::SelectObject(memory, old);
    host::DeleteDC(memory);
    host::DeleteObject(bitmap);
}

} // namespace

const ConsumableNotice* ConsumableNotices() {
    return kNotices;
}

void DrawGauge(host::HDC hdc, int x, int y, const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A lead byte at the very end has no second byte and is drawn alone, so the length never
        // reaches past the text.
        const bool doubleByte = host::IsDBCSLeadByte(static_cast<host::BYTE>(text[i])) && i + 1 < text.size();
        const int length = doubleByte ? 2 : 1;
        host::SIZE cell{};
        host::GetTextExtentPoint32A(hdc, text.data() + i, length, &cell);
        if (!doubleByte && text[i] == '*') {
            // A cell 40 wide and 76 high gives a side of 40, set 0 in from the left and (76 - 40)
            // / 2 = 18 down.
            const int side = std::min(cell.cx, cell.cy);
            const int left = x + (cell.cx - side) / 2;
            const int top = y + (cell.cy - side) / 2;
            const host::RECT square{left, top, left + side, top + side};
            host::FillRect(hdc, &square, static_cast<host::HBRUSH>(host::GetStockObject(host::BLACK_BRUSH)));
        } else {
            host::TextOutA(hdc, x, y, text.data() + i, length);
        }
        x += cell.cx;
        // The loop itself steps one byte; this adds the second one of a double-byte character.
        i += static_cast<std::size_t>(length - 1);
    }
}

void DrawNotices(host::HDC hdc, host::HINSTANCE program, host::DWORD mask, host::HFONT font,
                 const ConsumableNotice* notices, int& lineOffset) {
    host::HGDIOBJ old = host::SelectObject(hdc, font);
    for (const ConsumableNotice* notice = notices; notice->mask != 0; ++notice) {
        if ((notice->mask & mask) == 0)
            continue;
        if (notice->kind == kNoticeBitmap) {
            DrawBitmapNotice(hdc, program, *notice);
            continue;
        }
        const bool advances = (notice->flags & kNoticeAdvancesLine) != 0;
        // An offset of 0 also means that no line has been advanced yet, which is why a later call
        // with a grown offset writes no second header.
        if (advances && lineOffset == 0) {
            if (auto header = ProgramString(program, sheettext::IDS_NOTICE_HEADER))
                host::TextOutA(hdc, kNoticeHeaderX, kNoticeHeaderY, header->c_str(),
                               static_cast<int>(header->size()));
        }
        auto text = ProgramString(program, notice->resource);
        if (!text)
            continue;
        // The offset shifts every text notice, also one that does not advance it; bitmaps stay at
        // their table position.
        host::TextOutA(hdc, notice->x, notice->y + lineOffset, text->c_str(), static_cast<int>(text->size()));
        if (advances) {
            host::SIZE size{};
            host::GetTextExtentPoint32A(hdc, text->c_str(), static_cast<int>(text->size()), &size);
            lineOffset += size.cy;
        }
    }
    host::SelectObject(hdc, old);
}
