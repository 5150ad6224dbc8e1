// Resource ids shared by the language libraries of orbmon. Both libraries carry every id below.
#ifndef ORBRES_H
#define ORBRES_H

// Start-up messages.
#define IDS_APP_CAPTION 1
#define IDS_NO_INFORMATION 2
#define IDS_INVALID_PARAMETER 3

// Caption of the status window's message boxes, and the warning when the printer's settings (driver key,
// profile file) are missing.
#define IDS_MESSAGE_CAPTION 1100
#define IDS_PROFILE_MISSING 1223

// Preferences dialog: the notification list's column captions and state labels, and the caption.
#define IDS_NOTIFY_COLUMN_KIND 1120
#define IDS_NOTIFY_COLUMN_SETTING 1121
#define IDS_NOTIFY_STATE_ON 1122
#define IDS_NOTIFY_STATE_OFF 1123
#define IDS_NOTIFY_STATE_DAILY 1134
#define IDS_PREFERENCES_CAPTION 1360

// The monitoring preferences dialog: its template, controls, and pictures (pictures/prefs/).
#define IDD_PREFERENCES 100
#define IDC_NOTIFY_LIST 200
#define IDC_SOUND_PICTURE 201
#define IDC_SOUND_NOTIFY 202
#define IDC_NOTIFY_DEFAULTS 203
#define IDC_TRAY_PICTURE 204
#define IDC_TRAY_ICON_LIST 205
#define IDC_TRAY_ICON_ENABLE 206
#define IDC_TRAY_PREVIEW 207
#define IDC_SHARE_MONITOR 208
#define IDC_NOTIFY_GROUP 220
#define IDC_TRAY_GROUP 221
#define IDC_TRAY_ICON_LABEL 222
#define IDC_TRAY_PREVIEW_LABEL 223
#define IDC_SERVICE_USE 270
#define IDC_SHARE_GROUP 271
#define IDC_COMM_OPTIONS 272
#define IDC_PREFERENCES_HELP 9
// The warning when the bidirectional communication service is switched off.
#define IDS_SERVICE_OFF_WARNING 1132
#define IDB_NOTIFY_STATES 400
#define IDB_TRAY_PREVIEW_NONE 500
#define IDB_TRAY_PREVIEW_0 501
#define IDB_TRAY_PREVIEW_1 502
#define IDB_TRAY_PREVIEW_2 503
#define IDI_TRAY_GROUP 611
#define IDI_SOUND_GROUP 612
#define IDI_TRAY_ICON_0 700
#define IDI_TRAY_ICON_1 701
#define IDI_TRAY_ICON_2 702

// Status window: the detail (arrow) button, the about item of the system menu, the text font's
// face name, the printer control buttons and the protocol error text.
#define IDS_DETAIL_BUTTON 1130
#define IDS_ABOUT_MENU_ITEM 1131
#define IDS_TEXT_FONT_FACE 1350
#define IDS_CONTROL_BUTTON_1 1650
#define IDS_CONTROL_BUTTON_2 1651
#define IDS_CONTROL_BUTTON_CANCEL 1652
#define IDS_PROTOCOL_ERROR 1700

// The digits 0 to 9 of numbered status titles: IDS_DIGIT_0 + d.
#define IDS_DIGIT_0 2200

// Notification kinds offered in the preferences (3000 to 3004), then the status titles (3005 to
// 3040) and messages (3041 to 3076) named by the status table.
#define IDS_NOTIFY_KIND_FIRST 3000
#define IDS_STATUS_TITLE_FIRST 3005
#define IDS_STATUS_MESSAGE_FIRST 3041

// Trouble-shooting entry j (0 to 3): its menu title IDS_DETAIL_TITLE_0 + j and its pages, the RCDATA
// IDR_DETAIL_0 + j; the page texts are strings from IDS_DETAIL_PAGE_FIRST on.
#define IDS_DETAIL_TITLE_0 9000
#define IDR_DETAIL_0 9050
#define IDS_DETAIL_PAGE_FIRST 9100

// The detail dialog (trouble-shooting pages), the message dialog and the about box, with their
// controls.
#define IDD_DETAIL 103
#define IDD_ABOUT 104
#define IDD_MESSAGE 140
#define IDC_MESSAGE_TEXT 141
#define IDC_DETAIL_PICTURE 230
#define IDC_DETAIL_TEXT 231
#define IDC_DETAIL_PREVIOUS 232
#define IDC_DETAIL_NEXT 233
#define IDC_DETAIL_TITLE 234
#define IDC_DETAIL_COUNTER 242
#define IDC_ABOUT_DRIVER_PACKAGE 289
#define IDC_ABOUT_DRIVER_SETTINGS 290
#define IDC_ABOUT_MONITOR 291
#define IDC_ABOUT_COMMUNICATION 292
#define IDC_ABOUT_DRIVER_RENDERING 293

