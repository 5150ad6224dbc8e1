// The bytes behind metafile handles (private to host/gdi).
#pragma once

#include "host/gdi/EnhMetaFile.h"

#include <memory>
#include <vector>

namespace host {

// The metafile's bytes (a valid header first, nBytes long), or null for a handle that is none.
std::shared_ptr<const std::vector<BYTE>> EnhMetaBytes(HENHMETAFILE metafile);

} // namespace host
