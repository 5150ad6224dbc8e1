// A communication library for the about box's tests: every export answers as a library without a
// printer would, and category 100 gives the version records of two components only: TWAPI4 1.05 and
// RELAY4 2.00.
#include "outside/twapi/TwApi.h"

#include <cstring>

extern "C" {

int WINAPI TWInitialize() {
    return 0;
}
int WINAPI TWRelease() {
    return 0;
}
int WINAPI TWGetDeviceID(int, const char*, host::BYTE*, int*) {
    return -1;
}
int WINAPI TWGetAvailableChannel(int, const char*, host::BYTE*, int*) {
    return -1;
}
int WINAPI TWOpenChannel(int, const char*, host::DWORD) {
    return -1;
}
int WINAPI TWCloseChannel(int) {
    return -1;
}
int WINAPI TWSetOption(int, int, void*) {
    return -1;
}
int WINAPI TWGetOption(int, int, void*) {
    return -1;
}
int WINAPI TWReceiveCancel(int) {
    return -1;
}
int WINAPI TWGetStatus(int, host::BYTE*, int*) {
    return -1;
}
int WINAPI TWReceive(int, host::BYTE*, int*, int) {
    return -1;
}
int WINAPI TWSend(int, const host::BYTE*, int) {
    return -1;
}
int WINAPI TWGetEnvInfo(int category, const char* name, host::BYTE* record, int* size) {
    if (category != 100 || name == nullptr || record == nullptr || size == nullptr || *size < 8)
        return -1;
    host::DWORD word = 0;
    if (std::strcmp(name, "TWAPI4") == 0)
        word = (1u << 16) | 5u;
    else if (std::strcmp(name, "RELAY4") == 0)
        word = 2u << 16;
    else
        return -1;
    std::memset(record, 0, 8);
    std::memcpy(record, &word, sizeof word);
    *size = 8;
    return 0;
}
int WINAPI TWSetEnvInfo(int, const char*, host::BYTE*, int*) {
    return -1;
}

} // extern "C"
