// Desktop notifications: the notification-area balloon of Windows, as a freedesktop notification.
#pragma once

#include "host/gdi/GdiTypes.h"

namespace host {

// The kinds of balloon (NOTIFYICONDATA's dwInfoFlags): the icon Windows shows and, here, the urgency.
inline constexpr DWORD NIIF_NONE = 0x0;    // low urgency
inline constexpr DWORD NIIF_INFO = 0x1;    // low urgency
inline constexpr DWORD NIIF_WARNING = 0x2; // normal urgency
inline constexpr DWORD NIIF_ERROR = 0x3;   // critical urgency (the desktop keeps it until dismissed)

// ShowNotifyBalloon: on Windows, Shell_NotifyIconA(NIM_MODIFY) with NIF_INFO on an application's icon
// (szInfoTitle = title, szInfo = text, dwInfoFlags = infoFlags, hBalloonIcon = icon), which replaces
// that icon's previous balloon. Here: org.freedesktop.Notifications.Notify on the session bus with
// summary = title, body = text (code page bytes, sent as UTF-8; markup characters escaped), the icon's
// pixels as "image-data" (none without an icon) and the urgency above. `source` stands for the icon: a
// balloon of the same source (any case) replaces the previous one, also one shown by another process of
// the installation, instead of stacking. Waits for the desktop's answer at most two seconds. FALSE when
// it was not shown: no session bus, no notification server, or a server that refused it.
BOOL ShowNotifyBalloon(LPCSTR source, LPCSTR title, LPCSTR text, DWORD infoFlags, HICON icon);

} // namespace host
