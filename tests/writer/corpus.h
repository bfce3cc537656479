// Generated scenes for the round-trip tests: seeded, so every run sees the
// same files.
#pragma once

#include <cstdint>

#include "veld_fixture.h"

namespace corpus {

// A consistent scene: every list present or absent at random, records of
// every kind and variant (both light types and another, still and animated
// textures, every key type and keyless groups, names of every length modulo
// 4), extension blocks of odd lengths, random words and float bits.
fx::file consistent(uint32_t seed);

// The same scene with one fault that the reader reports and goes on after:
// a wrong size or index word, a soft tag failure, a scene size error, a list
// size that disagrees with the file header.
fx::file damaged(uint32_t seed);

}  // namespace corpus
