#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "framework/effect_engine.h"
#include "framework/hosted/volume_leveler/step_level_meter.h"
#include "platform/com/com_ptr.h"
#include "sonavex/companions/leveling_object.h"
#include "sonavex/params/volume_leveler.h"

namespace sonavex {

/// Moves each 80 ms step of a recording towards the recording's average level, or away from it.
/// The first pass measures and is closed by Reset; the second applies, less than a step late.
class CVolumeLeveler final : public EffectEngine {
public:
    /// Without an object, everything answers E_FAIL.
    explicit CVolumeLeveler(ComPtr<ILevelingObject> leveling);
    ~CVolumeLeveler() override;

    HRESULT CheckFormat(const AudioFormat& format) const override;
    HRESULT SetInputType(const AudioFormat& format) override;
    HRESULT GetBufferInfo(BufferInfo& info) override;
    bool QueryParamFlag(uint32_t index) const override { return index < Params().size(); }
    HRESULT SetParam(uint32_t index, const void* value) override;
    HRESULT GetParam(uint32_t index, void* value) override;
    BlockResult Process(ByteSpan in, WritableByteSpan out) override;
    /// Closes the analysis in the first pass, and discards it in the second.
    HRESULT Reset() override;

private:
    std::size_t HopBytes() const { return std::size_t{m_hopFrames} * m_format.nBlockAlign; }
    void Analyse(ByteSpan in);
    void CloseAnalysis();
    void DiscardAnalysis();
    std::size_t Apply(ByteSpan in, WritableByteSpan out);
    void ApplyStep(float levelDb, WritableByteSpan step);
    void Rewind();

    ComPtr<ILevelingObject> m_leveling;
    IGainStage* m_gainStage;
    AudioFormat m_format{};
    uint32_t m_channelMask = 0;
    uint32_t m_hopFrames = 0;
    float m_amount = 0.0f;
    uint32_t m_mode = params::volume_leveler::kAnalyse;

    StepLevelMeter m_meter;
    bool m_analysisIsOpen = false;
    std::vector<float> m_levels;
    float m_averageDb = 0.0f;
    uint64_t m_analysedBytes = 0;

    BasicSampleQueue<uint8_t> m_pending;
    std::size_t m_stepIndex = 0;
    uint64_t m_appliedBytes = 0;
};

}  // namespace sonavex
