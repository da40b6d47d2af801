#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "effects/neural/tensorflow/tf_api.h"

// Owners of TensorFlow's handles. Empty ones can exist without the library.

namespace sonavex::tf {

template <auto kDelete>
struct DeleteThrough {
    template <typename Handle>
    void operator()(Handle* handle) const {
        (Api().*kDelete)(handle);
    }
};

using CTfGraph = std::unique_ptr<TF_Graph, DeleteThrough<&TfApi::DeleteGraph>>;
using CTfImportOptions =
    std::unique_ptr<TF_ImportGraphDefOptions, DeleteThrough<&TfApi::DeleteImportGraphDefOptions>>;
using CTfSessionOptions =
    std::unique_ptr<TF_SessionOptions, DeleteThrough<&TfApi::DeleteSessionOptions>>;

class CTfStatus {
public:
    CTfStatus() : m_status(Api().NewStatus()) {}

    /// Null when the library could not make one.
    TF_Status* Get() const { return m_status.get(); }
    bool IsOk() const { return m_status && Api().GetCode(Get()) == TF_OK; }

private:
    std::unique_ptr<TF_Status, DeleteThrough<&TfApi::DeleteStatus>> m_status;
};

constexpr std::size_t TfElementCount(std::span<const int64_t> dims) {
    std::size_t count = 1;
    for (const int64_t dim : dims) count *= static_cast<std::size_t>(dim);
    return count;
}

/// A tensor of floats.
class CTfTensor {
public:
    /// Only borrows `values`, which must outlive the tensor and hold the elements of `dims`.
    bool Create(std::span<const int64_t> dims, std::span<float> values);
    /// Takes over a tensor that TensorFlow handed out.
    void Attach(TF_Tensor* tensor) { m_tensor.reset(tensor); }

    TF_Tensor* Get() const { return m_tensor.get(); }
    /// Empty without a tensor.
    std::span<const float> Data() const;

private:
    std::unique_ptr<TF_Tensor, DeleteThrough<&TfApi::DeleteTensor>> m_tensor;
};

/// Runs a graph, which must outlive it, from one thread at a time.
class CTfSession {
public:
    /// The most inputs, and the most outputs, of a run.
    static constexpr std::size_t kMaxTensors = 17;

    bool Create(TF_Graph* graph);
    /// Takes one tensor per input and fills one per output.
    bool Run(std::span<const TF_Output> inputs, std::span<const CTfTensor> inputValues,
             std::span<const TF_Output> outputs, std::span<CTfTensor> outputValues);

private:
    struct Close {
        void operator()(TF_Session* session) const;
    };

    std::unique_ptr<TF_Session, Close> m_session;
};

}  // namespace sonavex::tf
