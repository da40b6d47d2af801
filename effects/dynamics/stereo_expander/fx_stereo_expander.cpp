/*
 * Changes the stereo image in two steps: the width by scaling the difference of left and right,
 * then the pan by rotating the pair. Both amounts come from SelectedImage, which picks a row of a
 * fixed table or the host's own m_custom, so GetParam reports what ProcessBlock applies. Setting a
 * width or a pan switches to m_custom.
 */
#include "effects/dynamics/stereo_expander/fx_stereo_expander.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "sonavex/params/stereo_expander.h"

namespace sonavex {
namespace {

using namespace params::stereo_expander;

constexpr int32_t kUnchangedWidth = 100;
constexpr int32_t kMaxWidth = 300;
constexpr int32_t kMaxPan = 100;
/// Its blocks of 20 ms.
constexpr double kHeldSeconds = 0.02;

constexpr ParamSpec kParams[] = {
    {137, ValueType::kUint32, Display::kRange, Unit::kPercent, kMaxWidth, 0, 1, kUnchangedWidth},
    {138, ValueType::kInt32, Display::kRange, Unit::kNone, kMaxPan, -kMaxPan, 1, 0},
    {139, ValueType::kInt32, Display::kList, std::nullopt, kCustomPreset, 0, 1, 0},
};

// The mid is kept and only the side is scaled: 0 makes both channels equal, 100 changes nothing.
// At 300, left 1 and right 0 have mid 0.5 and side 0.5 and become 2 and -1, past full scale.
void ApplyWidth(int32_t widthPercent, std::span<float> left, std::span<float> right) {
    const float sideGain = static_cast<float>(widthPercent) * 0.01f;
    for (std::size_t i = 0; i < left.size(); ++i) {
        const float mid = (left[i] + right[i]) * 0.5f;
        const float side = (left[i] - right[i]) * 0.5f;
        left[i] = mid + sideGain * side;
        right[i] = mid - sideGain * side;
    }
}

/// Rotates the image towards the channel `near`, by 45 degrees at the full amount. The smallest
/// amount already costs 3 dB.
void ApplyPan(int32_t amountPercent, std::span<float> near, std::span<float> far) {
    constexpr float kEighthTurn = 0.7853981f;  // pi / 4 to seven places
    const float amount = static_cast<float>(amountPercent) * 0.01f;
    const float rotated = std::sin(amount * kEighthTurn);
    // At amount 1 this is sin(pi), about 0, and rotated is about 0.707, so equal inputs of 1
    // become 1.414 near and 0 far.
    const float direct = std::sin((amount + 3.0f) * kEighthTurn);
    for (std::size_t i = 0; i < near.size(); ++i) {
        // Both are taken before near[i] is overwritten, as the far channel needs its old value.
        const float sum = near[i] + far[i];
        const float difference = near[i] - far[i];
        near[i] = direct * near[i] + rotated * sum;
        far[i] = direct * far[i] - rotated * difference;
    }
}

}  // namespace

FxStereoExpander::FxStereoExpander()
    : PlanarEffect(DSP_ID_STEREO_EXPANDER, {.params = kParams, .takesInterleaved = true}) {}

HRESULT FxStereoExpander::SetParam(uint32_t index, const void* value) {
    if (!value) return E_POINTER;
    const CAutoLock lock(m_lock);
    switch (index) {
        case kWidth:
            // The pan that now applies is the last one set by hand, not that of the preset just
            // left.
            m_custom.widthPercent = std::clamp(ReadParam<int32_t>(value), 0, kMaxWidth);
            m_preset = kCustomPreset;
            return S_OK;
        case kPan:
            m_custom.pan = std::clamp(ReadParam<int32_t>(value), -kMaxPan, kMaxPan);
            m_preset = kCustomPreset;
            return S_OK;
        // Read as unsigned, so -1 also ends at kCustomPreset; SelectedImage may index its table
        // only below that.
        case kPreset: m_preset = std::min(ReadParam<uint32_t>(value), kCustomPreset); return S_OK;
        default: return E_INVALIDARG;
    }
}

HRESULT FxStereoExpander::GetParam(uint32_t index, void* value) {
    if (!value) return E_POINTER;
    const CAutoLock lock(m_lock);
    switch (index) {
        case kWidth: return WriteParam<int32_t>(value, SelectedImage().widthPercent);
        case kPan: return WriteParam<int32_t>(value, SelectedImage().pan);
        case kPreset: return WriteParam<uint32_t>(value, m_preset);
        default: return E_INVALIDARG;
    }
}

FxStereoExpander::Image FxStereoExpander::SelectedImage() const {
    static constexpr Image kPresets[kCustomPreset] = {
        {100, 0}, {300, -100}, {300, 100}, {75, 0}, {50, 0}, {200, 0}, {300, 0},
    };
    return m_preset == kCustomPreset ? m_custom : kPresets[m_preset];
}

HRESULT FxStereoExpander::CheckFormat(const AudioFormat& format) const {
    return FitsInMemory(format, kHeldSeconds) ? S_OK : E_INVALIDARG;
}

PlanarEffect::BlockFrames FxStereoExpander::PreferredBlock() const {
    // A fiftieth of a second is the 20 ms of kHeldSeconds that CheckFormat tests, so the two
    // change together.
    const std::size_t frames = FramesInFractionOfSecond(50);
    return {frames, frames};
}

HRESULT FxStereoExpander::ProcessBlock(PlanarBlock& block) {
    if (block.frames == 0) return S_OK;
    for (std::size_t c = 0; c < block.channels; ++c)
        std::memmove(block.Out(c).data(), block.In(c).data(), block.In(c).size_bytes());
    if (block.channels < 2) return S_OK;

    const std::span<float> left = block.Out(0);
    const std::span<float> right = block.Out(1);
    const Image image = SelectedImage();
    if (image.widthPercent != kUnchangedWidth) ApplyWidth(image.widthPercent, left, right);
    // A pan of 0 has to skip the rotation, which would still scale both channels by about 0.707.
    if (image.pan < 0) ApplyPan(-image.pan, left, right);
    if (image.pan > 0) ApplyPan(image.pan, right, left);
    return S_OK;
}

}  // namespace sonavex
