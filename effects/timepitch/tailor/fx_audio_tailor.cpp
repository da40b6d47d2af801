#include "effects/timepitch/tailor/fx_audio_tailor.h"

#include <soundtouch/SoundTouch.h>

#include <algorithm>
#include <type_traits>
#include <utility>

#include "dsp/scratch.h"
#include "sonavex/params/audio_tailor.h"

namespace sonavex {
namespace {

using namespace params::audio_tailor;

static_assert(std::is_same_v<soundtouch::SAMPLETYPE, float>);

/// Below it a new tempo also moves the pitch of a tone (by a semitone at 450 Hz); above the
/// highest the processor throws.
constexpr uint32_t kMinSampleRate = 550;
constexpr uint32_t kMaxSampleRate = 192000;
constexpr double kMaxSemitones = 60.0;
constexpr double kMinFactor = 0.05;
constexpr double kMaxFactor = 51.0;

constexpr ParamSpec kParams[] = {
    {164, ValueType::kBool, Display::kHidden, Unit::kNone, 1, 0, 1, 0},
    {165, ValueType::kDouble, Display::kPlain, Unit::kSemitones, kMaxSemitones, -kMaxSemitones, 0,
     0},
    {166, ValueType::kDouble, Display::kPlain, Unit::kNone, kMaxFactor, kMinFactor, 0, 1},
    {167, ValueType::kDouble, Display::kPlain, Unit::kNone, kMaxFactor, kMinFactor, 0, 1},
};

bool IsInRange(uint32_t index, double amount) {
    return index == kPitch ? amount >= -kMaxSemitones && amount <= kMaxSemitones
                           : amount >= kMinFactor && amount <= kMaxFactor;
}

}  // namespace

FxAudioTailor::FxAudioTailor()
    : PlanarEffect(DSP_ID_AUDIO_TAILOR, {.params = kParams, .takesNullWhenEmpty = true}) {}

FxAudioTailor::~FxAudioTailor() = default;

HRESULT FxAudioTailor::CheckFormat(const AudioFormat& format) const {
    const uint32_t rate = format.nSamplesPerSec;
    return rate >= kMinSampleRate && rate <= kMaxSampleRate ? S_OK : E_INVALIDARG;
}

HRESULT FxAudioTailor::Configure() {
    m_flushPending = false;
    m_processor = std::make_unique<soundtouch::SoundTouch>();
    m_processor->setSampleRate(SampleRate());
    m_processor->setChannels(m_inputFormat.nChannels);
    return S_OK;
}

HRESULT FxAudioTailor::SetParam(uint32_t index, const void* value) {
    if (!value) return E_POINTER;
    const CAutoLock lock(m_lock);
    if (index > kRate) return E_INVALIDARG;
    if (index != kFlush) return SetAmount(index, ReadParam<double>(value));
    m_flushPending = ReadParam<bool>(value);
    return S_OK;
}

HRESULT FxAudioTailor::SetAmount(uint32_t index, double amount) {
    if (!IsInRange(index, amount)) return E_INVALIDARG;
    if (index == kPitch) {
        m_pitchSemitones = amount;
        if (m_processor) m_processor->setPitchSemiTones(amount);
    } else if (index == kTempo) {
        m_tempo = amount;
        if (m_processor) m_processor->setTempo(amount);
    } else {
        m_rate = amount;
        if (m_processor) m_processor->setRate(amount);
    }
    return S_OK;
}

HRESULT FxAudioTailor::GetParam(uint32_t index, void* value) {
    if (!value) return E_POINTER;
    const CAutoLock lock(m_lock);
    switch (index) {
        case kFlush: return WriteParam<bool>(value, m_flushPending);
        case kPitch: return WriteParam<double>(value, m_pitchSemitones);
        case kTempo: return WriteParam<double>(value, m_tempo);
        case kRate: return WriteParam<double>(value, m_rate);
        default: return E_INVALIDARG;
    }
}

HRESULT FxAudioTailor::Reset() {
    const CAutoLock lock(m_lock);
    if (m_processor) m_processor->clear();
    m_flushPending = false;
    return S_OK;
}

HRESULT FxAudioTailor::ProcessData(const uint8_t* in, int32_t inBytes, uint8_t* out,
                                   int32_t* outBytes) {
    if ((!in && inBytes != 0) || !out || !outBytes) return E_POINTER;
    if (inBytes < 0 || *outBytes < 0) return E_INVALIDARG;
    const CAutoLock lock(m_lock);
    if (!m_initialised) return E_FAIL;
    Put({in, in + inBytes});
    *outBytes = static_cast<int32_t>(Receive({out, out + *outBytes}) * m_inputFormat.nBlockAlign);
    return S_OK;
}

HRESULT FxAudioTailor::ProcessBlock(PlanarBlock& block) {
    const std::size_t frameBytes = m_inputFormat.nBlockAlign;
    const WritableByteSpan in = Scratch(m_interleaved, block.frames * frameBytes);
    if (!in.empty())
        InterleavePlanes({block.inPlanes, block.channels}, sizeof(float), block.frames, in.data());
    Put(in);

    const std::size_t frames = std::min<std::size_t>(block.roomFrames, m_processor->numSamples());
    const WritableByteSpan out = Scratch(m_interleaved, frames * frameBytes);
    block.producedFrames = Receive(out);
    DeinterleavePlanes(out.data(), sizeof(float), block.producedFrames,
                       {block.outPlanes, block.channels});
    return S_OK;
}

void FxAudioTailor::Put(ByteSpan interleaved) {
    const auto frames = static_cast<unsigned>(interleaved.size() / m_inputFormat.nBlockAlign);
    if (frames > 0)
        m_processor->putSamples(reinterpret_cast<const float*>(interleaved.data()), frames);
    if (std::exchange(m_flushPending, false)) m_processor->flush();
}

std::size_t FxAudioTailor::Receive(WritableByteSpan interleaved) {
    const auto room = static_cast<unsigned>(interleaved.size() / m_inputFormat.nBlockAlign);
    return m_processor->receiveSamples(reinterpret_cast<float*>(interleaved.data()), room);
}

}  // namespace sonavex
