#include "effects/timepitch/tailor/fx_audio_tailor.h"

#include <soundtouch/SoundTouch.h>

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <utility>

#include "dsp/scratch.h"
#include "platform/system/random.h"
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
/// More than the processor reads ahead of what it has finished, at any tempo.
constexpr double kMirroredSeconds = 0.2;
constexpr std::size_t kMostEndingChunks = 50;

constexpr ParamSpec kParams[] = {
    {164, ValueType::kBool, Display::kHidden, Unit::kNone, 1, 0, 1, 0},
    {165, ValueType::kDouble, Display::kPlain, Unit::kSemitones, kMaxSemitones, -kMaxSemitones, 0,
     0},
    {166, ValueType::kDouble, Display::kPlain, Unit::kNone, kMaxFactor, kMinFactor, 0, 1},
    {167, ValueType::kDouble, Display::kPlain, Unit::kNone, kMaxFactor, kMinFactor, 0, 1},
};

/// How late SoundTouch's rate transposer, with its anti-alias filter, brings a click out at a rate
/// alone, in its output frames. It differs with the number of channels; the tempo stage does not
/// move it.
double MeasureTransposerDelay(uint32_t sampleRate, std::size_t channels, double rate) {
    // Input goes in pieces that stand for at most this much output, and for at most as much
    // input, so that an extreme rate costs no more than a common one.
    constexpr double kPieceFrames = 4096;
    constexpr std::size_t kMostPieces = 256;
    const auto pieceFrames =
        static_cast<std::size_t>(std::max(1.0, kPieceFrames * std::min(rate, 1.0)));
    const std::size_t clickAt = 2 * pieceFrames;
    const double clickOut = static_cast<double>(clickAt) / rate;
    // Past the click by more than the anti-alias filter's length, at whichever rate it works.
    const double enoughOut = clickOut + 8 + 256 / std::max(rate, 1.0);

    soundtouch::SoundTouch probe;
    probe.setSampleRate(sampleRate);
    probe.setChannels(static_cast<unsigned>(channels));
    probe.setRate(rate);
    const auto settleFrames = static_cast<std::size_t>(probe.getSetting(SETTING_INITIAL_LATENCY));
    std::vector<float> piece(pieceFrames * channels);
    std::vector<float> received;
    std::vector<float> firstChannel;
    // Faint noise around the click gives the tempo stage's splices something to match, as sound
    // does.
    Random15 random(1);
    std::size_t fed = 0;
    for (std::size_t pieces = 0; pieces < kMostPieces; ++pieces, fed += pieceFrames) {
        if (fed > clickAt + settleFrames && static_cast<double>(firstChannel.size()) > enoughOut)
            break;
        for (float& sample : piece)
            sample = 1e-4f * (static_cast<float>(random.Next()) / Random15::kMax - 0.5f);
        if (clickAt >= fed && clickAt < fed + pieceFrames) piece[(clickAt - fed) * channels] = 1.0f;
        probe.putSamples(piece.data(), static_cast<unsigned>(pieceFrames));
        received.resize(probe.numSamples() * channels);
        const unsigned frames = probe.receiveSamples(
            received.data(), static_cast<unsigned>(received.size() / channels));
        for (std::size_t frame = 0; frame < frames; ++frame)
            firstChannel.push_back(received[frame * channels]);
    }
    const auto peak =
        std::ranges::max_element(firstChannel, {}, [](float x) { return std::abs(x); });
    return static_cast<double>(peak - firstChannel.begin()) - clickOut;
}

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
    const auto mirroredFrames = static_cast<std::size_t>(SampleRate() * kMirroredSeconds);
    m_recent = RecentFrames(Channels(), mirroredFrames);
    m_mirrored.assign(mirroredFrames * Channels(), 0.0f);
    m_inForce = {};
    m_transposerRate = 0.0;
    UpdateDelay();
    StartCounting();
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
        if (m_processor) m_processor->setPitchSemiTones(m_inForce.pitchSemitones = amount);
    } else if (index == kTempo) {
        m_tempo = amount;
        if (m_processor) m_processor->setTempo(m_inForce.tempo = amount);
    } else {
        m_rate = amount;
        if (m_processor) m_processor->setRate(m_inForce.rate = amount);
    }
    if (m_processor) UpdateDelay();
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
    StartCounting();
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
    if (frames > 0) {
        m_hasEnded = false;  // a stream that was not all taken goes on in the same processor
        if (std::exchange(m_streamStarting, false)) {
            m_framesToDrop = static_cast<std::size_t>(std::lround(m_delayFrames));
            m_dueFrames += static_cast<double>(m_framesToDrop);
        }
        const auto* samples = reinterpret_cast<const float*>(interleaved.data());
        m_processor->putSamples(samples, frames);
        m_recent.Push({samples, frames * Channels()});
        m_dueFrames += frames * m_processor->getInputOutputSampleRatio();
        DropLateStart();
    }
    if (std::exchange(m_flushPending, false)) Flush();
}

