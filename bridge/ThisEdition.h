// The edition this build of the bridge serves. The build defines
// CORVANE_BRIDGE_EARLIER_EDITION for the earlier edition's module; every other
// difference between the editions lives in their tables (Editions.h).
#pragma once

#include "Editions.h"

namespace bridge {

#if defined(CORVANE_BRIDGE_EARLIER_EDITION)
inline constexpr const EditionPolicy& kThisEdition = kEarlierEdition;
#else
inline constexpr const EditionPolicy& kThisEdition = kCurrentEdition;
#endif

}  // namespace bridge
