#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "tests/support/signals.h"

namespace sonavex::test {

/// A sound ended alone, and the same sound going on. An effect that gives back all of a stream
/// ends the first as it treats those frames of the second.
struct EndedVoice {
    uint32_t Rate() const { return alone.rate; }

    Sound alone;
    Sound continued;
};

/// Where a cut of the recorded speech lies and what it is made into.
struct VoiceCut {
    uint32_t rate = kRate;
    double seconds = 0.7;
    double moreSeconds = 0.5;
    /// Where it starts in the recording; by default where it ends on its loudest 50 ms, inside a
    /// voiced stretch.
    std::optional<double> startSeconds = {};
    /// The right channel 3 frames later and softer, so that neither is the other's copy.
    bool stereo = false;
};

/// Recorded speech ended as `cut` says, and the same speech going on for `moreSeconds`.
EndedVoice RecordedVoiceEnding(const VoiceCut& cut = {});

/// Changes a signal's rate through a windowed-sinc low-pass at 0.45 of the lower rate.
Signal Resampled(SignalView signal, uint32_t fromRate, uint32_t toRate);

/// The level of all channels over `count` frames from `first`, in dB.
double LevelDb(const Sound& sound, std::size_t first, std::size_t count);

/// What an effect made of an ended voice and of the voice going on, and how the first's last
/// frames compare with the same frames of the second.
struct EndedOutputs {
    /// The first's level below the second's, over all the frames and at worst in any piece.
    struct LevelGap {
        double overallDb;
        double worstDb;
    };
    /// Over `count` frames from `first`, compared in pieces of `pieceFrames`.
    LevelGap LevelGapDb(std::size_t first, std::size_t count, std::size_t pieceFrames) const;
    /// How far below the second the difference lies over those frames, in dB.
    double EqualityDb(std::size_t first, std::size_t count) const;

    /// Frames of silence in every channel at the first's start and at its end.
    std::size_t LeadingSilence() const;
    std::size_t TrailingSilence() const;

    Sound alone;
    Sound continued;
};

/// The longest run of zeros in a signal.
std::size_t LongestSilentRun(SignalView signal);

}  // namespace sonavex::test
