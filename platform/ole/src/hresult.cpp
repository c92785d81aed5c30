// Readable descriptions of the result codes this layer and its callers meet.
#include <cstdio>
#include <mutex>
#include <string>
#include <unordered_map>

#include "winerror.h"
#include <corvane/hresult.h>

namespace {

// Pairs a result code with static text. The tables below are searched linearly, and the first
// match wins.
struct Described {
    HRESULT code;
    const char* text;
};

// Codes are compared as whole HRESULT values, so a Win32 error wrapped as an HRESULT is not
// matched here; it is looked up in kWin32 instead.
constexpr Described kHResults[] = {
    {S_OK, "Success"},
    {S_FALSE, "Success (false)"},
    {E_NOTIMPL, "Not implemented"},
    {E_NOINTERFACE, "No such interface supported"},
    {E_POINTER, "Invalid pointer"},
    {E_ABORT, "Operation aborted"},
    {E_FAIL, "Unspecified error"},
    {E_UNEXPECTED, "Catastrophic failure"},
    {E_ACCESSDENIED, "General access denied error"},
    {E_HANDLE, "Invalid handle"},
    {E_OUTOFMEMORY, "Not enough memory"},
    {E_INVALIDARG, "One or more arguments are invalid"},
    {CLASS_E_NOAGGREGATION, "Class does not support aggregation"},
    {CLASS_E_CLASSNOTAVAILABLE, "ClassFactory cannot supply requested class"},
    {REGDB_E_READREGDB, "Could not read key from registry"},
    {REGDB_E_WRITEREGDB, "Could not write key to registry"},
    {REGDB_E_KEYMISSING, "Could not find the key in the registry"},
    {REGDB_E_CLASSNOTREG, "Class not registered"},
    {REGDB_E_IIDNOTREG, "Interface not registered"},
    {SELFREG_E_TYPELIB, "Server could not register its type library"},
    {SELFREG_E_CLASS, "Server could not register its class"},
    {CO_E_NOTINITIALIZED, "CoInitialize has not been called"},
    {CO_E_CLASSSTRING, "Invalid class string"},
    {CO_E_DLLNOTFOUND, "The server could not be loaded"},
    {CO_E_ERRORINDLL, "The server does not provide DllGetClassObject"},
    {RPC_E_CHANGED_MODE, "Cannot change thread mode after it is set"},
    {RPC_E_WRONG_THREAD, "The application called an interface that was marshalled for a different thread"},
    {DISP_E_UNKNOWNINTERFACE, "Unknown interface"},
    {DISP_E_MEMBERNOTFOUND, "Member not found"},
    {DISP_E_PARAMNOTFOUND, "Parameter not found"},
    {DISP_E_TYPEMISMATCH, "Type mismatch"},
    {DISP_E_UNKNOWNNAME, "Unknown name"},
    {DISP_E_NONAMEDARGS, "No named arguments"},
    {DISP_E_BADVARTYPE, "Bad variable type"},
    {DISP_E_EXCEPTION, "Exception occurred"},
    {DISP_E_OVERFLOW, "Out of present range"},
    {DISP_E_BADINDEX, "Invalid index"},
    {DISP_E_UNKNOWNLCID, "Unknown language"},
    {DISP_E_BADPARAMCOUNT, "Invalid number of parameters"},
    {DISP_E_PARAMNOTOPTIONAL, "Parameter not optional"},
    {DISP_E_BADCALLEE, "Invalid callee"},
    {DISP_E_DIVBYZERO, "Division by zero"},
    {TYPE_E_INVDATAREAD, "Error reading the type library"},
    {TYPE_E_UNSUPFORMAT, "The type library has an unsupported format"},
    {TYPE_E_REGISTRYACCESS, "Error accessing the registry for the type library"},
    {TYPE_E_LIBNOTREGISTERED, "Library not registered"},
    {TYPE_E_ELEMENTNOTFOUND, "Element not found"},
    {TYPE_E_CANTLOADLIBRARY, "Error loading the type library"},
};

struct DescribedWin32 {
    DWORD code;
    const char* text;
};

// Keyed by the plain Win32 code, which is the low 16 bits of an HRESULT in FACILITY_WIN32.
// ERROR_NOT_ENOUGH_MEMORY and ERROR_OUTOFMEMORY share one text.
constexpr DescribedWin32 kWin32[] = {
    {ERROR_FILE_NOT_FOUND, "The system cannot find the file specified"},
    {ERROR_PATH_NOT_FOUND, "The system cannot find the path specified"},
    {ERROR_ACCESS_DENIED, "Access is denied"},
    {ERROR_INVALID_HANDLE, "The handle is invalid"},
    {ERROR_NOT_ENOUGH_MEMORY, "Not enough memory"},
    {ERROR_INVALID_DATA, "The data is invalid"},
    {ERROR_OUTOFMEMORY, "Not enough memory"},
    {ERROR_INVALID_PARAMETER, "The parameter is incorrect"},
    {ERROR_DISK_FULL, "There is not enough space on the disk"},
    {ERROR_MORE_DATA, "More data is available"},
    {ERROR_NO_MORE_ITEMS, "No more data is available"},
    {ERROR_MOD_NOT_FOUND, "The specified module could not be found"},
    {ERROR_PROC_NOT_FOUND, "The specified procedure could not be found"},
    {ERROR_BADDB, "The registry database is corrupt"},
    {ERROR_BADKEY, "The registry key is invalid"},
    {ERROR_CANTOPEN, "The registry key could not be opened"},
    {ERROR_CANTREAD, "The registry key could not be read"},
    {ERROR_CANTWRITE, "The registry key could not be written"},
    {ERROR_REGISTRY_CORRUPT, "The registry file is corrupt and has been left as it is"},
    {ERROR_REGISTRY_IO_FAILED, "The registry file could not be read or written"},
    {ERROR_KEY_DELETED, "The registry key has been deleted"},
};

}  // namespace

// The caller never frees the returned pointer: table texts are static, and unknown codes keep
// theirs in a map for the life of the process.
LPCSTR WINAPI HResultDescription(HRESULT hr) {
    for (const auto& entry : kHResults)
        if (entry.code == hr) return entry.text;
    if (hr == ERROR_SUCCESS) return "Success";
    // Only failure codes of facility Win32 are mapped, so HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED)
    // gives "Access is denied".
    if (HRESULT_FACILITY(hr) == FACILITY_WIN32 && FAILED(hr)) {
        for (const auto& entry : kWin32)
            if (entry.code == static_cast<DWORD>(HRESULT_CODE(hr))) return entry.text;
    }
    // Unknown codes get a text of their own, kept for the life of the process.
    static std::mutex mutex;
    // unordered_map keeps its elements in nodes that stay put across rehashing, so c_str pointers
    // handed out earlier remain valid as new codes are added.
    static std::unordered_map<HRESULT, std::string> unknown;
    // The lock covers both the lookup and the first fill of a new entry, so concurrent callers
    // with the same unknown code share one string.
    std::lock_guard lock(mutex);
    // try_emplace inserts an empty string only for a code not seen before. A repeat finds the old
    // entry and returns the same pointer.
    auto [it, added] = unknown.try_emplace(hr);
    if (added) {
        char text[40];
        // Eight hex digits always fit in the 40-byte buffer; for example, a positive code 0x1234
        // gives "Unknown error 0x00001234".
        std::snprintf(text, sizeof text, "Unknown error 0x%08X", static_cast<unsigned>(hr));
        it->second = text;
    }
    return it->second.c_str();
}
