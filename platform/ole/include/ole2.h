// Everything of COM and OLE Automation that this layer offers.
#pragma once

#include "winerror.h"
#include "wtypes.h"
#include "unknwn.h"
#include "oaidl.h"
#include "oleauto.h"
#include "objbase.h"
#include "olectl.h"
#include "winreg.h"
