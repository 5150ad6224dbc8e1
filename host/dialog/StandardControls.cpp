// Registers the standard control classes once per process.
#include "host/dialog/Button.h"
#include "host/dialog/Controls.h"
#include "host/dialog/ListView.h"
#include "host/dialog/RichEdit.h"
#include "host/dialog/Static.h"

#include <mutex>

namespace host {

void RegisterStandardControls() {
    static std::once_flag once;
    std::call_once(once, [] {
        RegisterButtonClass();
        RegisterStaticClass();
        RegisterRichEditClass();
        RegisterListViewClass();
    });
}

} // namespace host
