// ITypeLib and ITypeInfo over a library in memory.
#pragma once

#include <memory>

#include "typelib_data.h"

namespace corvane::ole {

// New objects with one reference for the caller (null when out of memory).
ITypeLib* NewTypeLib(std::shared_ptr<const LibData> lib);
ITypeInfo* NewTypeInfo(std::shared_ptr<const LibData> lib, std::size_t index);

}  // namespace corvane::ole
