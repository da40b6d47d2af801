/*
 * Wraps a TensorFlow session as a mask model that replaces its input buffer with the graph's
 * output, with a separate session for each model opened on a shared graph.
 */
#include "effects/neural/masking/mask_model.h"

#include <algorithm>
#include <array>
#include <utility>

namespace sonavex::neural {
namespace {

class TfMaskModel final : public MaskModel {
public:
    TfMaskModel(tf::CTfModel model, std::span<const int64_t> dims)
        : m_model(std::move(model)), m_dims(dims) {}

    bool Infer(std::span<float> buffer) override {
        std::array<tf::CTfTensor, 1> input;
        std::array<tf::CTfTensor, 1> output;
        if (!input[0].Create(m_dims, buffer) || !m_model.Run(input, output)) return false;
        const std::size_t count = tf::TfElementCount(m_dims);
        // Checked before copying, so a short output leaves the buffer as it was. Surplus elements
        // are ignored.
        if (output[0].Data().size() < count) return false;
        std::copy_n(output[0].Data().begin(), count, buffer.begin());
        return true;
    }

private:
    tf::CTfModel m_model;
    // Not owned: the dimensions in the description must outlive the model.
    std::span<const int64_t> m_dims;
};

}  // namespace

std::unique_ptr<MaskModel> OpenTfMaskModel(tf::SharedGraph graph, const TfMaskGraph& description) {
    tf::CTfModel model;
    if (!model.Open(std::move(graph), {description.input}, {description.output})) return nullptr;
    return std::make_unique<TfMaskModel>(std::move(model), description.dims);
}

}  // namespace sonavex::neural
