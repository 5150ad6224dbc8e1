// What a display presenter learns of the clipboard (host/window does not know the display): it is told
// when this process publishes a change, and reads the text the session's clipboard holds, to offer it to
// the programs of the display. The other way, it is the clipboard's source of text that a program of the
// display copied, as if that program had put it on the clipboard.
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

// Gives, as UTF-8, the text a program of the display that is not of this session holds on its clipboard;
// false when none does or it did not answer in time (the session's own content stands then).
using ClipboardSource = std::function<bool(std::string* utf8)>;
// Sets the source (an empty one removes it); once this returns, the previous source is not running.
void SetClipboardSource(ClipboardSource source);
// Asks the source, if any: OpenClipboard does, with none of its locks held.
bool ReadClipboardSource(std::string* utf8);
// Names this desktop session (its clipboard's directory and the user), so that a display can tell the
// session's own clipboard owners from other programs.
std::string ClipboardSessionName();

} // namespace host
