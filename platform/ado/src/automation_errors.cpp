/*
 * Turns whatever an automation member throws into an HRESULT plus an error object on the thread.
 * ThrowAdoError raises AdoError for ADO's own numbers, and provider code raises ProviderError.
 * ReportCurrentException is called from Guarded's catch-all and rethrows the active exception to
 * sort it by type. Each branch picks an HRESULT and a UTF-8 description. Report converts that
 * description to UTF-16 and passes it, with the HRESULT and the object's name, to
 * SetErrorInfoText.
 */
#include "automation_errors.h"

#include <new>

#include "comdef.h"
#include <corvane/comobject.h>
#include <corvane/hresult.h>
#include <corvane/adoerror.h>
#include "provider_error.h"
#include "wide_text.h"

namespace corvane::ado {
namespace {

// The platform's descriptions of its own errors.
const char* PlatformDescription(LONG number) {
    // Only the numbers of ErrorValueEnum have texts here. Any other number, for example
    // ThrowAdoError(3000), still gets AdoErrorHResult(3000) but is described as "Unspecified
    // error".
    switch (number) {
        case adErrInvalidArgument:
            return "Arguments are of the wrong type, are out of acceptable range, or are in conflict with "
                   "one "
                   "another.";
        case adErrNoCurrentRecord:
            return "Either BOF or EOF is True, or the current record has been deleted. Requested operation "
                   "requires a current record.";
        case adErrFeatureNotAvailable:
            return "Object or provider is not capable of performing requested operation.";
        case adErrItemNotFound:
            return "Item cannot be found in the collection corresponding to the requested name or ordinal.";
        case adErrObjectClosed:
            return "Operation is not allowed when the object is closed.";
        case adErrObjectOpen:
            return "Operation is not allowed when the object is open.";
        case adErrInvalidConnection:
            return "The connection cannot be used to perform this operation. It is either closed or invalid "
                   "in "
                   "this context.";
        default:
            return "Unspecified error";
    }
}

// The switch has no default, so the final return E_FAIL covers a failure value outside the listed
// enumerators. Transaction misuse keeps the XACT codes rather than an ADO number.
HRESULT HResultOf(ProviderFailure failure) {
    switch (failure) {
        case ProviderFailure::Database:
            return E_FAIL;
        case ProviderFailure::ConnectionString:
            return AdoErrorHResult(adErrInvalidArgument);
        case ProviderFailure::NoTransaction:
            return XACT_E_NOTRANSACTION;
        case ProviderFailure::TransactionActive:
            return XACT_E_XTIONEXISTS;
        case ProviderFailure::Unsupported:
            return AdoErrorHResult(adErrFeatureNotAvailable);
    }
    return E_FAIL;
}

// Converting the text to UTF-16 can throw, for instance when allocation fails. The fallback still
// calls SetErrorInfoText with the same hr, but passes a null description.
HRESULT Report(HRESULT hr, LPCOLESTR source, const std::string& description) noexcept {
    try {
        std::u16string text = WideFromUtf8(description);
        return SetErrorInfoText(hr, source, text.c_str());
    } catch (...) {
        return SetErrorInfoText(hr, source, nullptr);
    }
}

}  // namespace

// The number is OR-ed into the control facility, so adErrNoCurrentRecord (3021 = 0xBCD) is raised
// as 0x800A0BCD.
void ThrowAdoError(LONG number) { throw AdoError(AdoErrorHResult(number), PlatformDescription(number)); }

void ThrowAdoError(LONG number, std::string description) {
    throw AdoError(AdoErrorHResult(number), std::move(description));
}

// The bare throw rethrows the exception being handled, so this must run inside a catch block, as
// Guarded does; with no active exception, std::terminate is called. The layer's own types come
// first so they keep their own HRESULT, and anything unrecognised becomes E_UNEXPECTED.
HRESULT ReportCurrentException(LPCOLESTR source) noexcept {
    try {
        throw;
    } catch (const AdoError& error) {
        return Report(error.hr(), source, error.description());
    } catch (const ProviderError& error) {
        return Report(HResultOf(error.failure()), source, error.what());
    } catch (const _com_error& error) {
        return Report(error.Error(), source, error.ErrorMessage());
    } catch (const std::bad_alloc&) {
        return Report(E_OUTOFMEMORY, source, HResultDescription(E_OUTOFMEMORY));
    } catch (...) {
        return Report(E_UNEXPECTED, source, HResultDescription(E_UNEXPECTED));
    }
}

}  // namespace corvane::ado
