#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "effects/restoration/declip/clip_run_detector.h"
#include "effects/restoration/declip/declipper.h"
#include "framework/output_queue.h"
#include "framework/planar_effect.h"
#include "sonavex/params/de_clip.h"

namespace sonavex {

/// Rebuilds the peaks that clipping flattened. One pass finds the clip level, unless the host knows
/// it, and another restores.
class FxDeClip final : public PlanarEffect {
public:
    FxDeClip();

    bool QueryParamFlag(const uint32_t* /*index*/) override { return true; }
    HRESULT SetParam(uint32_t index, const void* value) override;
    HRESULT GetParam(uint32_t index, void* value) override;
    /// In analyse mode, ends the pass and stores its result as the threshold.
    HRESULT Reset() override;

private:
    HRESULT Configure() override;
    BlockFrames PreferredBlock() const override;
    Output OutputKind() const override;
    HRESULT ProcessBlock(PlanarBlock& block) override;

    HRESULT SetMode(uint32_t mode);
    HRESULT SetThresholdDb(float thresholdDb);
    HRESULT SetLevel(uint32_t level);
    void ConcludeAnalysis();

    uint32_t m_mode = params::de_clip::kAnalyse;
    uint32_t m_level = 1;
    float m_thresholdDb = 0.0f;
    bool m_flushOnBlock = false;
    std::array<declip::CClipRunDetector, kMaxChannels> m_detectors;
    std::vector<declip::CDeclipper> m_engines;
    OutputQueue m_output;
};

}  // namespace sonavex
