// The Win32 kernel as far as the system uses it.
#pragma once

#include "windef.h"
#include "debugapi.h"
#include "winbase.h"
#include "winnls.h"
