/*
 * Tests the platform's module loader on a probe shared object whose ProbeAnswer export returns 42.
 * A name ending in .dll, in any case, or in .so finds the same module on the library search path,
 * and a full path is loaded as given. Failures return null and set a code in GetLastError, which
 * FormatMessage explains, including the .so name actually tried.
 */
#include <windows.h>

#include <string>

#include <gtest/gtest.h>

#include "test_env.h"

namespace {

// KernelProbe.so lies in a directory that the test's LD_LIBRARY_PATH names,
// so the standard search finds it by its bare name.
using ProbeAnswerFn = int (*)();

// Returns -1 when the export is not found, so a failed lookup shows as a wrong number in the
// comparison instead of a call through null.
int CallProbe(HMODULE module) {
    auto fn = reinterpret_cast<ProbeAnswerFn>(GetProcAddress(module, "ProbeAnswer"));
    return fn == nullptr ? -1 : fn();
}

TEST(KernelModules, ADllNameLoadsTheSoOfTheSameBaseName) {
    for (const char* name : {"KernelProbe.dll", "KernelProbe.DLL", "KernelProbe.so"}) {
        SCOPED_TRACE(name);
        HMODULE module = LoadLibrary(name);
        ASSERT_NE(module, nullptr);
        EXPECT_EQ(CallProbe(module), 42);
        EXPECT_TRUE(FreeLibrary(module));
    }
}

TEST(KernelModules, APathIsLoadedAsGiven) {
    // An absolute path under the build tree is used directly, with no search.
    std::string path = corvane::test::BuildDir() + "/tests/modules/KernelProbe.dll";
    HMODULE module = LoadLibrary(path.c_str());
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(CallProbe(module), 42);
    EXPECT_TRUE(FreeLibrary(module));
}

TEST(KernelModules, FailuresAnswerNull) {
    EXPECT_EQ(LoadLibrary("NoSuchModule.dll"), nullptr);
    EXPECT_EQ(LoadLibrary(""), nullptr);
    EXPECT_EQ(LoadLibrary(nullptr), nullptr);
    // A name with a directory part is a path, taken from the current directory.
    EXPECT_EQ(LoadLibrary("modules/KernelProbe.dll"), nullptr);

    HMODULE module = LoadLibrary("KernelProbe.dll");
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(GetProcAddress(module, "NoSuchExport"), nullptr);
    // Null export names and null modules must answer null rather than crash.
    EXPECT_EQ(GetProcAddress(module, nullptr), nullptr);
    EXPECT_EQ(GetProcAddress(nullptr, "ProbeAnswer"), nullptr);
    EXPECT_TRUE(FreeLibrary(module));
    // FreeLibrary on null reports failure rather than succeeding quietly.
    EXPECT_FALSE(FreeLibrary(nullptr));
}

// Same as a lookup of the last error, but for a given code, so texts can be checked after other
// calls have run.
std::string SystemText(DWORD code) {
    char text[512];
    const DWORD length = FormatMessage(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                       code, 0, text, sizeof text, nullptr);
    return std::string(text, length);
}

TEST(KernelModules, AFailureLeavesItsCodeAndTheLoadersReason) {
    EXPECT_EQ(LoadLibrary("NoSuchModule.dll"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
    const std::string reason = SystemText(ERROR_MOD_NOT_FOUND);
    // The message for ERROR_MOD_NOT_FOUND is read after the failed load and names the .so file the
    // loader looked for, so it reflects that failure and not a fixed text.
    EXPECT_NE(reason.find("NoSuchModule.so"), std::string::npos) << reason;
    EXPECT_NE(reason.find("No such file or directory"), std::string::npos) << reason;

    EXPECT_EQ(LoadLibrary(""), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    HMODULE module = LoadLibrary("KernelProbe.dll");
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(GetProcAddress(module, "NoSuchExport"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
    EXPECT_EQ(SystemText(ERROR_PROC_NOT_FOUND), "The specified procedure could not be found.");
    EXPECT_TRUE(FreeLibrary(module));

    // A buffer too small and a code without a text answer 0.
    char small[4];
    EXPECT_EQ(FormatMessage(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, ERROR_PROC_NOT_FOUND, 0, small, sizeof small,
                            nullptr),
              0u);
    // 12345 has no text, so FormatMessage returns 0 and the string is empty.
    EXPECT_EQ(SystemText(12345), "");
    SetLastError(0);
    EXPECT_EQ(GetLastError(), 0u);
}

}  // namespace
