// OLE Automation's types and interfaces: VARIANT, IDispatch, the error
// object, and type information.
#pragma once

#include "oaidl_variant.h"
#include "oaidl_dispatch.h"
#include "oaidl_errorinfo.h"
#include "oaidl_typeinfo.h"
