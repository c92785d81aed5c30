// The export library's resources as a table (Corvane.rc.cpp), where there is
// no resource compiler: the template of the invoice-date dialog. Linking the
// table into a module installs it in that module's state.
#pragma once

#include <afxres.h>
#include <corvane/dialogtemplate.h>

extern const AFX_RESOURCE_TABLE g_CorvaneResources;
