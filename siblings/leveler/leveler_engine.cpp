/*
 * Levels a recording in two passes: Analyse collects loudness, and Process has the booster apply
 * the gain that the resulting curve gives for the current position. Init comes first, then the
 * whole analysis, then Reset or Process, either of which closes it. Playback runs on a frame
 * counter that Init and Reset set back to the start.
 */
#include "sonavex/companions/leveler_engine.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <new>

#include "siblings/common/stream.h"
#include "siblings/leveler/gain_curve.h"
#include "siblings/leveler/loudness_track.h"

namespace sonavex::companion {
namespace {

constexpr uint32_t kGainsPerSecond = 100;

class LevelerEngine final : public leveler::Engine {
public:
    // Only a reference is kept, so the booster must outlive the engine, and Release leaves it
    // alone.
    explicit LevelerEngine(leveler::VolumeBooster& booster) : m_booster(booster) {}

    void Release() override { delete this; }

    uint32_t Init(uint32_t channels, uint32_t sampleRate) override {
        m_track.reset();
        m_curve = {};
        // With an unsupported format the channel count stays 0, and Analyse and Process then
        // return without doing anything.
        m_channels = IsSupported(channels, sampleRate) ? channels : 0;
        if (m_channels == 0) return 0;
        m_rate = sampleRate;
        Rewind();
        return PreferredFrames(sampleRate);
    }

    void SetTargetLevel(float lufs) override {
        if (std::isfinite(lufs)) m_goal.targetLufs = lufs;
    }

    void SetRange(float db) override {
        // A negative range would turn round the bounds of the clamp in GainCurve, which needs them
        // in order.
        if (std::isfinite(db) && db >= 0.0f) m_goal.rangeDb = db;
    }

    // Either value closes an open analysis and goes back to the start.
    void SetAnalysing(bool /*analysing*/) override { Reset(); }

    void Reset() override {
        CloseAnalysis();
        // If nothing has been played since the last rewind, the booster is left as it is.
        if (m_position > 0) Rewind();
    }

    void Analyse(uint32_t frames, const float* const* in) override {
        if (m_channels == 0 || frames == 0) return;
        // The first frames after a closed analysis open a new one, whose curve will replace the
        // old.
        if (!m_track) m_track = std::make_unique<LoudnessTrack>(m_channels, m_rate);
        m_track->Add(in, frames);
    }

    /// The gain changes on a grid of its own, so the block size does not show in the result.
    void Process(uint32_t frames, const float* const* in, float* const* out) override {
        if (m_channels == 0) return;
        CloseAnalysis();
        const uint32_t sliceFrames = m_rate / kGainsPerSecond;
        std::array<const float*, kMaxChannels> sliceIn{};
        std::array<float*, kMaxChannels> sliceOut{};
        for (uint32_t done = 0; done < frames;) {
            // At 48000 Hz a slice is 480 frames. From position 700, 220 frames into its slice, at
            // most 260 follow, with the gain for frame 720, the middle of the slice. A block that
            // ends inside a slice goes on with the same gain in the next call.
            const auto intoSlice = static_cast<uint32_t>(m_position % sliceFrames);
            const uint32_t count = std::min(frames - done, sliceFrames - intoSlice);
            for (std::size_t c = 0; c < m_channels; ++c) {
                sliceIn[c] = in[c] + done;
                sliceOut[c] = out[c] + done;
            }
            m_booster.Apply(GainDbAt(m_position - intoSlice + sliceFrames / 2), count,
                            sliceIn.data(), sliceOut.data());
            m_position += count;
            done += count;
        }
    }

private:
    /// The booster starts afresh too, or it would glide in from the gain at the recording's end.
    void Rewind() {
        m_position = 0;
        m_booster.Init(m_channels, m_rate);
    }

    // Without an open track the curve stays, so repeated Process calls go on using it.
    void CloseAnalysis() {
        if (m_track) m_curve = GainCurve(m_track->Readings());
        m_track.reset();
    }

    // Converts frames to reading positions. Reading k is centred two steps after step k starts, so
    // at 48000 Hz frame 24000, five steps in, maps to position 3.
    float GainDbAt(uint64_t frame) const {
        const double steps = static_cast<double>(frame) / PreferredFrames(m_rate);
        return static_cast<float>(m_curve.GainDbAt(steps - LoudnessTrack::kCentreSteps, m_goal));
    }

    leveler::VolumeBooster& m_booster;
    uint32_t m_channels = 0;  // none while there is no format
    uint32_t m_rate = 0;
    LevelingGoal m_goal;
    std::unique_ptr<LoudnessTrack> m_track;  // while an analysis is open
    GainCurve m_curve;
    uint64_t m_position = 0;
};

}  // namespace

extern "C" SONAVEX_EXPORT leveler::Engine* CreateLeveler(leveler::VolumeBooster* booster) {
    return booster ? new (std::nothrow) LevelerEngine(*booster) : nullptr;
}

}  // namespace sonavex::companion
