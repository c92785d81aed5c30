// How failures leave the automation objects: every member runs its body
// through Guarded, which turns whatever was thrown into the member's HRESULT
// and leaves an error object on the thread whose description says what went
// wrong (for the database's failures, the database's own message).
#pragma once

#include <string>

#include "adodef.h"
#include "oleauto.h"

namespace corvane::ado {

// A failure ADO raises itself.
class AdoError {
public:
    AdoError(HRESULT hr, std::string description) : hr_(hr), description_(std::move(description)) {}
    HRESULT hr() const { return hr_; }
    const std::string& description() const { return description_; }

private:
    HRESULT hr_;
    std::string description_;  // UTF-8
};

// Raises ADO error `number` with the platform's description of it.
[[noreturn]] void ThrowAdoError(LONG number);
// Raises ADO error `number` with a description of the layer's own.
[[noreturn]] void ThrowAdoError(LONG number, std::string description);

// Called in a catch block: the HRESULT of the exception being handled, with
// its error object left for the caller. `source` names the object.
HRESULT ReportCurrentException(LPCOLESTR source) noexcept;

template <class Body>
HRESULT Guarded(LPCOLESTR source, Body&& body) noexcept {
    try {
        body();
        return S_OK;
    } catch (...) {
        return ReportCurrentException(source);
    }
}

}  // namespace corvane::ado
