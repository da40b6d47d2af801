/*
 * Keeps the settings of the dynamics stages, turns them into the coefficients of the sample loops
 * and runs one gain follower per channel. SetParam checks a value, stores it, brings the other
 * thresholds into line and recomputes the coefficients; before initialisation that last step is
 * left to Configure. ProcessBlock passes the shared coefficients to the followers, which hold the
 * running state.
 */
#include "effects/dynamics/compressor/advanced_drc.h"

#include <algorithm>
#include <cmath>

namespace sonavex {
namespace {

using namespace params::compressor;

// After the unit come the maximum, the minimum, the step and the default. Rows must follow the
// parameter indices, which also address m_settings. The minimum of 1 for the limiter and
// compressor ratios keeps 1 / ratio finite and their slopes at or below zero.
constexpr ParamSpec kParams[] = {
    {120, ValueType::kFloat, Display::kRange, Unit::kDecibels, 0, -120, 0.1, 0},
    {121, ValueType::kFloat, Display::kRange, Unit::kNone, 30, 1, 0.1, 1},
    {122, ValueType::kFloat, Display::kRange, Unit::kMilliseconds, 500, 0, 0.1, 5},
    {123, ValueType::kFloat, Display::kRange, Unit::kMilliseconds, 5000, 0, 1, 100},
    {124, ValueType::kFloat, Display::kRange, Unit::kDecibels, 0, -120, 0.1, 0},
    {125, ValueType::kFloat, Display::kRange, Unit::kNone, 30, 1, 0.1, 1},
    {126, ValueType::kFloat, Display::kRange, Unit::kMilliseconds, 500, 0, 0.1, 10},
    {127, ValueType::kFloat, Display::kRange, Unit::kMilliseconds, 5000, 0, 1, 100},
    {128, ValueType::kFloat, Display::kRange, Unit::kDecibels, 0, -120, 0.1, -120},
    {129, ValueType::kFloat, Display::kRange, Unit::kNone, 30, 0, 0.1, 1},
    {130, ValueType::kFloat, Display::kRange, Unit::kMilliseconds, 500, 0, 0.1, 10},
    {131, ValueType::kFloat, Display::kRange, Unit::kMilliseconds, 5000, 0, 1, 100},
    {132, ValueType::kFloat, Display::kFader, Unit::kDecibels, 30, -30, 0.1, 0},
};

/// From the highest level to the lowest.
constexpr uint32_t kThresholds[] = {kLimiterThreshold, kCompressorThreshold, kExpanderThreshold};

constexpr float kMeanSquareMs = 50.0f;
/// Its blocks of 20 ms.
constexpr double kHeldSeconds = 0.02;
constexpr float kPeakReleaseMs = 50.0f;

ParamInfo InfoOf(uint32_t index) {
    ParamInfo info{};
    DescribeParam(kParams, index, info);
    return info;
}

}  // namespace

AdvancedDRC::AdvancedDRC()
    : PlanarEffect(DSP_ID_COMPRESSOR, {.params = kParams, .takesInterleaved = true}) {
    for (uint32_t index = 0; index < m_settings.size(); ++index)
        m_settings[index] = InfoOf(index).defaultValue.As<float>();
}

HRESULT AdvancedDRC::SetParam(uint32_t index, const void* value) {
    if (!value) return E_POINTER;
    if (index >= m_settings.size()) return E_INVALIDARG;
    const ParamInfo info = InfoOf(index);
    const auto setting = ReadParam<float>(value);
    // A NaN fails both comparisons and is refused as well.
    const bool inRange = setting >= info.min.As<float>() && setting <= info.max.As<float>();
    if (!inRange) return E_INVALIDARG;

    const CAutoLock lock(m_lock);
    m_settings[index] = setting;
    // Must come before the coefficients are updated, as they depend on all three thresholds.
    // GetParam may therefore return a threshold that was moved by setting another.
    if (std::ranges::count(kThresholds, index) > 0) LinkThresholds(index);
    if (m_initialised) UpdateCoefficients();
    return S_OK;
}

HRESULT AdvancedDRC::GetParam(uint32_t index, void* value) {
    if (!value) return E_POINTER;
    if (index >= m_settings.size()) return E_INVALIDARG;
    const CAutoLock lock(m_lock);
    return WriteParam<float>(value, m_settings[index]);
}

HRESULT AdvancedDRC::Reset() {
    const CAutoLock lock(m_lock);
    // Fresh followers have silent detectors, unity gain and no last stage. The settings stay as
    // they are.
    m_followers.fill({});
    return S_OK;
}

HRESULT AdvancedDRC::CheckFormat(const AudioFormat& format) const {
    return FitsInMemory(format, kHeldSeconds) ? S_OK : E_INVALIDARG;
}

HRESULT AdvancedDRC::Configure() {
    UpdateCoefficients();
    m_workers.SetChannels(Channels());
    return S_OK;
}

PlanarEffect::BlockFrames AdvancedDRC::PreferredBlock() const {
    // 20 ms, such as 960 frames at 48000 Hz. The lower bound keeps a rate below 50 Hz from giving
    // an empty block.
    const std::size_t frames = std::max(SampleRate() / 50, 1u);
    return {frames, frames};
}

HRESULT AdvancedDRC::ProcessBlock(PlanarBlock& block) {
    m_workers.ForEachChannel([&](std::size_t c) {
        // Channels may run at the same time: each has its own follower, and the coefficients are
        // only read.
        m_followers[c].ProcessChannel(m_coefficients, block.In(c), block.Out(c));
    });
    return S_OK;
}

// Keeps limiter >= compressor >= expander by pushing the other thresholds along. With -10, -20 and
// -60 dB, raising the compressor to -5 lifts the limiter to -5 and leaves the expander alone. This
// relies on the parameter indices having the same order as kThresholds.
void AdvancedDRC::LinkThresholds(uint32_t changedIndex) {
    const float changedDb = m_settings[changedIndex];
    for (const uint32_t index : kThresholds) {
        float& thresholdDb = m_settings[index];
        thresholdDb = index < changedIndex ? std::max(thresholdDb, changedDb)
                                           : std::min(thresholdDb, changedDb);
    }
}

void AdvancedDRC::UpdateCoefficients() {
    const auto rateHz = static_cast<float>(SampleRate());
    const auto time = [&](Index index) { return drc::TimeCoefficient(m_settings[index], rateHz); };
    // The quotient is taken in single precision, the power in double.
    const auto amplitude = [](float db) { return static_cast<float>(std::pow(10.0, db / 20.0f)); };
    // A mean square is already a power, hence 10 and not 20: -20 dB is an amplitude of 0.1 but a
    // mean square of 0.01.
    const auto power = [](float db) { return static_cast<float>(std::pow(10.0, db / 10.0f)); };

    // The slope of a gain is that of the level less one, and half of that over a mean square.
    const float limiterSlope = 1.0f / m_settings[kLimiterRatio] - 1.0f;
    // A ratio of 4 gives -0.75, so a level 12 dB above the threshold is turned down by 9 dB and
    // ends 3 dB above it.
    const float compressorSlope = 1.0f / m_settings[kCompressorRatio] - 1.0f;
    // A ratio of 2 gives 1, so a level 10 dB below the threshold is lowered by another 10 dB.
    // Ratios below 1 give a negative slope and raise quiet passages instead.
    const float expanderSlope = m_settings[kExpanderRatio] - 1.0f;
    // The limiter takes over at the gain that the compressor has reached there.
    const float limiterDb = m_settings[kLimiterThreshold];
    // With thresholds of -6 and -18 dB and a compressor ratio of 4, this is 12 * -0.75 = -9 dB.
    // The linked thresholds keep the difference from going negative, so the limiter never starts
    // above unity gain.
    const float kneeGainDb = (limiterDb - m_settings[kCompressorThreshold]) * compressorSlope;
    m_coefficients = {
        .limiter = {amplitude(limiterDb), limiterSlope, amplitude(kneeGainDb), time(kLimiterAttack),
                    time(kLimiterRelease)},
        .compressor = {power(m_settings[kCompressorThreshold]), compressorSlope / 2, 1.0f,
                       time(kCompressorAttack), time(kCompressorRelease)},
        .expander = {power(m_settings[kExpanderThreshold]), expanderSlope / 2, 1.0f,
                     time(kExpanderAttack), time(kExpanderRelease)},
        .meanSquare = drc::TimeCoefficient(kMeanSquareMs, rateHz),
        .peakRelease = drc::TimeCoefficient(kPeakReleaseMs, rateHz),
        .outputGain = amplitude(m_settings[kOutputGain]),
    };
}

}  // namespace sonavex
