// One notification kind of the preferences' event list.
#pragma once

struct NotifyItem {
    int notifyType = 0;     // the kind's type in the notification-type table
    int state = 0;          // 0 off, 1 on, 2 on at most once a day
    char valueName[4] = {}; // the type as three digits: its value under the target entry's "Notify"
    char text[260] = {};    // what the list shows
};
