#pragma once

#include <cstdint>

#include "framework/planar_effect.h"

namespace sonavex {

/// Widens, narrows and rotates the image of the first two channels; any others pass through. It
/// keeps no signal state and does not clip.
class FxStereoExpander final : public PlanarEffect {
public:
    FxStereoExpander();

    HRESULT SetParam(uint32_t index, const void* value) override;
    HRESULT GetParam(uint32_t index, void* value) override;
    HRESULT Reset() override { return S_OK; }

private:
    struct Image {
        int32_t widthPercent;
        int32_t pan;
    };

    HRESULT CheckFormat(const AudioFormat& format) const override;
    BlockFrames PreferredBlock() const override;
    HRESULT ProcessBlock(PlanarBlock& block) override;
    Image SelectedImage() const;

    uint32_t m_preset = 0;
    Image m_custom{100, 0};
};

}  // namespace sonavex
