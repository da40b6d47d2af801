#include "effects/timepitch/pitch_shift/pitch_shift_adapter.h"

#include <algorithm>
#include <utility>

#include "effects/timepitch/pitch_shift/pitch_shifter.h"
#include "sonavex/params/pitch_shift.h"

namespace sonavex {
namespace {

using params::pitch_shift::kStep;

constexpr ParamSpec kParams[] = {
    {0, ValueType::kInt32, Display::kRange, Unit::kSemitones, 6, -6, 1, 0},
};

/// The output room of one block, the most that it holds of each channel, the stream's end that it
/// keeps to mirror, and the room made when the format is set for what that pushes out: 0.34 s at
/// most, as measured after a block at 8.192 MHz in eight channels.
constexpr double kHeldSeconds = 0.4;

/// An empty block ends the stream and gives back what the shifter holds, as far as the room goes;
/// further empty blocks give the rest. The next block begins a new stream.
class PitchShiftAdapter final : public EffectEngine {
public:
    PitchShiftAdapter() : EffectEngine(kParams, Samples::kNative) {}

    HRESULT CheckFormat(const AudioFormat& format) const override {
        return CPitchShifter::Accepts(format) && FitsInMemory(format, kHeldSeconds) ? S_OK
                                                                                    : E_INVALIDARG;
    }

    HRESULT SetInputType(const AudioFormat& format) override {
        m_format = format;
        m_finished = {};
        m_endedShort = false;
        m_shifter.Initialize(format);
        return S_OK;
    }

    HRESULT GetBufferInfo(BufferInfo& info) override {
        m_shifter.GetBufferInfo(info.inBytes, info.inAlign);
        m_shifter.GetBlockSizes(info.outBytes, info.outAlign);
        return S_OK;
    }

    HRESULT SetParam(uint32_t index, const void* value) override {
        return index == kStep ? m_shifter.SetParam(ReadParam<int32_t>(value)) : E_INVALIDARG;
    }

    HRESULT GetParam(uint32_t index, void* value) override {
        return index == kStep ? WriteParam<int32_t>(value, m_shifter.GetParam()) : E_INVALIDARG;
    }

    BlockResult Process(ByteSpan in, WritableByteSpan out) override {
        const std::size_t frameBytes = m_format.nBlockAlign;
        if (in.size() < frameBytes) return End(out.first(out.size() - out.size() % frameBytes));
        // What an unfinished drain left comes first.
        const std::size_t waitingBytes = m_finished.size();
        if (out.size() < waitingBytes + m_shifter.NextOutputSize(in.size()))
            return BlockResult::Failure(E_INVALIDARG);
        const std::size_t written = m_shifter.Process(in, out.subspan(waitingBytes));
        GiveFinished(out.first(waitingBytes));
        return BlockResult::Produced(waitingBytes + written);
    }

    HRESULT Reset() override {
        m_shifter.Reset();
        m_finished = {};
        m_endedShort = false;
        return S_OK;
    }

private:
    /// Gives what the end of the stream has left, after the call that found it short E_FAIL, so
    /// that a host learns that the stream is shorter than its input.
    BlockResult End(WritableByteSpan out) {
        if (m_finished.empty()) {
            if (std::exchange(m_endedShort, false)) return BlockResult::Failure(E_FAIL);
            const CPitchShifter::Ending ending = m_shifter.Finish();
            m_finished = ending.audio;
            m_endedShort = !ending.whole;
        }
        return BlockResult::Produced(GiveFinished(out));
    }

    std::size_t GiveFinished(WritableByteSpan out) {
        const std::size_t bytes = std::min(out.size(), m_finished.size());
        std::ranges::copy(m_finished.first(bytes), out.begin());
        m_finished = m_finished.subspan(bytes);
        return bytes;
    }

    AudioFormat m_format{};
    CPitchShifter m_shifter;
    ByteSpan m_finished;  ///< The end of the stream not given yet, held by the shifter.
    bool m_endedShort = false;
};

}  // namespace

std::unique_ptr<EffectEngine> CreatePitchShiftEngine(DSP_ID, CComLoader&) {
    return std::make_unique<PitchShiftAdapter>();
}

}  // namespace sonavex
