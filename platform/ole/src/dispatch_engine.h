// IDispatch driven by type information: names to dispatch ids, and Invoke
// with its arguments checked, converted and prepared for the member's call.
#pragma once

#include "typelib_data.h"

namespace corvane::ole {

// Names are matched without regard to ASCII case: rgszNames[0] a member, the
// rest that member's parameters (their ids are their positions).
HRESULT NamesToIds(const TypeData& type, LPOLESTR* rgszNames, UINT cNames, MEMBERID* rgMemId);

// Calls the member memid of the kind wFlags asks for on pvInstance.
HRESULT InvokeMember(const TypeData& type, void* pvInstance, MEMBERID memid, WORD wFlags, DISPPARAMS* params,
                     VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr);

}  // namespace corvane::ole
