// The clipboard's text formats and the conversions between them (private to the clipboard and the
// display's selection).
#pragma once

#include "host/window/UserTypes.h"

#include <string>
#include <vector>

namespace host {

// CF_TEXT, CF_OEMTEXT or CF_UNICODETEXT.
bool IsClipboardTextFormat(UINT format);
// The datum of text format `from` as text format `to`, ended by its NUL; the 8-bit formats are in
// codePage (0: the system's). The OEM code page is the system's here, so CF_TEXT and CF_OEMTEXT are the
// same bytes.
std::vector<BYTE> ConvertClipboardText(UINT from, const std::vector<BYTE>& bytes, UINT to, UINT codePage);
// The datum of text format `from` as UTF-8, without a NUL.
std::string ClipboardTextToUtf8(UINT from, const std::vector<BYTE>& bytes, UINT codePage);

} // namespace host
