#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "effects/neural/common/model_library.h"
#include "effects/neural/tensorflow/tf_model.h"

namespace sonavex::dnsgnr {

/// A recurrent TensorFlow graph over blocks of spectra. Its sixteen states carry from run to run.
/// A run that fails changes neither the output nor the states.
class InferenceTf final : public Inference {
public:
    /// Null when the graph cannot be loaded or lacks one of its operations.
    static neural::ModelPtr<Inference> Create(ModuleHandle module, const tf::ModelFile& file,
                                              uint32_t bins);

    explicit InferenceTf(uint32_t bins) : m_bins(bins), m_block(std::size_t{2} * kFrames * bins) {}

    void Run(float* input, float* output) override;
    void Release() override { std::default_delete<InferenceTf>()(this); }
    void ResetState() override { m_states = {}; }
    void GetShape(uint32_t* valuesPerFrame, uint32_t* frames) override;

private:
    static constexpr std::size_t kStates = 16;
    static constexpr std::size_t kStateLength = 128;

    uint32_t m_bins;
    tf::CTfModel m_model;
    std::vector<float> m_block;
    std::array<std::array<float, kStateLength>, kStates> m_states{};
};

}  // namespace sonavex::dnsgnr
