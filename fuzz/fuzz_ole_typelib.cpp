// LoadTypeLib on arbitrary bytes: as a bare stored type library, or as an ELF
// module whose resource section is read. Whatever loads is walked whole
// through ITypeLib and ITypeInfo.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "oleauto.h"

namespace {

std::u16string ScratchFile() {
    // Built once per process, with the process id in the name, so fuzzing processes running side
    // by side write to different files.
    static const std::string path = "/tmp/corvane-fuzz-typelib-" + std::to_string(::getpid());
    return std::u16string(path.begin(), path.end());
}

// Each descriptor or interface obtained is released, and any failed call just skips that item.
void Walk(ITypeLib* lib) {
    TLIBATTR* libAttr = nullptr;
    if (SUCCEEDED(lib->GetLibAttr(&libAttr))) lib->ReleaseTLibAttr(libAttr);
    for (UINT i = 0; i < lib->GetTypeInfoCount(); ++i) {
        ITypeInfo* info = nullptr;
        if (FAILED(lib->GetTypeInfo(i, &info))) continue;
        TYPEATTR* attr = nullptr;
        if (SUCCEEDED(info->GetTypeAttr(&attr))) {
            for (UINT f = 0; f < attr->cFuncs; ++f) {
                FUNCDESC* desc = nullptr;
                if (FAILED(info->GetFuncDesc(f, &desc))) continue;
                // At most 16 names are asked for, and only the count returned is freed.
                BSTR names[16] = {};
                UINT count = 0;
                info->GetNames(desc->memid, names, 16, &count);
                for (UINT n = 0; n < count; ++n) SysFreeString(names[n]);
                info->ReleaseFuncDesc(desc);
            }
            for (UINT k = 0; k < attr->cImplTypes; ++k) {
                HREFTYPE ref = 0;
                ITypeInfo* implemented = nullptr;
                // The referenced type is looked up only when its handle was obtained.
                if (SUCCEEDED(info->GetRefTypeOfImplType(k, &ref)) &&
                    SUCCEEDED(info->GetRefTypeInfo(ref, &implemented)))
                    implemented->Release();
            }
            info->ReleaseTypeAttr(attr);
        }
        BSTR name = nullptr;
        // Only the type's own name is asked for; the other outputs are passed as nullptr.
        info->GetDocumentation(MEMBERID_NIL, &name, nullptr, nullptr, nullptr);
        SysFreeString(name);
        info->Release();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::u16string file = ScratchFile();
    const std::string narrow(file.begin(), file.end());
    FILE* out = std::fopen(narrow.c_str(), "wb");
    // Without the file there is nothing to load, so the run aborts.
    if (!out) std::abort();
    std::fwrite(data, 1, size, out);
    std::fclose(out);
    ITypeLib* lib = nullptr;
    // LoadTypeLib takes a path, which is why the bytes are written to disk first.
    if (SUCCEEDED(LoadTypeLib(file.c_str(), &lib))) {
        Walk(lib);
        lib->Release();
    }
    // The file is removed on every run, whether or not it loaded.
    std::remove(narrow.c_str());
    return 0;
}
