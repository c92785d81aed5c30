// Resources stored in a module file (olersrc.h), read without loading it.
#pragma once

#include <string>
#include <vector>

#include "wtypes.h"

namespace corvane::ole {

// S_OK with the resource's bytes; TYPE_E_CANTLOADLIBRARY when the file cannot
// be read, TYPE_E_INVDATAREAD when it is not a well-formed module or its
// resource section is damaged, TYPE_E_ELEMENTNOTFOUND when there is no such
// resource.
HRESULT ReadResource(const std::string& path, const std::string& type, DWORD id, std::vector<BYTE>& out);

// The whole file, when it is a bare type library (starts "CVTL").
HRESULT ReadWholeFile(const std::string& path, std::vector<BYTE>& out);

}  // namespace corvane::ole
