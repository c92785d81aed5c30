// The byte classification under the list and comma scans (ListScan.cpp,
// CommaScan.cpp): the text is looked at in blocks of 64 bytes; for each
// block, one bit per byte says whether it separates tokens, another whether
// it is LF, another whether it is NUL. Tokens are then found with bit scans.
// One classification for each vector width, chosen once for the processor.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ListScanWidth.h"

constexpr std::size_t kBlock = 64;

// Blocks are classified this many at a time.
constexpr std::size_t kBlocksAtOnce = 4;

// Classifies nBlocks (1 to kBlocksAtOnce) consecutive blocks from p: the
// separator bits of block i in aSpaces[i], its LF bits in aLf[i]. Answers
// whether any of their bytes is NUL.
using ClassifyBlocksFn = bool (*)(const char* p, std::size_t nBlocks, std::uint64_t* aSpaces,
                                  std::uint64_t* aLf);

// What separates tokens: the blank and the other ASCII white-space bytes
// (tab, LF, vertical tab, form feed, CR) in a list; those and the comma in
// a comma text.
enum BLOCK_SEPARATORS { BLOCK_WHITE_SPACE, BLOCK_WHITE_SPACE_AND_COMMA };

// The classification with vectors of the given width.
ClassifyBlocksFn ClassifyBlocksOf(LIST_SCAN_WIDTH nWidth, BLOCK_SEPARATORS nSeparators = BLOCK_WHITE_SPACE);

// The NUL bits of one block of 64 bytes at p.
std::uint64_t NulBits(const char* p);
