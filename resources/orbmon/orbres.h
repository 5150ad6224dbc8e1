// Resource ids shared by the language libraries of orbmon.
#define IDS_APP_CAPTION 1
#define IDS_NO_INFORMATION 2
#define IDS_INVALID_PARAMETER 3
