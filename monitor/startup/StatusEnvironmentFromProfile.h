// The status model's view of the monitored printer, built from the process's printer profile.
#pragma once

#include "monitor/status/StatusEnvironment.h"

#include <memory>

class CPrinterProfile;

// Resource library, language section, driver and target keys, the printer, the target lookup and the
// trace log (category 0: the status model runs on the user-interface thread).
std::shared_ptr<StatusEnvironment> MakeStatusEnvironment(const CPrinterProfile& profile);
