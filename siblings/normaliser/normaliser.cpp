/*
 * Measures clips one after another and hands back one linear gain for each, leaving the audio
 * unchanged. After Open, Analyze takes a clip's samples in pieces and EndAnalysis turns them into
 * a value. Reset ends the list, whose values can still be read until the next clip starts a new
 * one.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "dsp/decibels.h"
#include "platform/com/boundary.h"
#include "siblings/common/loudness_meter.h"
#include "siblings/common/stream.h"
#include "sonavex/loudness_normaliser.h"

namespace sonavex::companion {
namespace {

constexpr double kTargetLufs = -23.0;
constexpr double kPeakCeilingDb = -1.0;
constexpr double kMaxGainDb = 30.0;
constexpr std::size_t kChunkFrames = 512;

/// The measurement of one clip.
struct Clip {
    Clip(std::size_t channels, uint32_t rate)
        : meter(LoudnessMeter::Reading::kIntegrated, channels, rate) {}

    /// 1 for silence, and for a clip too short to have a loudness.
    float Gain() const {
        const double lufs = meter.Loudness();
        if (!std::isfinite(lufs)) return 1.0f;
        // The least of three limits wins. At -30 LUFS with a peak of 0.5, the target asks for 7 dB
        // but the peak leaves only 5.02 dB below the ceiling, so the factor is about 1.78.
        const double headroomDb = kPeakCeilingDb - GainToDb(double{peak});
        return static_cast<float>(DbToGain(std::min({kTargetLufs - lufs, headroomDb, kMaxGainDb})));
    }

    LoudnessMeter meter;
    float peak = 0.0f;
};

class Normaliser final : public KvAuNormAPI {
public:
    HRESULT Open(uint32_t channels, uint32_t bitsPerSample, uint32_t sampleRate) override {
        // Stays 0 if anything below fails, and Analyze then returns E_FAIL until an Open succeeds.
        m_channels = 0;
        if (!IsSupported(channels, sampleRate) || !IsKnownWidth(bitsPerSample)) return E_INVALIDARG;
        return CatchAtBoundary([&] {
            // Held aside, since a meter that fails to change is of no further use.
            std::unique_ptr<Clip> pending = std::move(m_clip);
            // An open clip goes on across the change of format, keeping its peak and what was
            // measured so far.
            if (pending) pending->meter.ChangeFormat(channels, sampleRate);
            m_clip = std::move(pending);
            m_channels = channels;
            m_rate = sampleRate;
            m_type = SampleTypeOf(bitsPerSample, true);
            return S_OK;
        });
    }

    HRESULT Reserved() override { return S_OK; }

    HRESULT EndAnalysis() override {
        return CatchAtBoundary([this] {
            // Without an open clip nothing is added, so a clip that never supplied a whole frame
            // has no value in the list.
            if (m_clip) m_values.push_back(m_clip->Gain());
            m_clip.reset();
            return S_OK;
        });
    }

    HRESULT Analyze(const uint8_t* samples, int32_t bytes) override {
        if (!samples) return E_POINTER;
        if (bytes < 0) return E_INVALIDARG;
        if (m_channels == 0) return E_FAIL;
        return CatchAtBoundary([&] {
            Measure({samples, samples + bytes});
            return S_OK;
        });
    }

    HRESULT Reset() override {
        // Only marks the list as ended. Clearing it here would take the values away before the
        // caller has fetched them.
        m_listIsClosed = true;
        return EndAnalysis();
    }

    HRESULT GetValues(float* out) override {
        // `out` needs room for as many floats as GetValueCount reports, and may be null only when
        // there are none.
        if (!out && !m_values.empty()) return E_POINTER;
        std::ranges::copy(m_values, out);
        return S_OK;
    }

    HRESULT GetValueCount(int32_t* count) override {
        if (!count) return E_POINTER;
        *count = static_cast<int32_t>(m_values.size());
        return S_OK;
    }

private:
    void Measure(ByteSpan in) {
        const std::size_t frameBytes = m_channels * BytesPerSample(m_type);
        // Ends when less than a whole frame is left; those bytes are dropped, not kept for the
        // next call.
        while (const std::size_t frames = std::min(kChunkFrames, in.size() / frameBytes)) {
            if (!m_clip) StartClip();
            const std::span<float> samples = std::span(m_work).first(frames * m_channels);
            DecodeFinite(m_type, in, samples);
            m_clip->meter.Add(samples);
            m_clip->peak = std::max(m_clip->peak, PeakOf(samples));
            in = in.subspan(frames * frameBytes);
        }
    }

    void StartClip() {
        // Made before the old list is cleared, so if this throws, the earlier values and the mark
        // remain.
        m_clip = std::make_unique<Clip>(m_channels, m_rate);
        if (m_listIsClosed) m_values.clear();
        m_listIsClosed = false;
    }

    std::size_t m_channels = 0;  // none while there is no format
    uint32_t m_rate = 0;
    SampleType m_type = SampleType::kFloat;
    std::unique_ptr<Clip> m_clip;
    std::vector<float> m_values;
    bool m_listIsClosed = false;
    std::array<float, kChunkFrames * kMaxChannels> m_work{};
};

}  // namespace

// An instance passed in is returned as it is; null asks for a new one, and the result is null if
// memory runs out.
extern "C" SONAVEX_EXPORT KvAuNormAPI* GetKvAuNormDLL(KvAuNormAPI* previous) {
    return previous ? previous : new (std::nothrow) Normaliser;
}

}  // namespace sonavex::companion
