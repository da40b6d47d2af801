#pragma once

#include <cstdint>
#include <vector>

namespace sonavex::remix {

/// One repetition in a song: the input from start to start + length sounds like the input lag
/// samples earlier. All in input samples. (Stored records pack it into 28 bytes.)
struct RepeatRecord {
    int64_t start;
    int64_t lag;
    int64_t length;
    float score;  ///< Mean smoothed similarity over the stretch, 0..1.

    friend bool operator==(const RepeatRecord&, const RepeatRecord&) = default;
};
static_assert(sizeof(RepeatRecord) == 32);

/// The result of a structure analysis: the strongest repetitions, and a second tier.
struct RepeatLists {
    std::vector<RepeatRecord> primary;
    std::vector<RepeatRecord> secondary;

    friend bool operator==(const RepeatLists&, const RepeatLists&) = default;
};

}  // namespace sonavex::remix
