/*
 * Either learns the average spectrum of the audio or filters the audio by a curve made from two
 * stored spectra and a strength, as m_mode decides. While learning, ProcessBlock feeds m_averagers
 * and Reset publishes their mean as m_learnt. While matching, ProcessBlock runs m_filters, which
 * UpdateFilters designs again when the format, a spectrum or the strength changes. Parameters can
 * be used only once a format is set.
 */
#include "effects/dynamics/eq_match/eq_match.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "effects/dynamics/rate_limits.h"
#include "platform/numeric/vector_math.h"

namespace sonavex {
namespace {

using namespace params::eq_match;
using namespace eqmatch;

constexpr ParamSpec kParams[] = {
    {234, ValueType::kInt32, Display::kPlain, Unit::kNone, 1, 0, 1, 0},
    {235, ValueType::kSpectrum, Display::kPlain, Unit::kNone},
    {236, ValueType::kSpectrum, Display::kPlain, Unit::kNone},
    {237, ValueType::kSpectrum, Display::kPlain, Unit::kNone},
    {238, ValueType::kFloat, Display::kPlain, Unit::kPercent, 1, 0, 0.01, 1},
};

// Hands out a pointer to the stored values, not a copy, so the host may use it only until that
// spectrum is replaced. An empty spectrum gives a count of 0 and a null pointer.
HRESULT WriteSpectrum(void* record, const Spectrum& spectrum) {
    const auto count = static_cast<int32_t>(spectrum.values.size());
    return WriteParam<SpectrumData>(
        record, {spectrum.rateHz, count, count > 0 ? spectrum.values.data() : nullptr});
}

}  // namespace

EQMatch::EQMatch()
    : PlanarEffect(DSP_ID_EQ_MATCH,
                   {.params = kParams, .takesInterleaved = true, .takesNullWhenEmpty = true}) {}

HRESULT EQMatch::CheckFormat(const AudioFormat& format) const {
    return dynamics::IsUsableRate(format.nSamplesPerSec) ? S_OK : E_INVALIDARG;
}

HRESULT EQMatch::Configure() {
    // A new format discards what has been learnt since the last Reset, but the stored spectra
    // stay.
    m_averagers.clear();
    for (std::size_t c = 0; c < Channels(); ++c) m_averagers.emplace_back(SampleRate());
    m_filters = std::vector<MatchFilter>(Channels());
    // Has to follow the replacement of the filters, since the new ones have no design yet.
    UpdateFilters();
    return S_OK;
}

HRESULT EQMatch::SetParam(uint32_t index, const void* value) {
    if (!value) return E_POINTER;
    const CAutoLock lock(m_lock);
    if (!m_initialised) return E_FAIL;
    switch (index) {
        case kMode:
            if (ReadParam<Mode>(value) > Mode::kMatch) return E_INVALIDARG;
            m_mode = ReadParam<Mode>(value);
            return S_OK;
        case kReferenceSpectrum: return SetSpectrum(value, m_reference);
        case kTargetSpectrum: return SetSpectrum(value, m_target);
        case kLearntSpectrum: return E_UNEXPECTED;
        case kStrength: return SetStrength(ReadParam<float>(value));
        default: return E_INVALIDARG;
    }
}

HRESULT EQMatch::GetParam(uint32_t index, void* value) {
    if (!value) return E_POINTER;
    const CAutoLock lock(m_lock);
    if (!m_initialised) return E_FAIL;
    switch (index) {
        case kMode: return WriteParam<Mode>(value, m_mode);
        case kReferenceSpectrum: return WriteSpectrum(value, m_reference);
        case kTargetSpectrum: return WriteSpectrum(value, m_target);
        case kLearntSpectrum: return WriteSpectrum(value, m_learnt);
        case kStrength: return WriteParam<float>(value, m_strength);
        default: return E_INVALIDARG;
    }
}

HRESULT EQMatch::SetSpectrum(const void* record, Spectrum& spectrum) {
    const auto data = ReadParam<SpectrumData>(record);
    // Checked before the copy, which reads as many values as count says.
    if (data.count < 1 || data.sampleRate < 1 || !data.values) return E_INVALIDARG;
    // The host may be handing back the very values that are about to be replaced.
    std::vector<float> values(data.values, data.values + data.count);
    if (!std::ranges::all_of(values, [](float value) { return std::isfinite(value); }))
        return E_INVALIDARG;
    // Reached only when every value is finite, so a refused spectrum leaves the earlier one and
    // its filters in force.
    spectrum = {data.sampleRate, std::move(values)};
    UpdateFilters();
    return S_OK;
}

HRESULT EQMatch::SetStrength(float strength) {
    // A NaN needs its own test, because both comparisons are false for it.
    if (std::isnan(strength) || strength < 0.0f || strength > 1.0f) return E_INVALIDARG;
    m_strength = strength;
    UpdateFilters();
    return S_OK;
}

void EQMatch::UpdateFilters() {
    // Until both spectra are there, a new strength is only stored. A host that replaces both gets
    // a curve from the new and the old one in between.
    if (!HasBothSpectra()) return;
    const std::vector<CurvePoint> curve = MatchCurve(m_reference, m_target, m_strength);
    // A curve that cannot be built is not reported: the filters go on as they were.
    for (MatchFilter& filter : m_filters) filter.Design(curve);
}

HRESULT EQMatch::Reset() {
    const CAutoLock lock(m_lock);
    // Without a format there are no averagers, and PublishLearntSpectrum reads the first of them.
    if (!m_initialised) return S_OK;
    if (IsMatching()) {
        for (MatchFilter& filter : m_filters) filter.Reset();
    } else {
        PublishLearntSpectrum();
    }
    return S_OK;
}

void EQMatch::PublishLearntSpectrum() {
    // Starts at zero and can add channel to channel, because all averagers were made for the same
    // rate.
    std::vector<float> mean(m_averagers.front().Bins());
    for (SpectrumAverager& averager : m_averagers) {
        numeric::Add(mean, averager.GetAverage(), mean);
        // Cleared after its average is taken, so the next spectrum covers only the audio that
        // follows.
        averager.Clear();
    }
    // Channels count equally: bins of 0.2 and 0.4 in stereo give 0.3.
    for (float& value : mean) value /= static_cast<float>(Channels());
    m_learnt = {static_cast<int32_t>(SampleRate()), std::move(mean)};
}

HRESULT EQMatch::ProcessData(const uint8_t* in, int32_t inBytes, uint8_t* out, int32_t* outBytes) {
    const CAutoLock lock(m_lock);
    if (inBytes < 0) return E_INVALIDARG;
    // On entry *outBytes is the room for output. Matching needs at least one frame of it, while
    // learning writes none.
    if (m_initialised && IsMatching() && outBytes && *outBytes < m_inputFormat.nBlockAlign)
        return E_INVALIDARG;
    // Null input marks the end of the stream, so its size is passed on as 0 whatever the host
    // gave.
    return PlanarEffect::ProcessData(in, in ? inBytes : 0, out, outBytes);
}

HRESULT EQMatch::ProcessPlanar(uint8_t* const* inPlanes, uint32_t inBytes,
                               uint8_t* const* outPlanes, int32_t* outBytes) {
    const CAutoLock lock(m_lock);
    // The size is reported back through an int32_t, so larger blocks are refused.
    if (inBytes > INT32_MAX) return E_INVALIDARG;
    // Here the whole input has to fit. The comparison respects signs, so a negative room is not
    // taken for a huge one.
    if (m_initialised && IsMatching() && outBytes && std::cmp_less(*outBytes, inBytes))
        return E_INVALIDARG;
    const HRESULT result =
        PlanarEffect::ProcessPlanar(inPlanes, inPlanes ? inBytes : 0, outPlanes, outBytes);
    if (result == E_FAIL && outBytes) *outBytes = 0;
    return result;
}

HRESULT EQMatch::ProcessBlock(PlanarBlock& block) {
    if (IsMatching()) return Match(block);
    for (std::size_t c = 0; c < block.channels; ++c) m_averagers[c].Accumulate(block.In(c));
    return S_OK;
}

HRESULT EQMatch::Match(PlanarBlock& block) {
    // The target has to be measured at the stream's own rate; the reference is not held to that
    // here.
    if (!HasBothSpectra() || std::cmp_not_equal(m_target.rateHz, SampleRate())) return E_UNEXPECTED;
    for (std::size_t c = 0; c < block.channels; ++c) {
        // Without input planes the filters get the end of the stream and give out their tails.
        const StreamInput in = block.inPlanes ? StreamInput(block.In(c)) : std::nullopt;
        const std::optional<std::size_t> produced = m_filters[c].Process(in, block.Out(c));
        if (!produced) return E_FAIL;
        // The last channel's count stands for the whole block. This relies on equal counts, as
        // each channel gets the same number of frames and a filter designed from the same curve.
        block.producedFrames = *produced;
    }
    return S_OK;
}

}  // namespace sonavex
