// One notification choice of a status: which type governs it while its warning bits are set.
#pragma once

#include "host/base/WinTypes.h"

struct NotifyNode {
    host::LONG textId = 0; // from the notification-type table; 0 when the type has no entry
    host::DWORD notifyType = 0;
    host::DWORD severity = 0;
    host::DWORD warningMask = 0; // 0: the node stands for every bit no other node names
};
