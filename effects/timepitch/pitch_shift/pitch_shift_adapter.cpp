#include "effects/timepitch/pitch_shift/pitch_shift_adapter.h"

#include "dsp/sample_queue.h"
#include "effects/timepitch/pitch_shift/pitch_shifter.h"
#include "sonavex/params/pitch_shift.h"

namespace sonavex {
namespace {

using params::pitch_shift::kStep;

constexpr ParamSpec kParams[] = {
    {0, ValueType::kInt32, Display::kRange, Unit::kSemitones, 6, -6, 1, 0},
};

/// The output room of one block, the most that it holds of each channel, the stream's end that it
/// keeps to mirror and what that pushes out.
constexpr double kHeldSeconds = 0.25;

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
        m_finished.Clear();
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
        if (in.size() < frameBytes) {
            if (m_finished.Empty()) m_finished.Push(m_shifter.Finish());
            return BlockResult::Produced(
                m_finished.Pop(out.first(out.size() - out.size() % frameBytes)));
        }
        // What an unfinished drain left comes first.
        const std::size_t waitingBytes = m_finished.Size();
        if (out.size() < waitingBytes + m_shifter.NextOutputSize(in.size()))
            return BlockResult::Failure(E_INVALIDARG);
        const std::size_t written = m_shifter.Process(in, out.subspan(waitingBytes));
        m_finished.Pop(out.first(waitingBytes));
        return BlockResult::Produced(waitingBytes + written);
    }

    HRESULT Reset() override {
        m_shifter.Reset();
        m_finished.Clear();
        return S_OK;
    }

private:
    AudioFormat m_format{};
    CPitchShifter m_shifter;
    BasicSampleQueue<uint8_t> m_finished;
};

}  // namespace

std::unique_ptr<EffectEngine> CreatePitchShiftEngine(DSP_ID, CComLoader&) {
    return std::make_unique<PitchShiftAdapter>();
}

}  // namespace sonavex
