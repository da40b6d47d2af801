/*
 * Wraps SpeedChanger as an effect for interleaved 16-bit PCM or float and for float planes.
 * SetInputType builds a new changer and gives it the stored settings; parameter calls update those
 * settings and pass them on at once if a changer exists. Both processing entries take the lock,
 * check their arguments and describe the buffers as a PlanarBlock. A call with input then goes
 * through ProcessBlock, and one with zero bytes through EndPass. Interleaved data is converted to
 * float planes on the way in and back to the stream's format on the way out.
 */
#include "effects/timepitch/time_stretch_v2/time_stretch2_instance.h"

#include <cstring>

#include "dsp/scratch.h"
#include "sonavex/params/time_stretch_v2.h"

namespace sonavex {
namespace {

using namespace params::time_stretch_v2;

constexpr std::size_t kRoomPerInputFrame = 11;  // the lowest stretching speed, and a margin

// The numbers run largest, smallest, step and default. The defaults have to agree with the initial
// values of m_mono, m_speed and m_keepPitch.
constexpr ParamSpec kParams[] = {
    {222, ValueType::kBool, Display::kSwitch, Unit::kNone, 1, 0, 1, 0},
    {223, ValueType::kDouble, Display::kRange, Unit::kFactor, SpeedChanger::kMaxStretchSpeed,
     SpeedChanger::kMinStretchSpeed, 0.01, 1},
    {224, ValueType::kBool, Display::kSwitch, Unit::kNone, 1, 0, 1, 1},
};

/// Its stretcher's transforms grow past the limit beyond 1.536 million samples a second in all
/// channels, as measured.
constexpr double kHeldSeconds =
    static_cast<double>(kMostBytesPerFormat) / (sizeof(float) * 1536000.0);

bool IsSupported(const AudioFormat& format) {
    const bool isPcm16 = format.wFormatTag == kFormatTagPcm && format.wBitsPerSample == 16;
    return (isPcm16 || IsFloatFormat(format)) && IsWellFormed(format) &&
           RealTimeStretcher::WorksAt(format.nSamplesPerSec) &&
           FitsInMemory(FloatFormat(format.nSamplesPerSec, format.nChannels), kHeldSeconds);
}

}  // namespace

TimeStretch2Instance::TimeStretch2Instance()
    : PlanarEffect(DSP_ID_TIME_STRETCH_V2, {.params = kParams,
                                            .takesNullWhenEmpty = true,
                                            .alwaysNeedsOutBytes = true,
                                            .refusals = {.missingBuffer = E_INVALIDARG,
                                                         .uninitialisedFirst = true,
                                                         .reportsNoOutput = true}}) {}

HRESULT TimeStretch2Instance::SetInputType(const AudioFormat* format) {
    const CAutoLock lock(m_lock);
    // The old state goes before the new format is judged, so a refused format leaves the effect
    // uninitialised and not running in the previous one.
    m_initialised = false;
    m_changer.reset();
    AudioFormat given = *format;
    // The caller's block alignment is replaced by the computed one, for example 2 channels of 16
    // bits give 4 bytes. Later frame counts divide by it.
    given.nBlockAlign = static_cast<uint16_t>(given.nChannels * given.wBitsPerSample / 8u);
    if (!IsSupported(given)) return E_INVALIDARG;
    m_inputFormat = given;
    const HRESULT result = Configure();
    m_initialised = Succeeded(result);
    return result;
}

HRESULT TimeStretch2Instance::Configure() {
    m_changer.emplace(SampleRate(), Channels());
    // A new changer starts at speed 1 and in stereo or wider, so settings made earlier, even
    // before there was a format, have to be applied again.
    m_changer->SetSpeed(m_speed, m_keepPitch);
    m_changer->SetMono(m_mono);
    if (!IsFloatFormat(m_inputFormat)) {
        m_outputConverter.SetInputFormat(FloatFormat(SampleRate(), m_inputFormat.nChannels));
        m_outputConverter.SetOutputFormat(m_inputFormat);
    }
    return S_OK;
}

HRESULT TimeStretch2Instance::GetBufferInfo(BufferInfo* info) {
    // PreferredBlock reads the changer, which SetInputType may be replacing on another thread.
    const CAutoLock lock(m_lock);
    return PlanarEffect::GetBufferInfo(info);
}

PlanarEffect::BlockFrames TimeStretch2Instance::PreferredBlock() const {
    // Speed 0.1 turns each input frame into ten, so 1024 preferred frames may become 10240, and
    // the room asked for is 11264. The changer must exist by now.
    return {m_changer->PreferredFrames(), kRoomPerInputFrame * m_changer->PreferredFrames()};
}

HRESULT TimeStretch2Instance::GetParamInfo(uint32_t index, ParamInfo* info) {
    if (index > kKeepPitch) return E_UNEXPECTED;
    if (index == kMono) {
        // Hosts may read the limits of this switch as 32-bit integers.
        for (ParamSlot* slot : {&info->max, &info->min, &info->step, &info->defaultValue})
            std::memset(slot->bytes, 0, sizeof(int32_t));
    }
    // This has to follow the clearing above, so that the bytes it does not write read as zero.
    return PlanarEffect::GetParamInfo(index, info);
}

HRESULT TimeStretch2Instance::SetParam(uint32_t index, const void* value) {
    if (index > kKeepPitch) return E_UNEXPECTED;
    if (!value) return E_POINTER;
    const CAutoLock lock(m_lock);
    if (index == kSpeed) return SetSpeed(ReadParam<double>(value));
    if (index == kKeepPitch) return SetKeepPitch(ReadParam<bool>(value));
    // Any index that gets this far is taken as the mono switch.
    m_mono = ReadParam<bool>(value);
    if (m_changer) m_changer->SetMono(m_mono);
    return S_OK;
}

HRESULT TimeStretch2Instance::SetSpeed(double speed) {
    // The range depends on the pitch setting: a speed of 20 is refused while the pitch is kept and
    // accepted otherwise. NaN fails every comparison and is refused as well. A refusal leaves the
    // old speed in force.
    if (!(m_keepPitch ? SpeedChanger::CanStretch(speed) : SpeedChanger::CanResample(speed)))
        return E_INVALIDARG;
    m_speed = speed;
    if (m_changer) m_changer->SetSpeed(m_speed, m_keepPitch);
    return S_OK;
}

HRESULT TimeStretch2Instance::SetKeepPitch(bool keepPitch) {
    // At a speed that cannot be stretched the pitch is already not kept, because SetSpeed would
    // have refused the speed otherwise. Switching it off therefore changes nothing, and switching
    // it on is an error.
    if (!SpeedChanger::CanStretch(m_speed)) return keepPitch ? E_INVALIDARG : S_OK;
    m_keepPitch = keepPitch;
    // Hands the new switch to the changer. The speed lies in both ranges here, so it is not
    // refused.
    return SetSpeed(m_speed);
}

HRESULT TimeStretch2Instance::GetParam(uint32_t index, void* value) {
    if (!value) return E_POINTER;
    const CAutoLock lock(m_lock);
    switch (index) {
        case kMono: return WriteParam<bool>(value, m_mono);
        case kSpeed: return WriteParam<double>(value, m_speed);
        case kKeepPitch: return WriteParam<bool>(value, m_keepPitch);
        default: return E_UNEXPECTED;
    }
}

HRESULT TimeStretch2Instance::Reset() {
    const CAutoLock lock(m_lock);
    if (m_changer) m_changer->Reset();
    return S_OK;
}

HRESULT TimeStretch2Instance::ProcessData(const uint8_t* in, int32_t inBytes, uint8_t* out,
                                          int32_t* outBytes) {
    const CAutoLock lock(m_lock);
    if (const HRESULT result = CheckArguments(in != nullptr, inBytes, out != nullptr, outBytes);
        Failed(result))
        return result;

    const std::size_t frameBytes = m_inputFormat.nBlockAlign;
    const std::size_t frames = inBytes / frameBytes;
    // Both counts round down to whole frames: with 4-byte frames, 4098 bytes of room hold 1024.
    const std::size_t roomFrames = *outBytes / frameBytes;
    m_inputPlanes.DeinterleaveToFloat(in, Channels(), m_inputFormat.wBitsPerSample, frames);
    m_outputPlanes.Reserve(roomFrames);
    PlanarBlock block{m_inputPlanes.Planes(), m_outputPlanes.Planes(), Channels(), frames,
                      roomFrames};
    const HRESULT result = inBytes == 0 ? EndPass(block) : ProcessBlock(block);
    *outBytes = static_cast<int32_t>(block.producedFrames * frameBytes);
    // *outBytes already holds the produced size here. A call that failed still hands over the
    // frames delivered before the error.
    WriteInterleaved(block.producedFrames, {out, out + *outBytes});
    return result;
}

void TimeStretch2Instance::WriteInterleaved(std::size_t frames, WritableByteSpan out) {
    if (frames == 0) return;
    if (IsFloatFormat(m_inputFormat))
        return m_outputPlanes.Interleave(Channels(), 32, frames, out.data());
    // PCM takes a detour through interleaved floats, because the converter was set up in Configure
    // to read those.
    const WritableByteSpan floats = Scratch(m_floatOutput, frames * Channels() * sizeof(float));
    m_outputPlanes.Interleave(Channels(), 32, frames, floats.data());
    m_outputConverter.Process(floats, out);
}

HRESULT TimeStretch2Instance::ProcessPlanar(uint8_t* const* inPlanes, uint32_t inBytes,
                                            uint8_t* const* outPlanes, int32_t* outBytes) {
    const CAutoLock lock(m_lock);
    // Without a format there is no channel count to use. The divisions below rely on
    // CheckArguments having turned that case away, as the frame size would be zero.
    const std::size_t channels = m_initialised ? Channels() : 0;
    if (const HRESULT result = CheckArguments(HasPlanes(inPlanes, channels), inBytes,
                                              HasPlanes(outPlanes, channels), outBytes);
        Failed(result))
        return result;

    const std::size_t frameBytes = channels * sizeof(float);
    // The byte counts cover all planes together: 8192 bytes in two channels are 1024 frames in
    // each plane.
    PlanarBlock block{inPlanes, outPlanes, channels, inBytes / frameBytes, *outBytes / frameBytes};
    const HRESULT result = inBytes == 0 ? EndPass(block) : ProcessBlock(block);
    *outBytes = static_cast<int32_t>(block.producedFrames * frameBytes);
    return result;
}

HRESULT TimeStretch2Instance::ProcessBlock(PlanarBlock& block) {
    const HRESULT result = m_changer->Process(block);
    // Delivers even after a failure, since Process may have queued frames before it stopped.
    m_changer->Deliver(block);
    return result;
}

// Finishing sets the pass's counts back to zero, so a second empty block adds no audio and only
// delivers what is still queued.
HRESULT TimeStretch2Instance::EndPass(PlanarBlock& block) {
    const HRESULT result = m_changer->FinishPass();
    m_changer->Deliver(block);
    return result;
}

}  // namespace sonavex