// The transposer runs before the tempo stage when it lowers the rate, and after it otherwise.
void FxAudioTailor::UpdateDelay() {
    const double pitch = std::exp2(m_inForce.pitchSemitones / 12.0);
    const double rate = m_inForce.rate * pitch;
    const double tempo = m_inForce.tempo / pitch;
    if (rate != m_transposerRate) {
        m_transposerRate = rate;
        m_transposerDelay = MeasureTransposerDelay(SampleRate(), Channels(), rate);
    }
    m_delayFrames = std::max(0.0, rate <= 1.0 ? m_transposerDelay / tempo : m_transposerDelay);
}

void FxAudioTailor::StartCounting() {
    m_dueFrames = 0.0;
    m_takenFrames = 0;
    m_recent.Clear();
    m_framesToDrop = 0;
    m_endingFrames = 0;
    m_streamStarting = true;
    m_hasEnded = false;
}

// The output is late by the transposer's delay; dropping as much of its start puts it on time.
// The frames of a stream that has ended come first.
void FxAudioTailor::DropLateStart() {
    if (m_endingFrames > 0 || m_framesToDrop == 0) return;
    const unsigned dropped = m_processor->receiveSamples(static_cast<unsigned>(m_framesToDrop));
    m_framesToDrop -= dropped;
    m_takenFrames += dropped;
}

// The processor splices from a window that reaches past what it has finished. SoundTouch's flush
// fills it with silence, which leaves holes in the last splices at slow tempos; so the stream's
// own last frames follow it first, mirrored, and what they add beyond the stream's length is cut.
void FxAudioTailor::Flush() {
    const std::size_t mirroredFrames = m_recent.CopyMirrored(0, m_mirrored);
    m_processor->putSamples(m_mirrored.data(), static_cast<unsigned>(mirroredFrames));
    m_processor->flush();
    DropLateStart();
    const auto owed = static_cast<unsigned>(
        std::max<int64_t>(std::llround(m_dueFrames) - static_cast<int64_t>(m_takenFrames), 0));
    // A stream shorter than the transposer's delay gives SoundTouch's flush too little to do.
    for (std::size_t chunk = 0; chunk < kMostEndingChunks && m_processor->numSamples() < owed;
         ++chunk)
        PutSilence();
    m_processor->adjustAmountOfSamples(owed);
    m_recent.Clear();
    m_endingFrames = m_processor->numSamples();
    m_streamStarting = true;
    m_hasEnded = true;
    StartAfterEnd();
}

// Once the host has taken all of an ended stream, and before the next one begins, the processor
// starts afresh as a new one would: what its filters still held of the last would make it late.
void FxAudioTailor::StartAfterEnd() {
    if (!m_hasEnded || m_endingFrames > 0) return;
    m_processor->clear();
    StartCounting();
}

void FxAudioTailor::PutSilence() {
    const std::span silence =
        std::span(m_mirrored).first(m_mirrored.size() - m_mirrored.size() % Channels());
    std::ranges::fill(silence, 0.0f);
    m_processor->putSamples(silence.data(), static_cast<unsigned>(silence.size() / Channels()));
}

std::size_t FxAudioTailor::Receive(WritableByteSpan interleaved) {
    const auto room = static_cast<unsigned>(interleaved.size() / m_inputFormat.nBlockAlign);
    const std::size_t frames =
        m_processor->receiveSamples(reinterpret_cast<float*>(interleaved.data()), room);
    m_takenFrames += frames;
    m_endingFrames -= std::min(m_endingFrames, frames);
    StartAfterEnd();
    DropLateStart();
    return frames;
}

}  // namespace sonavex
