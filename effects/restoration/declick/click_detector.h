#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace sonavex::declick {

/// The step of the analysis, and the unit in which samples are repaired and released.
inline constexpr int kBlockSamples = 32;

/// Looks for clicks in a mono signal on the 16-bit scale. A frame holds one when the signal's first
/// difference is far more active than of late and its spectral level rises too. The spectra also
/// tell the signal's bandwidth.
///
/// Every call starts its history at the same place in the ring, so what is found depends on the
/// sizes of the calls.
class ClickDetector {
public:
    ClickDetector();

    /// The rate is at least 2. The bandwidth estimate survives.
    void Init(uint32_t sampleRate);
    /// Drops the samples of the unfinished frame.
    void EndStream() { m_frame_fill = 0; }

    /// `sensitivity` is how many standard deviations make a click.
    void Analyze(std::span<const float> mono, float sensitivity);
    /// The click frames of the last call, counted from 1. Its last frame is never among them.
    std::span<const int> Candidates() const { return m_candidates; }
    /// One more than the whole kilohertz below which most frames had nearly all their spectrum.
    uint32_t BandwidthKhz() const;

private:
    static constexpr std::size_t kFrameSize = 2 * kBlockSamples;
    static constexpr std::size_t kBins = kFrameSize / 2;
    static constexpr std::size_t kRingSize = 512;

    using Magnitudes = std::array<float, kBins>;

    struct ClickFrameRecord {
        /// Clicks and silence say nothing about the usual activity.
        bool IsOrdinary() const { return activity > 0.0f && !isClick; }

        float total = 0.0f;
        float activity = 0.0f;
        bool isClick = false;
    };

    const ClickFrameRecord& Earlier(std::size_t frames) const {
        return m_records[(m_ring_index - frames) % kRingSize];
    }

    void Load(std::span<const float> mono);
    Magnitudes TransformFrame();
    void CountRollOff(const Magnitudes& magnitudes);
    void DetectFrame(const Magnitudes& magnitudes, float sensitivity);
    bool IsUnusual(float activity, float sensitivity) const;

    uint32_t m_nyquistHz = 0;
    std::size_t m_mid_bin = 0;
    std::vector<float> m_hamming64;
    std::array<int, kFrameSize> m_fft_ip{};
    std::array<float, kFrameSize> m_fft_w{};

    std::array<float, kFrameSize> m_frame{};
    std::array<float, kFrameSize> m_diff{};  // does not move along with the frame
    std::size_t m_frame_fill = 0;
    float m_prev_mix = 0.0f;

    std::array<ClickFrameRecord, kRingSize> m_records{};
    std::size_t m_ring_index = 0;
    std::vector<int> m_candidates;

    std::array<uint32_t, kBins> m_rolloff_hist{};
    std::size_t m_rolloff_bin = 0;
};

}  // namespace sonavex::declick
