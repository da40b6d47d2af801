#pragma once

#include <cstdint>
#include <string_view>

#include "driver/job.h"

/// The ways in which effects are driven, by family. These serve several families.
namespace sonavex::host::recipes {

/// How a user says what an effect learns a profile from.
inline constexpr std::string_view kStretchToLearn =
    "--set learn=START:END (in seconds, of the input or of --reference FILE), or --load FILE";

/// One pass, for effects that hold nothing back or never give it up.
inline void OnePass(Job& job) {
    job.effect.Stream(job.input, job.output);
}

/// One pass that is ended by empty blocks.
inline void PassAndDrain(Job& job) {
    OnePass(job);
    job.effect.Drain(job.output);
}

/// One pass whose last block is announced through a switch.
template <uint32_t kLastBlockIndex>
void PassWithLastBlock(Job& job) {
    job.effect.Stream(job.input, job.output, {},
                      [&] { job.effect.Set<bool>(kLastBlockIndex, true); });
    job.effect.Drain(job.output);
}

}  // namespace sonavex::host::recipes
