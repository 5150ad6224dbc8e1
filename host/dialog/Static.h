// The "Static" class (private to host/dialog; see Controls.h for its styles and messages).
#pragma once

namespace host {

void RegisterStaticClass();

} // namespace host
