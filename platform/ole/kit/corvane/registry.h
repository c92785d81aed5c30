// Where the registry is kept: the file that holds a root key, for tools that
// show it and for messages that name it (see platform/ole/README.md, "The
// registry file").
//
// Part of the OLE layer's own kit.
#pragma once

#include <winreg.h>

// The file that holds HKEY_CLASSES_ROOT for this process: CORVANE_REGISTRY, else
// $XDG_CONFIG_HOME/corvane/registry, else $HOME/.config/corvane/registry.
// Written with a NUL into lpBuffer of cch bytes; answers the size needed.
WINREGAPI DWORD WINAPI RegGetStoreFileA(LPSTR lpBuffer, DWORD cch);
// The file that holds hKey (a root or an open key), as RegGetStoreFileA
// answers it: for HKEY_CURRENT_USER, CORVANE_USER_REGISTRY, else
// $XDG_CONFIG_HOME/corvane/user-registry, else
// $HOME/.config/corvane/user-registry. 0 for a handle that is not open.
WINREGAPI DWORD WINAPI RegGetKeyStoreFileA(HKEY hKey, LPSTR lpBuffer, DWORD cch);
