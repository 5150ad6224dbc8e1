// A message box with its text and caption from the resource library.
#include "monitor/prefs/ShowResMessage.h"

#include "host/base/module/Resource.h"
#include "host/window/MessageBox.h"

namespace {

constexpr host::UINT kCaption = 1100;

} // namespace

void ShowResMessage(host::HWND owner, host::HMODULE resources, host::UINT id) {
    char caption[260] = {};
    char text[1024] = {};
    host::LoadStringA(resources, kCaption, caption, sizeof caption);
    host::LoadStringA(resources, id, text, sizeof text);
    host::MessageBoxA(owner, text, caption, host::MB_OK);
}
