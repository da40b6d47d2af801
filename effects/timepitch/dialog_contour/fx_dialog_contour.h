#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "effects/timepitch/dialog_contour/contour.h"
#include "effects/timepitch/dialog_contour/dialog_contour.h"
#include "effects/timepitch/dialog_contour/selection_cursor.h"
#include "framework/channel_workers.h"
#include "framework/output_queue.h"
#include "framework/planar_effect.h"

namespace sonavex {

/// Reshapes the intonation of a selection of speech along a contour. The block that completes the
/// selection also flushes the engines, and so does every block outside a selection.
class FxDialogContour final : public PlanarEffect {
public:
    FxDialogContour();

    HRESULT SetParam(uint32_t index, const void* value) override;
    HRESULT GetParam(uint32_t index, void* value) override;
    HRESULT Reset() override;

private:
    HRESULT CheckFormat(const AudioFormat& format) const override;
    HRESULT Configure() override;
    BlockFrames PreferredBlock() const override;
    Output OutputKind() const override { return Output::kVariable; }
    HRESULT ProcessBlock(PlanarBlock& block) override;

    HRESULT SetSelection(const params::Selection& selection);
    HRESULT SetPoints(const params::CurvePoints& record);
    HRESULT SetPreset(int32_t preset);
    HRESULT SetAmount(uint32_t index, float amount);
    void UpdateContourPitch();
    void ApplyPitch();

    /// Calls `work(engine, output, channel)` for all channels and returns the frames it added.
    template <typename Work>
    std::size_t RunEngines(Work work);
    void ProcessChunk(const PlanarBlock& block, std::size_t first, std::size_t frames);
    void DrainOutput();
    void FollowContour(std::size_t producedFrames);

    uint32_t m_preset;
    voice::Contour m_contour;
    float m_formantFollow;
    float m_pitchOffset = 0.0f;
    float m_contourPitch = 0.0f;

    voice::SelectionCursor m_cursor;
    uint64_t m_remainingFrames = 0;   ///< Of the selection, still to come in.
    std::size_t m_pendingFrames = 0;  ///< Inside the engines.

    std::vector<voice::DialogContour> m_engines;
    ChannelWorkers m_workers;
    OutputQueue m_output;
};

}  // namespace sonavex
