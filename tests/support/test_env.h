// Where a test finds the trees it was built from.
#pragma once

#include <string>

namespace corvane::test {

std::string SourceDir();  // the source tree: fixtures, samples
std::string BuildDir();   // the build tree: deliverables under bridge/, export/, outside/, bin/, lib/

// The process's environment, as the C runtime sees it (the system's code
// reads it with getenv).
void SetEnv(const char* name, const std::string& value);
void UnsetEnv(const char* name);

// Local time from now on is that of the zone (a zoneinfo name, or on
// Windows the C runtime's "STD-hhDST" form), as the C runtime keeps it.
void UseTimeZone(const char* zone);

// The platform's directory separator, as the system's code writes it.
#if defined(_WIN32)
inline constexpr char kPathSeparator[] = "\\";
#else
inline constexpr char kPathSeparator[] = "/";
#endif

}  // namespace corvane::test
