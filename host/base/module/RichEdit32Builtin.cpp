// "RichEd32.Dll": loading it is what makes the rich edit control available; it has no exports the
// system calls. The window class itself is registered by the window manager.
#include "host/base/module/BuiltinModules.h"

namespace host {

const BuiltinModule& RichEd32Module() {
    static const BuiltinModule module{"RICHED32.DLL", {}};
    return module;
}

} // namespace host
