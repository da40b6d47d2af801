#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "effects/timepitch/pitch_bend/bend_curve.h"
#include "effects/timepitch/pitch_bend/sliding_resampler.h"
#include "framework/channel_workers.h"
#include "framework/output_queue.h"
#include "sonavex/params/pitch_bend.h"

namespace sonavex {

/// Bends the pitch of a selection along a curve as a tape would, so the duration changes with it.
/// A pass: set the selection and the curve, read the feed range, send those frames. The block after
/// them begins the next pass, as Reset does.
class PitchBender final : public PlanarEffect {
public:
    PitchBender();

    HRESULT SetInputType(const AudioFormat* format) override;
    HRESULT SetParam(uint32_t index, const void* value) override;
    HRESULT GetParam(uint32_t index, void* value) override;
    HRESULT Reset() override;

private:
    /// The frames that the host sends, and the silence that makes up the filter's margin where the
    /// clip ends too early.
    struct Feed {
        params::FeedRange range;
        std::size_t leadInFrames;
        std::size_t tailFrames;
    };

    HRESULT CheckFormat(const AudioFormat& format) const override;
    HRESULT Configure() override;
    BlockFrames PreferredBlock() const override;
    Output OutputKind() const override { return Output::kVariable; }
    HRESULT ProcessBlock(PlanarBlock& block) override;

    HRESULT SetSelection(const params::Selection& selection);
    HRESULT SetPoints(const params::CurvePoints& points);
    HRESULT SetPreset(uint32_t preset);
    HRESULT SetRange(float semitones);

    /// False without a selection, and when the engines cannot be built.
    bool EnsureEngines();
    void StartNextPass();
    void Rebuild();
    Feed PlanFeed() const;

    uint32_t m_preset = params::pitch_bend::kFlat;
    BendCurve m_curve = BendCurve::FromPreset(m_preset);
    params::Selection m_selection{};
    bool m_dirty = true;

    Feed m_feed{};
    uint64_t m_framesReceived = 0;

    SincFilter m_filter;
    std::optional<BSplineRatioProvider> m_ratios;
    std::vector<SlidingResampler> m_resamplers;
    OutputQueue m_output;
    ChannelWorkers m_workers;
};

}  // namespace sonavex
