// A display list drawn by the 32-bit driver of the i386 tree beside this one (dsplhost --render with
// ORBDRV.INI, one bit per pixel), and its comparison with host's straight drawing of the same page.
#pragma once

#include "outside/driver/PageImage.h"

#include <functional>
#include <optional>
#include <string>

namespace drivertest {

// The i386 tree's dsplhost; empty when the tree is not built.
std::string DriverProgram();

// The page as the program drew it: width × height logical pixels, landscape when wider than high (the
// sheet stays portrait, the picture turned a quarter counter-clockwise on it).
class DrivenPage {
public:
    // Renders `list` in `folder`; nullopt, with what went wrong in `error`, when the driver fails or
    // writes no page of the sheet's size.
    static std::optional<DrivenPage> Render(const std::string& list, int width, int height, int dpi,
                                            const std::string& folder, std::string& error);

    // Whether logical pixel (x, y) is black.
    bool Black(int x, int y) const;
    // Whether the same pixel of host's straight drawing (grey levels) prints black: its level through the
    // printer's screen at the sheet's pixel where the driver put it.
    bool StraightBlack(const driver::PageImage& straight, int x, int y) const;
    // What differs beyond 8-connected groups of `tolerance` pixels across ("" when nothing does).
    std::string DifferenceFrom(const driver::PageImage& straight, int tolerance) const;
    // The same against a page computed pixel by pixel (black: true).
    std::string DifferenceFrom(const std::function<bool(int, int)>& expected, int tolerance) const;

private:
    driver::PageImage sheet_;
    int width_ = 0, height_ = 0;
    bool landscape_ = false;
};

} // namespace drivertest
