/*
 * Filters each channel with notches at a fundamental and its harmonics, and puts out either the
 * cleaned sound or, in hum-only mode, what the notches took away. In detect mode it puts out
 * nothing: the channels are mixed to one and fed to a detector, whose result Reset stores as the
 * frequency. Parameter changes do not touch the filters directly. They empty the list, and the
 * next block that needs filters builds them from the settings then in force.
 */
#include "effects/restoration/dehum/fx_de_hum.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "dsp/scratch.h"
#include "platform/numeric/vector_math.h"

namespace sonavex {
namespace {

using namespace params::de_hum;

constexpr uint32_t kLowestFrequencyHz = 20;
constexpr uint32_t kDefaultFrequencyHz = 50;
/// Its blocks of 20 ms.
constexpr double kHeldSeconds = 0.02;
constexpr uint32_t kHighestFrequencyWithoutFormatHz = 22050;
constexpr int16_t kLowestLevelDb = -70;
constexpr int16_t kMinWidth = 50;
constexpr int16_t kMaxWidth = 1000;
constexpr int kDivisorPerWidth = 10;

constexpr ParamSpec kParams[] = {
    {47, ValueType::kUint32, Display::kPlain, Unit::kHertz, {}, kLowestFrequencyHz, 1, 50},
    {48, ValueType::kUint32, Display::kList, std::nullopt, kMaxHarmonics, 1, 1, 8},
    {49, ValueType::kFloat, Display::kRange, std::nullopt, 1.0, 0.0, 0.1, 0.5},
    {50, ValueType::kInt32, Display::kPlain, std::nullopt, 2, 0, 1, 0},
    {52, ValueType::kHumLevel, Display::kRange, Unit::kDecibels, 0, kLowestLevelDb, 1, -60},
    {51, ValueType::kUint32, Display::kRange, std::nullopt, kMaxWidth, kMinWidth, 1, 800},
    {53, ValueType::kInt32, Display::kList, std::nullopt, kNoPreset, 0, 1, 0},
};

constexpr HumSettings kPresets[kNoPreset] = {
    {50, 8, 800, -60, 0.5f}, {50, 1, 800, -60, 0.5f}, {50, 8, 800, -60, 0.5f},
    {60, 1, 800, -60, 0.5f}, {60, 8, 800, -60, 0.5f},
};

/// The level of each harmonic's notch, rising in whole decibels by the slope.
std::vector<int32_t> NotchLevelsDb(const HumSettings& settings) {
    // With the first preset, -60 dB and slope 0.5 give a fall of -30, spread over the seven steps
    // between eight harmonics: -60, -56, -52 and so on up to -30. Each step is computed from the
    // first level, so the rounding does not add up.
    const auto fall = static_cast<int32_t>(static_cast<float>(settings.levelDb) * settings.slope);
    std::vector<int32_t> levels{settings.levelDb};
    // One harmonic or fewer skips the loop, and with it a division by zero, and leaves the
    // fundamental's level alone.
    for (int32_t k = 1; k < settings.harmonics; ++k)
        levels.push_back(settings.levelDb - k * fall / (settings.harmonics - 1));
    return levels;
}

/// The range of levels spans three decades.
float LevelToEdgeGain(int32_t levelDb) {
    // 0 dB gives 1, -60 dB about 0.0027 and -70 dB 0.001.
    return static_cast<float>(std::pow(10.0, static_cast<float>(levelDb) * -3.0f / kLowestLevelDb));
}

}  // namespace

FxDeHum::FxDeHum()
    : PlanarEffect(DSP_ID_DEHUM,
                   {.params = kParams, .takesInterleaved = true, .alwaysNeedsOutBytes = true}),
      m_settings(kPresets[0]) {}

HRESULT FxDeHum::CheckFormat(const AudioFormat& format) const {
    // A rate that cannot carry mains hum would also have the detector upsample without measure.
    if (format.nSamplesPerSec < 2 * kDefaultFrequencyHz) return E_INVALIDARG;
    return FitsInMemory(format, kHeldSeconds) ? S_OK : E_INVALIDARG;
}

HRESULT FxDeHum::Configure() {
    // The frequency may have been set under another format or before there was one. 15000 Hz, for
    // instance, is accepted without a format but lies above half of 16000 Hz. The default fits
    // every rate that CheckFormat accepts, as these start at 100 Hz.
    if (m_settings.frequencyHz > SampleRate() / 2) m_settings.frequencyHz = kDefaultFrequencyHz;
    // The filters depend on the rate and the channel count, and the detector on the rate, so
    // neither can outlive a change of format.
    m_filters.clear();
    m_detector.reset();
    return S_OK;
}

PlanarEffect::BlockFrames FxDeHum::PreferredBlock() const {
    const std::size_t frames = FramesInFractionOfSecond(50);
    return {frames, frames};
}

PlanarEffect::Output FxDeHum::OutputKind() const {
    return m_mode == kDetect ? Output::kNone : Output::kSameLength;
}

uint32_t FxDeHum::HighestFrequencyHz() const {
    return m_initialised ? SampleRate() / 2 : kHighestFrequencyWithoutFormatHz;
}

HRESULT FxDeHum::GetParamInfo(uint32_t index, ParamInfo* info) {
    // The table leaves this maximum empty because it depends on the sample rate.
    if (index == kFrequency) WriteParam<uint32_t>(&info->max, HighestFrequencyHz());
    return PlanarEffect::GetParamInfo(index, info);
}

HRESULT FxDeHum::SetParam(uint32_t index, const void* value) {
    if (!value) return E_POINTER;
    const CAutoLock lock(m_lock);
    // StoreParam writes straight to the members and may clamp, so the settings are compared and
    // not the value passed in. A width of 1200 with 1000 in force changes nothing and keeps the
    // filters.
    const HumSettings before = m_settings;
    const uint32_t modeBefore = m_mode;
    const HRESULT result = StoreParam(index, value);
    // The values in force again keep the filters, and with them the stream, as they are.
    if (Succeeded(result) && (m_settings != before || m_mode != modeBefore)) m_filters.clear();
    return result;
}

/// Too many harmonics and a bad slope are refused, and yet change the setting.
HRESULT FxDeHum::StoreParam(uint32_t index, const void* value) {
    switch (index) {
        case kFrequency: {
            const auto hz = ReadParam<uint32_t>(value);
            if (hz < kLowestFrequencyHz || hz > HighestFrequencyHz()) return E_INVALIDARG;
            m_settings.frequencyHz = hz;
            return S_OK;
        }
        case kHarmonics: {
            const auto harmonics = ReadParam<int16_t>(value);
            m_settings.harmonics = std::min<int16_t>(harmonics, kMaxHarmonics);
            return harmonics <= kMaxHarmonics ? S_OK : E_INVALIDARG;
        }
        case kSlope: {
            const auto slope = ReadParam<float>(value);
            // NaN fails this test too, and so stores 0.
            const bool inRange = slope >= 0.0f && slope <= 1.0f;
            m_settings.slope = inRange ? slope : 0.0f;
            return inRange ? S_OK : E_INVALIDARG;
        }
        case kMode:
            m_mode = ReadParam<uint32_t>(value);
            // Leaving detect mode discards a pass that Reset has not concluded.
            if (m_mode != kDetect) m_detector.reset();
            return S_OK;
        case kLevel:
            // Only the upper end is limited here. A level of -90 is kept and read back as such,
            // while BuildFilters works with -70.
            m_settings.levelDb = std::min<int16_t>(ReadParam<int16_t>(value), 0);
            return S_OK;
        case kWidth:
            m_settings.width = std::clamp(ReadParam<int16_t>(value), kMinWidth, kMaxWidth);
            return S_OK;
        case kPreset:
            // A number past the table, such as kNoPreset, is accepted and leaves the settings
            // alone.
            if (const auto preset = ReadParam<uint32_t>(value); preset < std::size(kPresets))
                m_settings = kPresets[preset];
            return S_OK;
        default: return E_INVALIDARG;
    }
}

HRESULT FxDeHum::GetParam(uint32_t index, void* value) {
    if (!value) return E_POINTER;
    const CAutoLock lock(m_lock);
    switch (index) {
        case kFrequency: return WriteParam<uint32_t>(value, m_settings.frequencyHz);
        case kHarmonics:
            return WriteParam<uint32_t>(value, static_cast<uint16_t>(m_settings.harmonics));
        case kSlope: return WriteParam<float>(value, m_settings.slope);
        case kMode: return WriteParam<uint32_t>(value, m_mode);
        case kLevel: {
            // Writes one int32_t for each harmonic, and at least one, so the caller's buffer must
            // have room for the harmonics now set. SetParam takes a single int16_t for the same
            // index.
            const std::vector<int32_t> levels = NotchLevelsDb(m_settings);
            std::ranges::copy(AsBytes(levels), static_cast<uint8_t*>(value));
            return S_OK;
        }
        case kWidth: return WriteParam<uint32_t>(value, m_settings.width);
        // The position of the first equal row, or kNoPreset when no row matches. Rows 0 and 2 are
        // equal, so either reads back as 0.
        case kPreset:
            return WriteParam<int32_t>(
                value, static_cast<int32_t>(std::ranges::find(kPresets, m_settings) - kPresets));
        default: return E_INVALIDARG;
    }
}

HRESULT FxDeHum::Reset() {
    const CAutoLock lock(m_lock);
    // The result must be read before the detector goes. If no block arrived since the last Reset,
    // there is no detector and the frequency becomes 0.
    if (m_mode == kDetect) m_settings.frequencyHz = m_detector ? m_detector->GetFundamental() : 0;
    m_detector.reset();
    m_filters.clear();
    return S_OK;
}

HRESULT FxDeHum::ProcessBlock(PlanarBlock& block) {
    if (m_mode == kDetect) {
        Detect(block);
        return S_OK;
    }
    // Built here so that several changes between two blocks cost one rebuild. Otherwise the
    // filters stay, as they carry the stream from block to block.
    if (m_filters.empty()) BuildFilters();
    for (std::size_t c = 0; c < block.channels; ++c) {
        if (m_mode == kHumOnly) {
            // The input is still needed after filtering, to subtract the cleaned sound from it, so
            // the latter goes to scratch memory.
            const std::span<float> cleaned = Scratch(m_scratch, block.frames);
            m_filters[c]->Process(block.In(c), cleaned);
            numeric::Subtract(block.In(c), cleaned, block.Out(c));
        } else {
            m_filters[c]->Process(block.In(c), block.Out(c));
        }
    }
    return S_OK;
}

void FxDeHum::BuildFilters() {
    // A copy, so that the limit on the level does not show in GetParam.
    HumSettings settings = m_settings;
    settings.levelDb = std::max(settings.levelDb, kLowestLevelDb);
    std::vector<float> edgeGains;
    for (const int32_t levelDb : NotchLevelsDb(settings)) {
        // Widened to 64 bits so that the product cannot overflow.
        const uint64_t centreHz = uint64_t{settings.frequencyHz} * (edgeGains.size() + 1);
        // Centres only rise, so the first one above half the rate ends the list. At 8000 Hz a
        // fundamental of 1000 Hz keeps four notches, the last at exactly 4000 Hz. The fundamental
        // itself is kept in any case, so there is at least one gain.
        if (!edgeGains.empty() && centreHz > SampleRate() / 2) break;
        edgeGains.push_back(LevelToEdgeGain(levelDb));
    }

    const double fundamental = static_cast<double>(settings.frequencyHz) / SampleRate();
    // Filled apart from m_filters and then moved, so that an exception on the way leaves the list
    // empty and not half built.
    decltype(m_filters) filters(Channels());
    for (auto& filter : filters)
        filter =
            dehum::CreateNotchFilterIpp(fundamental, kDivisorPerWidth * settings.width, edgeGains);
    m_filters = std::move(filters);
}

void FxDeHum::Detect(const PlanarBlock& block) {
    // Comes before the check for an empty block, so even such a block gives Reset a detector to
    // ask.
    if (!m_detector) m_detector = std::make_unique<dehum::CHumDetector>(SampleRate());
    if (block.frames == 0) return;
    const std::span<float> mix = Scratch(m_scratch, block.frames);
    // The channels are added onto the mix, so what an earlier block left in the scratch memory
    // must go first. Each counts by its share, 0.5 for stereo, which keeps the mix no louder than
    // the loudest channel.
    std::ranges::fill(mix, 0.0f);
    for (std::size_t c = 0; c < block.channels; ++c)
        numeric::AddScaled(block.In(c), 1.0f / static_cast<float>(block.channels), mix);
    m_detector->Feed(mix);
}

}  // namespace sonavex
