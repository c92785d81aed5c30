// Loads the toolkit module from the directory the layer itself was loaded
// from, once per process.
#include <dlfcn.h>

#include <mutex>
#include <string>

#include "toolkit_entry.h"

namespace {

const AFX_TOOLKIT* LoadFromLayerDirectory() {
    Dl_info info{};
    if (::dladdr(reinterpret_cast<const void*>(&AfxLoadToolkit), &info) == 0 || info.dli_fname == nullptr)
        return nullptr;
    std::string path = info.dli_fname;
    const std::size_t nSlash = path.rfind('/');
    path =
        (nSlash == std::string::npos ? std::string() : path.substr(0, nSlash + 1)) + AFX_TOOLKIT_MODULE_NAME;
    // Never unloaded: the toolkit cannot be started again in a process once
    // it was unloaded.
    void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (module == nullptr) return nullptr;
    auto entry = reinterpret_cast<const AFX_TOOLKIT* (*)()>(::dlsym(module, AFX_TOOLKIT_ENTRY_NAME));
    return entry != nullptr ? entry() : nullptr;
}

}  // namespace

const AFX_TOOLKIT* AfxLoadToolkit() {
    static std::once_flag once;
    static const AFX_TOOLKIT* pToolkit = nullptr;
    std::call_once(once, [] { pToolkit = LoadFromLayerDirectory(); });
    return pToolkit;
}
