// The pictures the status view shows for one status: printer picture, status icon and overlays.
#pragma once

#include "host/base/WinTypes.h"

#include <vector>

struct StatusPictureSet {
    std::vector<host::DWORD> pictures; // one printer picture
    std::vector<host::DWORD> icons;    // one status icon
    host::DWORD currentIcon = 0;
    std::vector<host::DWORD> overlays; // one picture per set overlay bit, ascending; {0} when none
    host::DWORD overlayCount = 0;
    host::DWORD overlayMask = 0;
    host::DWORD iconFlags = 0;
};
