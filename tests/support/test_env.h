// Where a test finds the trees it was built from.
#pragma once

#include <string>

namespace corvane::test {

std::string SourceDir();  // the source tree: fixtures, samples
std::string BuildDir();   // the build tree: deliverables under bridge/, export/, outside/, bin/, lib/

}  // namespace corvane::test
