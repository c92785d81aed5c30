/*
 * Raises failures as _com_error carrying the thread's error object, describes the exception being
 * handled, and hands that object back to the thread when a call ends.
 */
#include "AutomationError.h"

#include <exception>
#include <new>
#include <string>

#include <corvane/comobject.h>
#include <corvane/hresult.h>

namespace bridge {

void RaiseError(HRESULT hr, std::u16string_view description) {
    const std::u16string text(description);
    SetErrorInfoText(hr, kErrorSource, text.c_str());
    IErrorInfo* info = nullptr;
    // GetErrorInfo takes the object just set off the thread; _com_error then owns it, so nothing
    // is released here.
    GetErrorInfo(0, &info);
    throw _com_error(hr, info);
}

_bstr_t DescribeCurrentFailure() {
    try {
        // Rethrowing lets the exception's type pick the branch; with no exception being handled
        // this calls std::terminate.
        throw;
    } catch (const _com_error& error) {
        _bstr_t description = error.Description();
        return description.length() != 0 ? description : _bstr_t(error.ErrorMessage());
    } catch (const std::bad_alloc&) {
        return _bstr_t(HResultDescription(E_OUTOFMEMORY));
    } catch (const std::exception& error) {
        return _bstr_t(error.what());
    } catch (...) {
        return _bstr_t(HResultDescription(E_UNEXPECTED));
    }
}

HRESULT ReportFailure(const _com_error& error) noexcept {
    if (IErrorInfo* info = error.ErrorInfo()) {
        SetErrorInfo(0, info);
        // ErrorInfo() returned an added reference, which is released here once SetErrorInfo holds
        // its own.
        info->Release();
    }
    return error.Error();
}

}  // namespace bridge
