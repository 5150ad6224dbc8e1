// What a display presenter learns of the clipboard (host/window does not know the display): it is told
// when this process publishes a change, and reads the text the session's clipboard holds, to offer it to
// the programs of the display.
#pragma once

#include <functional>
#include <string>

namespace host {

// Called with whether the clipboard now holds text, after this process closed it with a change.
using ClipboardWatcher = std::function<void(bool holdsText)>;
// Sets the watcher (an empty one removes it); once this returns, the previous watcher is not running.
void SetClipboardWatcher(ClipboardWatcher watcher);
// Calls the watcher, if any (the clipboard does, with none of its locks held).
void NotifyClipboardWatcher(bool holdsText);
// The text the session's clipboard last published, as UTF-8: CF_UNICODETEXT when it is there, else
// CF_TEXT or CF_OEMTEXT by its code page. False when it holds no text.
bool ClipboardTextAsUtf8(std::string* text);

} // namespace host
