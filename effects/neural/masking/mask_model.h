#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "effects/neural/tensorflow/tf_model.h"

namespace sonavex::neural {

/// One channel's way to a model that works on a buffer in place.
class MaskModel {
public:
    virtual ~MaskModel() = default;
    /// False when the run failed, and the buffer holds no mask.
    virtual bool Infer(std::span<float> buffer) = 0;
};

/// A graph with one input and one output of as many elements.
struct TfMaskGraph {
    tf::ModelFile file;
    const char* input;
    const char* output;
    std::span<const int64_t> dims;
};

/// A session of its own on the shared graph. Null when it cannot be made or an operation is
/// missing.
std::unique_ptr<MaskModel> OpenTfMaskModel(tf::SharedGraph graph, const TfMaskGraph& description);

}  // namespace sonavex::neural
