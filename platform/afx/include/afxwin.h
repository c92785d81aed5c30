// The class library's application and window classes, and the core (afx.h).
#pragma once

#include "afx.h"
#include "afxapp.h"
#include "afxwnd.h"
