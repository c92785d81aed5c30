// Blocks of freed BSTRs kept per thread for the next ones of about their size,
// as the platform's automation library does: texts are made and freed a few at
// a time on every automation call (names, values, descriptions), and reusing a
// block costs a fraction of going to the heap.
//
// Off in sanitizer builds, so that a BSTR used after it was freed is still
// caught, and off when the environment variable OANOCACHE is set (the
// platform's own switch, for memory checkers).
#pragma once

#include <cstddef>

namespace corvane::ole {

// A block of at least `bytes` bytes, from the cache when one of its size class
// is there; null when the heap has none.
void* AllocateBstrBlock(std::size_t bytes);

// Gives back a block from AllocateBstrBlock that was asked for `bytes` bytes
// (the same count, or one of the same size class).
void FreeBstrBlock(void* block, std::size_t bytes);

}  // namespace corvane::ole
