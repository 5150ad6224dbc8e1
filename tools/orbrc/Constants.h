// The Windows constants resource scripts name without defining them: window, dialog and control
// styles, dialog results, languages, version-information flags and virtual keys.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace orbrc {

std::optional<std::int64_t> WindowsConstant(const std::string& name);

} // namespace orbrc
