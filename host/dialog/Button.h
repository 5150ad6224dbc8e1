// The "Button" class (private to host/dialog; see Controls.h for its messages).
#pragma once

namespace host {

void RegisterButtonClass();

} // namespace host
