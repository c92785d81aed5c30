// The list scans with a given vector width, for the tests and benchmarks
// that check each width finds the same tokens; the library itself uses the
// widest the processor has (ListScan.h).
#pragma once

#include <cstddef>

#include "ListScan.h"

// LIST_SCAN_NARROW uses 16-byte vectors everywhere, LIST_SCAN_WIDE 32-byte
// ones where the processor has them.
enum LIST_SCAN_WIDTH { LIST_SCAN_NARROW, LIST_SCAN_WIDE };

BOOL ScanPaddedListLineWith(LIST_SCAN_WIDTH nWidth, const char* pLine, std::size_t nLength,
                            LIST_SPANS& spans);
std::size_t ScanPaddedListLinesWith(LIST_SCAN_WIDTH nWidth, const char* pText, std::size_t nLength,
                                    IListLineSink& sink);
