#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "dsp/block_delay.h"
#include "siblings/effects_object/chunk.h"

namespace sonavex::companion {

/// Each from 0 to 1.
struct Room {
    double size = 0.0;
    double decay = 0.0;
    double amount = 0.0;
};

/// The reverberation of one channel: eight combs side by side, then four all-passes. It has about
/// the energy of its input.
class Reverberator {
public:
    /// The channel's number detunes the delays, so that the channels' tails are uncorrelated.
    Reverberator(uint32_t rate, std::size_t channel);

    std::size_t Channel() const { return m_channel; }
    void SetRoom(const Room& room);
    /// samples += amount * reverberation, for at most a chunk.
    void AddTo(std::span<float> samples, float amount);
    void Reset();

private:
    struct Comb {
        BlockDelay line;
        std::size_t delayFrames = 0;
        float feedback = 0.0f;
        float outputGain = 0.0f;
    };

    std::size_t DelayFrames(double ms) const;
    static void AddComb(Comb& comb, std::span<const float> in, std::span<float> sum);
    static void Diffuse(BlockDelay& allPass, std::span<float> samples);

    uint32_t m_rate;
    std::size_t m_channel;
    std::array<Comb, 8> m_combs;
    std::array<BlockDelay, 4> m_allPasses;  // shortest first
};

/// Adds a room to every channel but the low-frequency one.
class RoomReverb {
public:
    RoomReverb(uint32_t rate, std::size_t channels);

    /// May be called while running.
    void SetRoom(const Room& room);
    bool IsActive() const { return m_amount > 0.0f; }
    void Process(Chunk& chunk);
    void Reset();

private:
    std::vector<Reverberator> m_reverberators;
    float m_amount = 0.0f;
};

}  // namespace sonavex::companion
