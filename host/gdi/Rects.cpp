// The rectangle and point helpers: SetRect, InflateRect, IntersectRect, PtInRect and their kin.
#include "host/gdi/Rects.h"

#include <algorithm>

namespace host {

// Plain arithmetic on RECT values, with no shared state. The functions that write a rectangle
// check their pointers first, so a null argument gives FALSE and leaves the target untouched.
// IntersectRect and UnionRect use IsRectEmpty to decide what counts as an area.
BOOL SetRect(LPRECT rect, int left, int top, int right, int bottom) {
    if (rect == nullptr)
        return FALSE;
    *rect = RECT{left, top, right, bottom};
    return TRUE;
}

BOOL SetRectEmpty(LPRECT rect) {
    return SetRect(rect, 0, 0, 0, 0);
}

BOOL CopyRect(LPRECT to, LPCRECT from) {
    if (to == nullptr || from == nullptr)
        return FALSE;
    *to = *from;
    return TRUE;
}

BOOL InflateRect(LPRECT rect, int dx, int dy) {
    if (rect == nullptr)
        return FALSE;
    *rect = RECT{rect->left - dx, rect->top - dy, rect->right + dx, rect->bottom + dy};
    return TRUE;
}

BOOL OffsetRect(LPRECT rect, int dx, int dy) {
    if (rect == nullptr)
        return FALSE;
    *rect = RECT{rect->left + dx, rect->top + dy, rect->right + dx, rect->bottom + dy};
    return TRUE;
}

// Null counts as empty, and so does an inverted rectangle such as left 10, right 5.
BOOL IsRectEmpty(LPCRECT rect) {
    return rect == nullptr || rect->right <= rect->left || rect->bottom <= rect->top;
}

// Half-open on both axes: {0, 0, 10, 10} holds (0, 0) but not (10, 5), so a point on a shared edge
// belongs to one neighbour only.
BOOL PtInRect(LPCRECT rect, POINT p) {
    return rect != nullptr && p.x >= rect->left && p.x < rect->right && p.y >= rect->top &&
           p.y < rect->bottom;
}

BOOL EqualRect(LPCRECT a, LPCRECT b) {
    return a != nullptr && b != nullptr && a->left == b->left && a->top == b->top && a->right == b->right &&
           a->bottom == b->bottom;
}

BOOL IntersectRect(LPRECT result, LPCRECT a, LPCRECT b) {
    if (result == nullptr || a == nullptr || b == nullptr)
        return FALSE;
    // Built in a local, so result may be the same rectangle as a or b. Rectangles that merely
    // touch, {0, 0, 10, 10} and {10, 0, 20, 10}, give left 10 and right 10, which is empty.
    RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
           std::min(a->bottom, b->bottom)};
    if (IsRectEmpty(&r)) {
        *result = RECT{0, 0, 0, 0};
        return FALSE;
    }
    *result = r;
    return TRUE;
}

BOOL UnionRect(LPRECT result, LPCRECT a, LPCRECT b) {
    if (result == nullptr || a == nullptr || b == nullptr)
        return FALSE;
    // An empty input is left out, or its corners would stretch the union: {0, 0, 0, 0} with {5, 5,
    // 9, 9} gives {5, 5, 9, 9}.
    if (IsRectEmpty(a))
        return IsRectEmpty(b) ? (*result = RECT{0, 0, 0, 0}, FALSE) : (*result = *b, TRUE);
    if (IsRectEmpty(b)) {
        *result = *a;
        return TRUE;
    }
    *result = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                   std::max(a->bottom, b->bottom)};
    return TRUE;
}

} // namespace host
