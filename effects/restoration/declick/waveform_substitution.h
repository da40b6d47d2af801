#pragma once

#include <cstddef>
#include <span>

namespace sonavex::declick {

/// The zeros that must follow the samples of a call, since the search looks past their end.
inline constexpr std::size_t kRepairPadding = 256;

/// Sample indexes, both inclusive.
struct Stretch {
    int first = 0;
    int last = 0;
};

/// The damage on either side of a click, which is no source for its repair.
struct Neighbours {
    Stretch before;
    Stretch after;
};

/// Looks for a piece of the same channel that begins and ends like the surroundings of a click and
/// is as loud, and copies it over the click. False, with nothing changed, when there is none.
/// `padded` is on the 16-bit scale and ends in the padding; the click lies at least two samples
/// inside the rest.
bool SubstituteWaveform(std::span<float> padded, Stretch click, const Neighbours& neighbours);

}  // namespace sonavex::declick
