// host_display_screen_picture FILE: writes the whole screen of $DISPLAY to FILE as PNG (for the pictures
// under docs/ of windows on a managed display).
#include <cairo.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>

// Grabs the root window with one XGetImage call, copies it pixel by pixel into a cairo surface and
// lets cairo encode the PNG. The exit code is 2 for a wrong argument count, 1 when the display,
// the grab or the write fails, and 0 once the file is written.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: host_display_screen_picture FILE\n");
        return 2;
    }
    Display* x = XOpenDisplay(nullptr);
    if (x == nullptr) {
        std::fprintf(stderr, "host_display_screen_picture: no display\n");
        return 1;
    }
    int screen = DefaultScreen(x);
    int width = DisplayWidth(x, screen), height = DisplayHeight(x, screen);
    XImage* image = XGetImage(x, DefaultRootWindow(x), 0, 0, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (image == nullptr || image->bits_per_pixel != 32) {
        std::fprintf(stderr, "host_display_screen_picture: only true-colour screens\n");
        return 1;
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    auto* pixels = reinterpret_cast<unsigned char*>(cairo_image_surface_get_data(surface));
    int stride = cairo_image_surface_get_stride(surface);
    // Rows are found through the stride, which cairo chooses and which may exceed width * 4; the
    // mask clears the byte RGB24 leaves unused.
    for (int row = 0; row < height; ++row)
        for (int col = 0; col < width; ++col)
            reinterpret_cast<unsigned*>(pixels + row * stride)[col] =
                static_cast<unsigned>(XGetPixel(image, col, row)) & 0xFFFFFF;
    // Cairo has to hear that its pixels were written directly before it reads them.
    cairo_surface_mark_dirty(surface);
    bool written = cairo_surface_write_to_png(surface, argv[1]) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    XDestroyImage(image);
    XCloseDisplay(x);
    return written ? 0 : 1;
}
