// The model's resource library as start-up loaded it into the printer profile.
#include "monitor/toolkit/ResourceModule.h"

#include "monitor/startup/CPrinterProfile.h"

host::HMODULE GetResourceModule() {
    const CPrinterProfile* profile = GetPrinterProfile();
    return profile != nullptr ? profile->m_hResource : nullptr;
}
