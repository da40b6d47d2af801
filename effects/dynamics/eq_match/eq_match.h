#pragma once

#include <cstdint>
#include <vector>

#include "effects/dynamics/eq_match/match_curve.h"
#include "effects/dynamics/eq_match/match_filter.h"
#include "effects/dynamics/eq_match/spectrum_averager.h"
#include "framework/planar_effect.h"
#include "sonavex/params/eq_match.h"

namespace sonavex {

/// Gives one recording the tonal balance of another. The host has it learn the spectrum of each,
/// hands both back and switches to matching. A null input ends a stream and brings out its last
/// 1024 frames. Spectra, mode and strength outlive a change of format.
class EQMatch final : public PlanarEffect {
public:
    EQMatch();

    HRESULT SetParam(uint32_t index, const void* value) override;
    HRESULT GetParam(uint32_t index, void* value) override;
    HRESULT ProcessData(const uint8_t* in, int32_t inBytes, uint8_t* out,
                        int32_t* outBytes) override;
    /// Publishes the learnt spectrum, or begins a new stream when matching.
    HRESULT Reset() override;
    HRESULT ProcessPlanar(uint8_t* const* inPlanes, uint32_t inBytes, uint8_t* const* outPlanes,
                          int32_t* outBytes) override;

private:
    using Mode = params::eq_match::Mode;

    HRESULT CheckFormat(const AudioFormat& format) const override;
    HRESULT Configure() override;
    BlockFrames PreferredBlock() const override { return {1024, 2048}; }
    Output OutputKind() const override { return IsMatching() ? Output::kVariable : Output::kNone; }
    HRESULT ProcessBlock(PlanarBlock& block) override;

    bool IsMatching() const { return m_mode == Mode::kMatch; }
    bool HasBothSpectra() const { return !m_reference.values.empty() && !m_target.values.empty(); }
    HRESULT SetSpectrum(const void* record, eqmatch::Spectrum& spectrum);
    HRESULT SetStrength(float strength);
    void UpdateFilters();
    void PublishLearntSpectrum();
    HRESULT Match(PlanarBlock& block);

    Mode m_mode = Mode::kLearn;
    float m_strength = 1.0f;
    eqmatch::Spectrum m_reference;
    eqmatch::Spectrum m_target;
    eqmatch::Spectrum m_learnt;
    std::vector<eqmatch::SpectrumAverager> m_averagers;
    std::vector<eqmatch::MatchFilter> m_filters;
};

}  // namespace sonavex
