#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "effects/restoration/dehum/hum_detector.h"
#include "effects/restoration/dehum/notch_filter.h"
#include "framework/planar_effect.h"
#include "sonavex/params/de_hum.h"

namespace sonavex {

struct HumSettings {
    uint32_t frequencyHz;
    int16_t harmonics;
    int16_t width;
    int16_t levelDb;
    float slope;

    friend bool operator==(const HumSettings&, const HumSettings&) = default;
};

/// Removes mains hum with a notch at each harmonic, without latency, or finds its frequency.
class FxDeHum final : public PlanarEffect {
public:
    FxDeHum();

    HRESULT GetParamInfo(uint32_t index, ParamInfo* info) override;
    HRESULT SetParam(uint32_t index, const void* value) override;
    HRESULT GetParam(uint32_t index, void* value) override;
    /// In detect mode, ends the pass and stores its result as the frequency.
    HRESULT Reset() override;

private:
    HRESULT CheckFormat(const AudioFormat& format) const override;
    HRESULT Configure() override;
    BlockFrames PreferredBlock() const override;
    Output OutputKind() const override;
    HRESULT ProcessBlock(PlanarBlock& block) override;

    uint32_t HighestFrequencyHz() const;
    HRESULT StoreParam(uint32_t index, const void* value);
    void BuildFilters();
    void Detect(const PlanarBlock& block);

    uint32_t m_mode = params::de_hum::kRemove;
    HumSettings m_settings;
    std::vector<std::unique_ptr<dehum::DeHumFilter>> m_filters;  // built by the next block if empty
    std::unique_ptr<dehum::CHumDetector> m_detector;
    std::vector<float> m_scratch;
};

}  // namespace sonavex
