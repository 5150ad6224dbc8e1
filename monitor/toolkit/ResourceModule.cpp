/*
 * Asks the profile at each call and keeps no copy.
 */
#include "monitor/toolkit/ResourceModule.h"

#include "monitor/startup/CPrinterProfile.h"

host::HMODULE GetResourceModule() {
    const CPrinterProfile* profile = GetPrinterProfile();
    return profile != nullptr ? profile->m_hResource : nullptr;
}
