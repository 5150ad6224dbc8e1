// A message box whose text and caption come from the resource library.
#pragma once

#include "host/window/UserTypes.h"

// Shows string `id` (up to 1024 bytes) under caption string 1100 with an OK button.
void ShowResMessage(host::HWND owner, host::HMODULE resources, host::UINT id);