// The communication options dialog and its check boxes, and the wait dialog of the sharing and service
// hand-over.
#define IDD_COMM_OPTIONS 106
#define IDC_USE_MAIL_SLOT 390
#define IDC_OVER_ROUTER 391
#define IDD_RELAY_WAIT 131

// Pictures of the trouble-shooting pages (bitmaps 9200 to 9212, from pictures/help/make_pictures.py);
// a page shows its pictures in turn.
#define IDB_HELP_FIRST 9200

// Status sounds (WAVE) 7001 to 7011, the sounds the status table's rows name. The files in sounds/
// come from sounds/make_sounds.py.
#define IDW_SOUND_01 7001
#define IDW_SOUND_02 7002
#define IDW_SOUND_03 7003
#define IDW_SOUND_04 7004
#define IDW_SOUND_05 7005
#define IDW_SOUND_06 7006
#define IDW_SOUND_07 7007
#define IDW_SOUND_08 7008
#define IDW_SOUND_09 7009
#define IDW_SOUND_10 7010
#define IDW_SOUND_11 7011

// Status window (template 102), its window icon and accelerator table, and the controls the views own.
#define IDD_STATUS_WINDOW 102
#define IDI_STATUS_WINDOW 621
#define IDR_STATUS_ACCELERATORS 90
#define IDC_SRVERR 91
#define IDC_STATUS_PICTURE 210
#define IDC_STATUS_MESSAGE 212
#define IDC_OWNER_HOST 213
#define IDC_DETAIL_BTN 214
#define IDC_TROUBLE_SHOOT_BTN 215
#define IDC_PRNCONTROL_BTN 217 // the first of the three printer control buttons
#define IDC_PRNCONTROL_BTN_1 217
#define IDC_PRNCONTROL_BTN_2 218
#define IDC_PRNCONTROL_BTN_3 219
#define IDC_TROUBLE_SHOOT_LABEL 241
#define IDC_PAPER_SIZE_LABEL 300
#define IDC_PAPER_LEVEL_LABEL 301
#define IDC_TRAY1_LABEL 302
#define IDC_TRAY2_LABEL 303
#define IDC_TRAY1_SIZE 307
#define IDC_TRAY2_SIZE 308
#define IDC_TRAY1_GAUGE 312
#define IDC_TRAY2_GAUGE 313
#define IDC_TONER_LABEL 330
#define IDC_SUPPLY_ICON 331
#define IDC_TONER_EMPTY_LABEL 335
#define IDC_TONER_GAUGE 339
#define IDC_TONER_FULL_LABEL 351
#define IDC_BAND_BOUNDARY 380
#define IDC_STATUS_ICON 381
#define IDC_STATUS_TITLE 382

// Pictures of the status window: printer pictures (bitmaps, 75 x 60), overlays over them (icons,
// 75 x 60), status icons, the consumables icon and the blink phase of alternating icons.
#define IDB_PRINTER_ERROR 6000
#define IDB_PRINTER_READY 6001
#define IDB_PRINTER_WARNING 6002
#define IDI_OVERLAY_PAPER_TRAY 5015
#define IDI_OVERLAY_INSIDE 5028
#define IDI_OVERLAY_PAPER_EXIT 5034
#define IDI_STATUS_READY 5000
#define IDI_STATUS_OUTPUT_FULL 5001
#define IDI_STATUS_NO_CONNECTION 5002
#define IDI_STATUS_TONER 5003
#define IDI_STATUS_COVER_OPEN 5004
#define IDI_STATUS_PAPER_JAM 5006
#define IDI_STATUS_WARNING 5008
#define IDI_CONSUMABLES 730
#define IDI_BLINK_PHASE 765

// Paper size names by the printer's size codes (1501 to 1536), and the name of a code without one.
#define IDS_PAPER_SIZE_FIRST 1501
#define IDS_PAPER_SIZE_UNKNOWN 1522
#define IDS_PAPER_SIZE_OTHER 1599

// Button flags of a trouble-shooting page.
#define DETAIL_PAGE_OK 0x1
#define DETAIL_PAGE_NEXT 0x2
#define DETAIL_PAGE_PREVIOUS 0x4
#define DETAIL_PAGE_FIRST (DETAIL_PAGE_NEXT)
#define DETAIL_PAGE_MIDDLE (DETAIL_PAGE_PREVIOUS | DETAIL_PAGE_NEXT)
#define DETAIL_PAGE_LAST (DETAIL_PAGE_PREVIOUS | DETAIL_PAGE_OK)

#endif
