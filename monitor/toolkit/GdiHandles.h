// Scoped ownership of drawing objects and icons: each is deleted with the object that holds it.
#pragma once

#include "host/gdi/Gdi.h"
#include "host/gdi/Icons.h"

// Owns one handle and passes it to `Free` when it is replaced or the holder ends. Copying is ruled
// out, as two holders would free the same handle; a move empties its source. An object must be
// selected out of its device context before its holder lets it go.
template <class T, auto Free>
class UniqueGdiHandle {
public:
    UniqueGdiHandle() = default;
    explicit UniqueGdiHandle(T handle) : handle_(handle) {}
    UniqueGdiHandle(const UniqueGdiHandle&) = delete;
    UniqueGdiHandle& operator=(const UniqueGdiHandle&) = delete;
    UniqueGdiHandle(UniqueGdiHandle&& other) noexcept : handle_(other.release()) {}
    UniqueGdiHandle& operator=(UniqueGdiHandle&& other) noexcept {
        if (this != &other)
            reset(other.release());
        return *this;
    }
    ~UniqueGdiHandle() { reset(); }

    T get() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }
    // Gives up ownership without freeing: the caller must now free the handle.
    T release() {
        T handle = handle_;
        handle_ = nullptr;
        return handle;
    }
    // Given the handle it already holds, it frees nothing; otherwise it would keep a dead one.
    void reset(T handle = nullptr) {
        if (handle_ != nullptr && handle_ != handle)
            Free(handle_);
        handle_ = handle;
    }

private:
    T handle_ = nullptr;
};

using UniqueFont = UniqueGdiHandle<host::HFONT, &host::DeleteObject>;
using UniqueBrush = UniqueGdiHandle<host::HBRUSH, &host::DeleteObject>;
using UniquePen = UniqueGdiHandle<host::HPEN, &host::DeleteObject>;
using UniqueBitmap = UniqueGdiHandle<host::HBITMAP, &host::DeleteObject>;
using UniquePalette = UniqueGdiHandle<host::HPALETTE, &host::DeleteObject>;
using UniqueIcon = UniqueGdiHandle<host::HICON, &host::DestroyIcon>;
