#include "effects/restoration/de_hiss/kv_de_hiss.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "dsp/decibels.h"
#include "effects/restoration/noise_common/input_limits.h"
#include "framework/byte_record.h"

namespace sonavex::dehiss {
namespace {

using namespace params::de_hiss;

// The defaults are what hosts are told. What a new instance holds is preset 1, and 0 Hz twice.
constexpr ParamSpec kParams[] = {
    {98, ValueType::kInt32, Display::kPlain, Unit::kNone, 2, 0, 1, 1},
    {99, ValueType::kInt32, Display::kPlain, Unit::kNone, 1, 0, 1, 0},
    {100, ValueType::kFloat, Display::kPlain, Unit::kHertz, 192000.0, 0.0, 0.1, 0.0},
    {101, ValueType::kFloat, Display::kPlain, Unit::kHertz, 192000.0, 0.0, 0.1, 192000.0},
    {102, ValueType::kUint32, Display::kEntry, Unit::kNone, 10, 0, 1, 3},
    {103, ValueType::kUint32, Display::kEntry, Unit::kNone, 10, 0, 1, 6},
    {104, ValueType::kFloat, Display::kEntry, Unit::kDecibels, 50.0, 0.0, 0.1, 9.0},
    {105, ValueType::kFloat, Display::kRange, Unit::kDecibels, 100.0, 1.0, 0.1, 46.7},
    {106, ValueType::kFloat, Display::kRange, Unit::kDecibels, 40.0, -40.0, 0.1, 30.0},
    {107, ValueType::kBool, Display::kPlain, Unit::kNone, 1, 0, {}, 0},
    {108, ValueType::kNone, Display::kPlain, Unit::kNone},
    {109, ValueType::kUint32, Display::kPlain, Unit::kNone, 8192, 0, 1, 0},
    {110, ValueType::kInt32, Display::kList, Unit::kNone, 3, 0, 1, 1},
};

struct Preset {
    GateSettings gate;
    float levelDb;
};

/// For the presets 1 to 3.
constexpr Preset kPresets[] = {
    {{.reductionDb = 41.7f, .kneeDb = 9.0f, .hold = 3, .smoothing = 6}, -58.0f},
    {{.reductionDb = 32.7f, .kneeDb = 13.0f, .hold = 3, .smoothing = 6}, -81.0f},
    {{.reductionDb = 30.0f, .kneeDb = 15.9f, .hold = 8, .smoothing = 3}, -31.0f},
};

constexpr float kLowestLevelDb = -160.0f;

using ProfilePlanes = std::array<uint8_t*, kMaxChannels>;

ProfilePlanes ReadPlanes(const void* value, std::size_t channels) {
    ProfilePlanes planes{};
    ByteReader(value, ByteReader::kUnknownSize).ReadInto(std::span(planes).first(channels));
    return planes;
}

HRESULT TakeIfFinite(const void* value, float& setting) {
    const auto given = ReadParam<float>(value);
    if (!std::isfinite(given)) return E_INVALIDARG;
    setting = given;
    return S_OK;
}

/// Its transform frames, noise profile and history take more than the limit beyond 3.072 million
/// samples a second in all channels, where its frames grow; below, they stay within it.
constexpr double kHeldSeconds =
    static_cast<double>(kMostBytesPerFormat) / (sizeof(float) * 3072000.0);

}  // namespace

KvDeHiss::KvDeHiss() : PlanarEffect(DSP_ID_DEHISS, {.params = kParams, .takesInterleaved = true}) {}

HRESULT KvDeHiss::CheckFormat(const AudioFormat& format) const {
    const uint32_t rate = format.nSamplesPerSec;
    return rate <= kHighestProfileRate && FrameLengthFor(rate) >= FrameLayout::kShortestFrame &&
                   FitsInMemory(format, kHeldSeconds)
               ? S_OK
               : E_INVALIDARG;
}

HRESULT KvDeHiss::Configure() {
    m_channels.clear();
    m_layout = std::make_unique<FrameLayout>(SampleRate());
    m_channels.reserve(Channels());
    for (std::size_t c = 0; c < Channels(); ++c) m_channels.emplace_back(*m_layout);
    m_output.SetChannels(Channels());
    m_workers.SetChannels(Channels());
    ApplyPreset(m_preset);
    return S_OK;
}

HRESULT KvDeHiss::SetParam(uint32_t index, const void* value) {
    if (!value) return E_POINTER;
    const CAutoLock lock(m_lock);
    if (!m_initialised) return E_FAIL;
    switch (index) {
        case kMode: SetMode(ReadParam<uint32_t>(value)); break;
        case kEstimator: m_estimator = ReadParam<uint32_t>(value); break;
        case kLowFrequency:
            m_lowFrequencyHz = ReadParam<float>(value);
            m_givenBand.low = m_layout->FrequencyToBin(m_lowFrequencyHz);
            break;
        case kHighFrequency:
            m_highFrequencyHz = ReadParam<float>(value);
            m_givenBand.high = m_layout->FrequencyToBin(m_highFrequencyHz);
            break;
        case kHold: m_gate.hold = ReadParam<uint32_t>(value); break;
        case kSmoothing: m_gate.smoothing = ReadParam<uint32_t>(value); break;
        case kKnee: return TakeIfFinite(value, m_gate.kneeDb);
        case kReduction: return TakeIfFinite(value, m_gate.reductionDb);
        case kFloorOffset: return TakeIfFinite(value, m_gate.floorOffsetDb);
        case kEndOfStream: m_endOfStream = ReadParam<bool>(value); break;
        case kProfile: return LoadProfile(value);
        case kBinCount: return ReadParam<uint32_t>(value) == m_layout->bins ? S_OK : E_INVALIDARG;
        case kPreset: ApplyPreset(ReadParam<uint32_t>(value)); break;
        default: return E_INVALIDARG;
    }
    return S_OK;
}

HRESULT KvDeHiss::GetParam(uint32_t index, void* value) {
    if (!value) return E_POINTER;
    const CAutoLock lock(m_lock);
    if (!m_initialised) return E_FAIL;
    switch (index) {
        case kMode: return WriteParam<uint32_t>(value, m_mode);
        case kEstimator: return WriteParam<uint32_t>(value, m_estimator);
        case kLowFrequency: return WriteParam<float>(value, m_lowFrequencyHz);
        case kHighFrequency: return WriteParam<float>(value, m_highFrequencyHz);
        case kHold: return WriteParam<uint32_t>(value, m_gate.hold);
        case kSmoothing: return WriteParam<uint32_t>(value, m_gate.smoothing);
        case kKnee: return WriteParam<float>(value, m_gate.kneeDb);
        case kReduction: return WriteParam<float>(value, m_gate.reductionDb);
        case kFloorOffset: return WriteParam<float>(value, m_gate.floorOffsetDb);
        case kEndOfStream: return WriteParam<bool>(value, m_endOfStream);
        case kProfile: return StoreProfile(value);
        case kBinCount: return WriteParam<uint32_t>(value, m_layout->bins);
        case kPreset: return WriteParam<uint32_t>(value, m_preset);
        default: return E_INVALIDARG;
    }
}

HRESULT KvDeHiss::Reset() {
    const CAutoLock lock(m_lock);
    for (Channel& channel : m_channels) {
        channel.learner.Reset();
        channel.remover.Reset();
    }
    m_output.Clear();
    return S_OK;
}

HRESULT KvDeHiss::ProcessPlanar(uint8_t* const* inPlanes, uint32_t inBytes,
                                uint8_t* const* outPlanes, int32_t* outBytes) {
    const CAutoLock lock(m_lock);
    if (!m_layout) return E_POINTER;  // never had a format; after a refused one it is E_FAIL
    return PlanarEffect::ProcessPlanar(inPlanes, inBytes, outPlanes, outBytes);
}

HRESULT KvDeHiss::ProcessBlock(PlanarBlock& block) {
    m_workers.ForEachChannel([&](std::size_t c) { ProcessChannel(c, block.In(c)); });
    m_output.Deliver(block);
    return S_OK;
}

void KvDeHiss::ProcessChannel(std::size_t c, std::span<const float> samples) {
    Channel& channel = m_channels[c];
    if (m_mode == kLearn) {
        const LearningSettings settings{m_estimator != kAutomaticBand, m_givenBand};
        channel.learner.Feed(samples, settings);
        if (m_endOfStream) channel.learner.Finish(settings, channel.profile);
    } else {
        const HissRemover::Task task{channel.profile, m_gate, m_mode == kRemovedPart, m_output[c]};
        channel.remover.Feed(samples, task);
        if (m_endOfStream) channel.remover.Finish(task);
    }
}

// Learning and removal are separate streams: the removers give back what they hold before either
// starts anew. Between the two removal modes the stream goes on, as only the gains' use differs.
// Learning again starts the learning afresh, as it gives no audio.
void KvDeHiss::SetMode(uint32_t mode) {
    if (mode == m_mode && mode != kLearn) return;
    if (mode == kLearn || m_mode == kLearn) {
        FlushRemovers();
        for (Channel& channel : m_channels) {
            channel.learner.Reset();
            channel.remover.Reset();
        }
    }
    m_mode = mode;
    if (mode == kLearn) SetFlatProfile();
}

void KvDeHiss::FlushRemovers() {
    if (m_mode == kLearn) return;
    for (std::size_t c = 0; c < m_channels.size(); ++c) {
        Channel& channel = m_channels[c];
        channel.remover.Finish({channel.profile, m_gate, m_mode == kRemovedPart, m_output[c]});
    }
}

void KvDeHiss::ApplyPreset(uint32_t preset) {
    m_preset = preset;
    if (preset >= 1 && preset <= std::size(kPresets)) {
        m_gate = kPresets[preset - 1].gate;
        m_presetLevelDb = kPresets[preset - 1].levelDb;
    }
    SetFlatProfile();
}

void KvDeHiss::SetFlatProfile() {
    const auto level =
        static_cast<float>(DbToGain(double{m_presetLevelDb}) * m_layout->profileReference);
    for (Channel& channel : m_channels) std::ranges::fill(channel.profile, level);
}

HRESULT KvDeHiss::LoadProfile(const void* planes) {
    const ProfilePlanes levels = ReadPlanes(planes, Channels());
    if (!HasPlanes(levels.data(), Channels())) return E_POINTER;
    for (std::size_t c = 0; c < Channels(); ++c) {
        ByteReader reader(levels[c], m_layout->bins * sizeof(float));
        for (float& magnitude : m_channels[c].profile) {
            const auto levelDb = reader.Read<float>();
            magnitude = std::isnan(levelDb) ? 0.0f
                                            : m_layout->profileReference *
                                                  DbToGain(std::max(levelDb, kLowestLevelDb));
        }
    }
    return S_OK;
}

HRESULT KvDeHiss::StoreProfile(const void* planes) const {
    const ProfilePlanes levels = ReadPlanes(planes, Channels());
    if (!HasPlanes(levels.data(), Channels())) return E_POINTER;
    for (std::size_t c = 0; c < Channels(); ++c) {
        ByteWriter writer(levels[c]);
        for (const float magnitude : m_channels[c].profile) {
            writer.Write<float>(
                std::max(GainToDb(magnitude / m_layout->profileReference), kLowestLevelDb));
        }
    }
    return S_OK;
}

}  // namespace sonavex::dehiss
