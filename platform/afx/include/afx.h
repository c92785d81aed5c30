// The class library's core: texts, exceptions, files, memory files and module state.
#pragma once

#include "afxver_.h"
#include "afxstr.h"
#include "afxexcept.h"
#include "afxfile.h"
#include "afxmem.h"
#include "afxstat_.h"
#include "afxtime.h"
