#include "effects/timepitch/pitch_shift/pitch_shift_adapter.h"

#include "effects/timepitch/pitch_shift/pitch_shifter.h"
#include "sonavex/params/pitch_shift.h"

namespace sonavex {
namespace {

using params::pitch_shift::kStep;

constexpr ParamSpec kParams[] = {
    {0, ValueType::kInt32, Display::kRange, Unit::kSemitones, 6, -6, 1, 0},
};

/// The output room of one block, the most that it holds of each channel.
constexpr double kHeldSeconds = 0.046;

class PitchShiftAdapter final : public EffectEngine {
public:
    PitchShiftAdapter() : EffectEngine(kParams, Samples::kNative) {}

    HRESULT CheckFormat(const AudioFormat& format) const override {
        return CPitchShifter::Accepts(format) && FitsInMemory(format, kHeldSeconds) ? S_OK
                                                                                    : E_INVALIDARG;
    }

    HRESULT SetInputType(const AudioFormat& format) override {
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
        if (out.size() < m_shifter.NextOutputSize(in.size()))
            return BlockResult::Failure(E_INVALIDARG);
        return BlockResult::Produced(m_shifter.Process(in, out));
    }

    HRESULT Reset() override {
        m_shifter.Reset();
        return S_OK;
    }

private:
    CPitchShifter m_shifter;
};

}  // namespace

std::unique_ptr<EffectEngine> CreatePitchShiftEngine(DSP_ID, CComLoader&) {
    return std::make_unique<PitchShiftAdapter>();
}

}  // namespace sonavex
