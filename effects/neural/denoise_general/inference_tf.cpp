/*
 * Runs one block of spectra through a TensorFlow graph and carries the recurrent states over to
 * the next. Tensor 0 is the spectrum and tensors 1 to 16 are the states, in the same order for
 * input and output. Blocks must therefore arrive in stream order, with ResetState between
 * unrelated signals.
 */
#include "effects/neural/denoise_general/inference_tf.h"

#include <algorithm>
#include <string>

namespace sonavex::dnsgnr {
namespace {

// Position i belongs to m_states[i], so the number of names must equal kStates. Both lists come
// from this one, which ties in_r2r_hidden0 to out_r2r_hidden0 whatever the order here.
constexpr const char* kStateNames[] = {
    "r2r_hidden0", "r2r_hidden1", "r2i_hidden0", "r2i_hidden1", "i2r_hidden0", "i2r_hidden1",
    "i2i_hidden0", "i2i_hidden1", "r2r_hidden2", "r2r_hidden3", "r2i_hidden2", "r2i_hidden3",
    "i2r_hidden2", "i2r_hidden3", "i2i_hidden2", "i2i_hidden3",
};

std::vector<std::string> OperationNames(const char* spectrum, const std::string& statePrefix) {
    std::vector<std::string> names{spectrum};
    for (const char* state : kStateNames) names.push_back(statePrefix + state);
    return names;
}

}  // namespace

neural::ModelPtr<Inference> InferenceTf::Create(ModuleHandle module, const tf::ModelFile& file,
                                                uint32_t bins) {
    auto inference = std::make_unique<InferenceTf>(bins);
    if (!inference->m_model.Open(tf::LoadFrozenGraph(module, file),
                                 OperationNames("input_spec", "in_"),
                                 OperationNames("output_spec", "out_")))
        return nullptr;
    return neural::ModelPtr<Inference>(inference.release());
}

// The dimensions match planar input: the real parts of all frames, then the imaginary parts. The
// two pointers may be equal, and after a failed run such a buffer still holds the unprocessed
// spectrum.
void InferenceTf::Run(float* input, float* output) {
    const int64_t blockDims[] = {1, 2, kFrames, m_bins};
    const int64_t stateDims[] = {1, 1, kStateLength};
    std::copy_n(input, m_block.size(), m_block.begin());

    std::array<tf::CTfTensor, 1 + kStates> inputs;
    if (!inputs[0].Create(blockDims, m_block)) return;
    for (std::size_t i = 0; i < kStates; ++i) {
        if (!inputs[1 + i].Create(stateDims, m_states[i])) return;
    }

    std::array<tf::CTfTensor, 1 + kStates> outputs;
    if (!m_model.Run(inputs, outputs)) return;
    // All sizes are checked before the first copy, so output and states change together or not at
    // all.
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        if (outputs[i].Data().size() < (i == 0 ? m_block.size() : kStateLength)) return;
    }

    std::copy_n(outputs[0].Data().begin(), m_block.size(), output);
    for (std::size_t i = 0; i < kStates; ++i)
        std::copy_n(outputs[1 + i].Data().begin(), kStateLength, m_states[i].begin());
}

void InferenceTf::GetShape(uint32_t* valuesPerFrame, uint32_t* frames) {
    *valuesPerFrame = 2 * m_bins;
    *frames = kFrames;
}

}  // namespace sonavex::dnsgnr
