// The export library as the declaration client sees it: Corvane.so (on
// Windows Corvane.dll) from the build tree, loaded by path, its exports
// looked up by name.
#pragma once

#include <windows.h>

#include <string>

#include <gtest/gtest.h>

#include "test_env.h"

namespace corvane::test {

#if defined(_WIN32)
// The library file's suffix follows the platform; the constructor appends it to the build-tree
// path, so only this line differs between the Windows and the other build.
inline constexpr char kModuleSuffix[] = ".dll";
#else
inline constexpr char kModuleSuffix[] = ".so";
#endif

// Holds one loaded module for the lifetime of a test fixture; copying is deleted so FreeLibrary
// runs once for each successful LoadLibrary.
class ExportLibrary {
public:
    using ListExport = int(WINAPI*)(LPCSTR, LPCSTR, int);

    // A failed load leaves module_ null; fixtures check module() first, since every later call
    // would otherwise fail.
    ExportLibrary() : module_(LoadLibrary((BuildDir() + "/export/Corvane" + kModuleSuffix).c_str())) {}
    ~ExportLibrary() {
        if (module_ != nullptr) FreeLibrary(module_);
    }
    ExportLibrary(const ExportLibrary&) = delete;
    ExportLibrary& operator=(const ExportLibrary&) = delete;

    HMODULE module() const { return module_; }
    // Answers null when the module has no export of that name; the cast assumes every looked-up
    // export has the ListExport signature.
    ListExport Find(const char* name) const {
        return reinterpret_cast<ListExport>(GetProcAddress(module_, name));
    }

    int ChangXiaoTaxFile(const std::string& out, const std::string& in, int nReserved = 0) const {
        return Call("ChangXiaoTaxFile", out, in, nReserved);
    }
    int ChangJinTaxFile(const std::string& out, const std::string& in, int nReserved = 0) const {
        return Call("ChangJinTaxFile", out, in, nReserved);
    }

private:
    // A missing export records a test failure and answers -1, a value distinct from the 0 and 1
    // the tests expect from the exports.
    int Call(const char* name, const std::string& out, const std::string& in, int nReserved) const {
        ListExport f = Find(name);
        EXPECT_NE(f, nullptr) << name;
        return f != nullptr ? f(out.c_str(), in.c_str(), nReserved) : -1;
    }

    HMODULE module_;
};

}  // namespace corvane::test
