// Owning handles of cairo and pango objects (private to host/gdi).
#pragma once

#include <cairo.h>

#include <memory>

// Declared here without pango's headers: glib's TRUE and FALSE macros would clash with host's.
typedef struct _PangoFontDescription PangoFontDescription;

namespace host {

struct SurfaceRelease {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct CairoRelease {
    void operator()(cairo_t* c) const { cairo_destroy(c); }
};
struct FontDescriptionRelease {
    void operator()(PangoFontDescription* d) const; // FontMatcher.cpp
};
using SurfacePtr = std::unique_ptr<cairo_surface_t, SurfaceRelease>;
using CairoPtr = std::unique_ptr<cairo_t, CairoRelease>;
using FontDescriptionPtr = std::unique_ptr<PangoFontDescription, FontDescriptionRelease>;

// A new reference to a surface that someone else holds too.
inline SurfacePtr ShareSurface(cairo_surface_t* s) {
    return SurfacePtr(cairo_surface_reference(s));
}

} // namespace host
