// The main of every test program.
//
// Sanitizer options are compiled in, so that a test binary run by hand
// behaves as it does under CTest. The environment that the system's own code
// reads is given defaults here, before any test starts: the tests never need a
// display, and they find the source and build trees through it.
#include <cstdlib>
#include <ctime>
#include <string>

#include <gtest/gtest.h>

#include "test_env.h"

extern "C" {
// Read by the sanitizer runtimes at start-up; harmless in a build without them.
__attribute__((used)) const char* __asan_default_options() {
    return "detect_leaks=1:strict_string_checks=1:"
           "detect_stack_use_after_return=1:check_initialization_order=1";
}
__attribute__((used)) const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }
__attribute__((used)) const char* __lsan_default_suppressions() {
    // Allocations that the toolkit and font libraries keep for the life of the
    // process, and that the dynamic loader keeps for unloaded modules.
    return "leak:libfontconfig\n"
           "leak:libQt6\n"
           "leak:libglib-2.0\n"
           "leak:libdbus-1\n"
           "leak:_dl_open\n"
           "leak:_dl_init\n";
}
}

namespace corvane::test {

std::string SourceDir() { return CORVANE_SOURCE_DIR; }
std::string BuildDir() { return CORVANE_BUILD_DIR; }

void SetEnv(const char* name, const std::string& value) {
#if defined(_WIN32)
    _putenv_s(name, value.c_str());
#else
    setenv(name, value.c_str(), 1);
#endif
}

void UnsetEnv(const char* name) {
#if defined(_WIN32)
    _putenv_s(name, "");  // an empty value removes the variable
#else
    unsetenv(name);
#endif
}

void UseTimeZone(const char* zone) {
    SetEnv("TZ", zone);
#if defined(_WIN32)
    _tzset();
#else
    tzset();
#endif
}

}  // namespace corvane::test

namespace {

// Sets an environment variable unless it is set already.
void SetDefault(const char* name, const char* value) {
#if defined(_WIN32)
    if (std::getenv(name) == nullptr) _putenv_s(name, value);
#else
    setenv(name, value, /*overwrite=*/0);
#endif
}

}  // namespace

int main(int argc, char** argv) {
    SetDefault("QT_QPA_PLATFORM", "offscreen");
    SetDefault("CORVANE_SOURCE_DIR", CORVANE_SOURCE_DIR);
    SetDefault("CORVANE_BUILD_DIR", CORVANE_BUILD_DIR);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
