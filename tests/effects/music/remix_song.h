#pragma once

#include <cstddef>
#include <cstdint>

#include "tests/support/signals.h"

namespace sonavex::test {

inline constexpr double kSongBeatSeconds = 0.5;  // 120 beats a minute

/// A song with a form: intro, verse, chorus, verse, chorus, chorus, outro, each part of 16 beats
/// (the intro and outro of 4) over chords that change every four beats, with a kick on every beat
/// and a snare on every other. About 84 s long.
Sound StructuredSong(uint32_t rate);

}  // namespace sonavex::test
