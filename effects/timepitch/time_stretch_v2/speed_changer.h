#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "dsp/convert/polyphase_resampler.h"
#include "effects/timepitch/common/real_time_stretcher.h"
#include "framework/output_queue.h"

namespace sonavex {

/// Plays float planes at another speed: through a stretcher where that can do it, and otherwise
/// through a resampler, which moves the pitch along.
class SpeedChanger {
public:
    static constexpr double kMinStretchSpeed = 0.1;
    static constexpr double kMaxStretchSpeed = 10.0;
    /// The resampler's ratio is counted in thousandths.
    static constexpr double kMinResampleSpeed = 0.001;
    static constexpr double kMaxResampleSpeed = 1000.0;

    static constexpr bool CanStretch(double speed) {
        return speed >= kMinStretchSpeed && speed <= kMaxStretchSpeed;
    }
    static constexpr bool CanResample(double speed) {
        return speed >= kMinResampleSpeed && speed <= kMaxResampleSpeed;
    }

    SpeedChanger(uint32_t sampleRate, std::size_t channels);

    /// A speed that cannot be stretched restarts the resampler, which never keeps the pitch.
    void SetSpeed(double speed, bool keepPitch);
    /// Stretches the first channel only and copies it to the others. The resampler ignores it.
    void SetMono(bool mono) { m_mono = mono; }
    std::size_t PreferredFrames() const { return m_preferredFrames; }

    /// These two add to what Deliver hands out, and fail when the stretcher takes no more input.
    HRESULT Process(const PlanarBlock& block);
    /// Makes the stretched audio up to its exact length, and starts a new pass.
    HRESULT FinishPass();
    void Deliver(PlanarBlock& block) { m_output.Deliver(block); }

    /// Drops everything but the resampler's few samples of history.
    void Reset();

private:
    RealTimeStretcher& ActiveStretcher() { return m_mono ? m_monoStretcher : m_stretcher; }
    HRESULT Stretch(const PlanarBlock& block);
    HRESULT DrainStretcher();
    void CollectStretched(std::size_t frames);
    void Resample(const PlanarBlock& block);
    void StartPass();

    std::size_t m_channels;
    double m_speed = 1.0;
    bool m_mono = false;
    std::size_t m_preferredFrames = 0;

    RealTimeStretcher m_stretcher;
    RealTimeStretcher m_monoStretcher;
    double m_expected_out_sample_count = 0.0;
    int64_t m_acc_out_sample_count = 0;

    CPolyphaseResampler m_resampler;
    std::vector<float> m_interleaved;
    SampleQueue m_resampled;

    OutputQueue m_output;
};

}  // namespace sonavex
