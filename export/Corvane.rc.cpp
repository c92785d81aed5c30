// The export library's resources as a table, where there is no resource
// compiler: the same template as the resource script Corvane.rc, expanded
// from DlgKprqTemplate.h. Texts of dialog resources are UTF-16.
//
// Resources are part of a module's image on the platform: the table belongs
// to the state of the module this file is linked into from the moment the
// module is loaded until it is unloaded.
#include "Corvane.rc.h"

#include <afxstat_.h>

#include "DlgKprqTemplate.h"
#include "resource.h"

namespace {

#define KPRQ_TABLE_CONTROL(text, id, windowClass, style, x, y, cx, cy) \
    {u##windowClass, id, u##text, x, y, cx, cy, style},

const AFX_DLGITEMTEMPLATE g_kprqItems[] = {IDD_KPRQ_CONTROLS(KPRQ_TABLE_CONTROL)};

#define KPRQ_TABLE_FRAME(language, sublanguage, style, x, y, cx, cy, caption, points, face) \
    {IDD_KPRQ,    MAKELANGID(language, sublanguage),                                        \
     style,       x,                                                                        \
     y,           cx,                                                                       \
     cy,          u##caption,                                                               \
     u##face,     points,                                                                   \
     g_kprqItems, static_cast<int>(sizeof g_kprqItems / sizeof g_kprqItems[0])},

const AFX_DLGTEMPLATE g_dialogs[] = {IDD_KPRQ_FRAME(KPRQ_TABLE_FRAME)};

}  // namespace

const AFX_RESOURCE_TABLE g_CorvaneResources = {g_dialogs,
                                               static_cast<int>(sizeof g_dialogs / sizeof g_dialogs[0])};

namespace {

struct CModuleResources {
    CModuleResources() { AfxGetStaticModuleState()->m_pResources = &g_CorvaneResources; }
    ~CModuleResources() { AfxGetStaticModuleState()->m_pResources = nullptr; }
} g_moduleResources;

}  // namespace
