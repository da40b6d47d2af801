/*
 * Resamples up to two channels to the engine's rate, has them separated into vocals and
 * accompaniment, and mixes the stems back at the stream's rate. ProcessBlock feeds the engine and
 * Drain empties it, while an empty block goes to Finish, which pushes out the rest.
 * m_pendingFrames is the debt in stream frames: input adds to it, output subtracts from it, and no
 * more than that is given out. m_lock guards the levels, which SetParam may change between two
 * drains.
 */
#include "effects/neural/music_balance/fx_music_balance.h"

#include <algorithm>
#include <cmath>

#include "dsp/decibels.h"
#include "dsp/scratch.h"
#include "effects/neural/common/sample_rates.h"
#include "effects/neural/music_balance/separation_models.h"
#include "platform/numeric/vector_math.h"
#include "sonavex/params/music_balance.h"

namespace sonavex {
namespace {

using namespace params::music_balance;

constexpr float kHighestDb = 30.0f;
constexpr float kLowestDb = -30.0f;
constexpr float kOutputScale = 0.6545277f;  // takes out the gain of the engine's overlap-add
constexpr uint8_t kBufferFlags = 3;

constexpr ParamSpec kParams[] = {
    {191, ValueType::kFloat, Display::kRange, Unit::kDecibels, kHighestDb, kLowestDb, 0.01, 0},
    {192, ValueType::kFloat, Display::kRange, Unit::kDecibels, kHighestDb, kLowestDb, 0.01, 0},
};

}  // namespace

FxMusicBalance::FxMusicBalance()
    : PlanarEffect(DSP_ID_MUSIC_BALANCE,
                   {.params = kParams, .takesNullWhenEmpty = true, .locksProcessing = false}) {}

// The base class fills the info first; the flags are replaced only if that succeeded.
HRESULT FxMusicBalance::GetBufferInfo(BufferInfo* info) {
    const HRESULT result = PlanarEffect::GetBufferInfo(info);
    if (Succeeded(result)) info->flags = kBufferFlags;
    return result;
}

// Stores the level both in decibels, for GetParam, and as a gain, for the mixer. Values above 30
// dB are limited, so 40 reads back as 30, while -50 is kept as it is and mutes. At exactly -30 dB
// the vocals are muted but the accompaniment still sounds. Not-a-number and infinite values are
// refused.
HRESULT FxMusicBalance::SetParam(uint32_t index, const void* value) {
    if (!value) return E_POINTER;
    const CAutoLock lock(m_lock);
    if (!m_initialised) return E_FAIL;
    if (index >= m_levels.size() || !std::isfinite(ReadParam<float>(value))) return E_INVALIDARG;
    const float db = std::min(ReadParam<float>(value), kHighestDb);
    const bool isMuted = index == kVocalsLevel ? db <= kLowestDb : db < kLowestDb;
    m_levels[index] = {db, isMuted ? 0.0f : DbToGain(db)};
    return S_OK;
}

HRESULT FxMusicBalance::GetParam(uint32_t index, void* value) {
    if (!value) return E_POINTER;
    const CAutoLock lock(m_lock);
    return index < m_levels.size() ? WriteParam<float>(value, m_levels[index].db) : E_INVALIDARG;
}

// Drops all audio under way and sets the resamplers up again for the present stream rate. The
// levels survive. The engine may not exist yet, hence the test.
HRESULT FxMusicBalance::Reset() {
    const CAutoLock lock(m_lock);
    m_pendingFrames = 0;
    if (m_engine) m_engine->Reset();
    for (Channel& channel : m_channels) {
        channel.toEngineRate.InitFloat(1, SampleRate(), MbSpectrogramEngine::kRate);
        channel.toStreamRate.InitFloat(1, MbSpectrogramEngine::kRate, SampleRate());
        channel.mixed.Clear();
    }
    return S_OK;
}

// Prefers a model from the loaded library and falls back to the TensorFlow graph. A model once
// found is kept for later configurations.
bool FxMusicBalance::CreateInference() {
    if (!m_model)
        m_model.reset(
            neural::CallFactory<mb::InferenceFactory>(m_library, mb::kMusicBalanceFactory));
    if (!m_model) m_model = mb::CreateInferenceTf(ThisModule());
    return m_model != nullptr;
}

HRESULT FxMusicBalance::CheckFormat(const AudioFormat& format) const {
    return neural::CheckResamplable(format);
}

// The engine holds a reference to the model, so the model must exist first. Reset comes last
// because it initialises the resamplers of the new channels.
HRESULT FxMusicBalance::Configure() {
    if (!CreateInference()) return E_FAIL;
    m_engine.reset();
    m_channels.assign(std::min<std::size_t>(Channels(), 2), {});
    m_engine = std::make_unique<MbSpectrogramEngine>(*m_model, m_channels.size());
    return Reset();
}

HRESULT FxMusicBalance::ProcessBlock(PlanarBlock& block) {
    // An empty block means that the input has ended.
    if (block.frames == 0) {
        Finish(block);
        return S_OK;
    }
    for (std::size_t c = 0; c < m_channels.size(); ++c)
        m_channels[c].toEngineRate.Process(block.In(c), m_engine->Input(c));
    // Counted before Drain, so that this block's own frames may already be given out if finished
    // audio is waiting.
    m_pendingFrames += block.frames;
    if (m_engine->HasWholeBlock()) m_engine->SeparateBlock();
    Drain(block);
    return S_OK;
}

// Audio already separated goes out first, so the model runs only if that leaves room. The engine
// fills missing input with silence, which lets the loop go on until the debt is paid or the block
// is full. In the latter case the next empty block continues, and the state is reset once nothing
// is owed.
void FxMusicBalance::Finish(PlanarBlock& block) {
    if (m_pendingFrames == 0) return;
    Drain(block);
    while (m_pendingFrames > 0 && block.producedFrames < block.roomFrames) {
        m_engine->SeparateBlock();
        Drain(block);
    }
    if (m_pendingFrames == 0) Reset();
}

void FxMusicBalance::Drain(PlanarBlock& block) {
    const CAutoLock lock(m_lock);  // the levels are read as the stems are mixed
    // Padding and resampling can yield more than was taken in; the limit to m_pendingFrames keeps
    // the output as long as the input.
    const std::size_t wanted = std::min(m_pendingFrames, block.roomFrames - block.producedFrames);
    std::size_t frames = 0;  // the same in both channels
    for (std::size_t c = 0; c < m_channels.size(); ++c) {
        Channel& channel = m_channels[c];
        MbSpectrogramEngine::Stems& stems = m_engine->Output(c);
        while (channel.mixed.Size() < wanted && !stems.vocals.Empty()) {
            const std::size_t missing = wanted - channel.mixed.Size();
            // Rounded up, so that at least one sample is asked for and the loop moves on. At 48000
            // Hz, 100 missing frames ask for (100 * 44100 + 47999) / 48000 = 92 samples. Any
            // surplus waits in `mixed`.
            const std::size_t samples =
                (missing * MbSpectrogramEngine::kRate + SampleRate() - 1) / SampleRate();
            channel.toStreamRate.Process(MixVocalsAccompaniment(stems, samples), channel.mixed);
        }
        frames = channel.mixed.Pop(block.Out(c).subspan(block.producedFrames, wanted));
    }
    block.producedFrames += frames;
    m_pendingFrames -= frames;
}

// Mixes and consumes the same count from both stems, which keeps their queues equally long. The
// result lies in m_mix and holds until the next call, so it must be resampled before the other
// channel is mixed. The caller must hold m_lock, since the gains are read here.
std::span<const float> FxMusicBalance::MixVocalsAccompaniment(MbSpectrogramEngine::Stems& stems,
                                                              std::size_t most) {
    const std::span<float> mix = Scratch(m_mix, std::min(most, stems.vocals.Size()));
    numeric::Scale(stems.vocals.View(), m_levels[kVocalsLevel].gain * kOutputScale, mix);
    numeric::AddScaled(stems.accompaniment.View(),
                       m_levels[kAccompanimentLevel].gain * kOutputScale, mix);
    // Raised levels can push the sum beyond full scale.
    numeric::Clamp(mix, -1.0f, 1.0f, mix);
    stems.vocals.Drop(mix.size());
    stems.accompaniment.Drop(mix.size());
    return mix;
}

}  // namespace sonavex
