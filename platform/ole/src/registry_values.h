// The registry as the layer itself uses it: default and named values by path
// below HKEY_CLASSES_ROOT.
#pragma once

#include <string>
#include <vector>

#include "winreg.h"

namespace corvane::ole {

// ERROR_SUCCESS, ERROR_FILE_NOT_FOUND (no key or no value), or the store's error.
LONG ReadRegistryValue(const std::string& keyPath, const std::string& valueName, std::string& out);
// Creates the key as needed and sets the value.
LONG WriteRegistryValue(const std::string& keyPath, const std::string& valueName, const std::string& value);
// The names of the subkeys of keyPath (none when it does not exist).
LONG ListRegistrySubkeys(const std::string& keyPath, std::vector<std::string>& out);
// Deletes keyPath with everything below; a missing key is no error.
LONG DeleteRegistryTree(const std::string& keyPath);
// An HRESULT for a registry failure: the store's own errors keep their code,
// and the error object says which file failed; any other status is otherwise.
HRESULT RegistryFailure(LONG status, HRESULT otherwise);
// What a registry status means, naming the registry file of the
// registrations (HKEY_CLASSES_ROOT) for the store's own failures
// (ERROR_REGISTRY_CORRUPT, ERROR_REGISTRY_IO_FAILED).
std::string RegistryFailureText(LONG status);

}  // namespace corvane::ole
