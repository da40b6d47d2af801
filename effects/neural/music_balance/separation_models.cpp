/*
 * Provides two interchangeable Inference objects for the separation engine: one runs a TensorFlow
 * graph, the other hands the mixture back. Run packs the magnitudes of two channels into one
 * interleaved block, and GetOutput unpacks the two estimates for a single channel. Results stay in
 * the object between these calls, so Run must come first, and the next Run replaces them.
 */
#include "effects/neural/music_balance/separation_models.h"

#include <algorithm>
#include <array>
#include <span>
#include <utility>
#include <vector>

#include "effects/neural/tensorflow/scrambling.h"
#include "effects/neural/tensorflow/tf_model.h"

namespace sonavex::mb {
namespace {

// Both models hold a block with its two channels interleaved.
constexpr int64_t kDims[] = {1, Inference::kFrames, Inference::kBins, 2};
constexpr std::size_t kValues = tf::TfElementCount(kDims);

// Channel 0 fills the even places and channel 1 the odd ones. Bin 2 of frame 1 in channel 1 lands
// at (kBins + 2) * 2 + 1. Both channels must be packed before the block is complete.
void Pack(const float* const* rows, std::size_t channel, std::span<float> block) {
    for (std::size_t f = 0; f < Inference::kFrames; ++f) {
        for (std::size_t k = 0; k < Inference::kBins; ++k)
            block[(f * Inference::kBins + k) * 2 + channel] = rows[f][k];
    }
}

/// Gives zeros for an empty block.
void Unpack(std::span<const float> block, std::size_t channel, float* const* rows) {
    for (std::size_t f = 0; f < Inference::kFrames; ++f) {
        for (std::size_t k = 0; k < Inference::kBins; ++k)
            rows[f][k] = block.empty() ? 0.0f : block[(f * Inference::kBins + k) * 2 + channel];
    }
}

// Keeps the output tensors of the last run, so that both channels can be read from one pass
// through the graph.
class InferenceTf final : public Inference {
public:
    explicit InferenceTf(tf::CTfModel model) : m_model(std::move(model)) {}

    void Run(const float* const* left, const float* const* right) override {
        Pack(left, 0, m_block);
        Pack(right, 1, m_block);
        std::array<tf::CTfTensor, 1> input;
        // Unpack reads kValues floats without checking, so a shorter tensor has to count as a
        // failure.
        const auto isWhole = [](const tf::CTfTensor& tensor) {
            return tensor.Data().size() >= kValues;
        };
        // The conditions stop at the first failure, so the graph does not run without an input
        // tensor. Emptying the estimates makes GetOutput give zeros instead of the results of an
        // earlier block.
        if (!input[0].Create(kDims, m_block) || !m_model.Run(input, m_estimates) ||
            !std::ranges::all_of(m_estimates, isWhole))
            m_estimates = {};
    }
    void GetOutput(int32_t channel, float* const* vocals, float* const* accompaniment) override {
        // Index 0 is vocals and 1 accompaniment, following the order of the output names in
        // CreateInferenceTf.
        Unpack(m_estimates[0].Data(), channel, vocals);
        Unpack(m_estimates[1].Data(), channel, accompaniment);
    }
    // The object deletes itself as its own final type, so it must have been allocated with new and
    // may not be touched afterwards.
    void Release() override { std::default_delete<InferenceTf>()(this); }

private:
    tf::CTfModel m_model;
    std::vector<float> m_block = std::vector<float>(kValues);
    std::array<tf::CTfTensor, 2> m_estimates;
};

// Equal estimates give both stems a mask of one half in the engine, so the stems come out alike.
class InferenceBypass final : public Inference {
public:
    void Run(const float* const* left, const float* const* right) override {
        Pack(left, 0, m_block);
        Pack(right, 1, m_block);
    }
    void GetOutput(int32_t channel, float* const* vocals, float* const* accompaniment) override {
        Unpack(m_block, channel, vocals);
        Unpack(m_block, channel, accompaniment);
    }
    void Release() override { std::default_delete<InferenceBypass>()(this); }

private:
    std::vector<float> m_block = std::vector<float>(kValues);
};

}  // namespace

// Gives null if the graph cannot be opened with these names. The order of the two outputs fixes
// which estimate GetOutput takes for which stem.
neural::ModelPtr<Inference> CreateInferenceTf(ModuleHandle module) {
    tf::CTfModel model;
    if (!model.Open(tf::LoadFrozenGraph(module, {L"pelmo.sitr", tf::DescrambleBuffer}),
                    {"input_spectrogram"},
                    {"vocals_spectrogram/mul", "accompaniment_spectrogram/mul"}))
        return nullptr;
    // make_unique allocates the object, and release passes its ownership on to the ModelPtr.
    return neural::ModelPtr<Inference>(std::make_unique<InferenceTf>(std::move(model)).release());
}

neural::ModelPtr<Inference> CreateInferenceBypass() {
    return neural::ModelPtr<Inference>(std::make_unique<InferenceBypass>().release());
}

}  // namespace sonavex::mb
