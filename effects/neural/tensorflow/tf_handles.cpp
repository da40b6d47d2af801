/*
 * Creates, runs and closes sessions and tensors through the function table, turning TensorFlow's
 * status codes into plain results. Calls that can fail get a fresh CTfStatus, which is itself
 * checked for null first. Ownership differs by direction: input tensors wrap the caller's floats,
 * while output tensors come from TensorFlow and are freed by their CTfTensor.
 */
#include "effects/neural/tensorflow/tf_handles.h"

#include <algorithm>
#include <array>

namespace sonavex::tf {
namespace {

/// A serialised ConfigProto that lets GPU memory grow on demand, in place of taking all of it.
constexpr uint8_t kSessionConfig[] = {0x32, 0x02, 0x20, 0x01};

CTfSessionOptions CreateSessionOptions() {
    CTfSessionOptions options(Api().NewSessionOptions());
    const CTfStatus status;
    if (!options || !status.Get()) return nullptr;
    Api().SetConfig(options.get(), kSessionConfig, sizeof(kSessionConfig), status.Get());
    if (!status.IsOk()) return nullptr;
    return options;
}

}  // namespace

bool CTfTensor::Create(std::span<const int64_t> dims, std::span<float> values) {
    // Trims the span to the size of the shape: {1, 8, 4} takes the first 32 floats, and the span
    // must hold at least that many.
    values = values.first(TfElementCount(dims));
    // TensorFlow calls this when it is done with the data. It does nothing, because the floats
    // belong to the caller.
    const TfApi::Deallocator keep = [](void*, std::size_t, void*) {};
    Attach(Api().NewTensor(TF_FLOAT, dims.data(), static_cast<int>(dims.size()), values.data(),
                           values.size_bytes(), keep, nullptr));
    return m_tensor != nullptr;
}

std::span<const float> CTfTensor::Data() const {
    const void* data = m_tensor ? Api().TensorData(Get()) : nullptr;
    if (!data) return {};
    // The product of the dimensions, so a tensor without dimensions holds one value. A negative
    // dimension counts as 0, as it would become a huge number when made unsigned.
    std::size_t count = 1;
    for (int i = 0; i < Api().NumDims(Get()); ++i)
        count *= static_cast<std::size_t>(std::max<int64_t>(Api().Dim(Get(), i), 0));
    return {static_cast<const float*>(data), count};
}

void CTfSession::Close::operator()(TF_Session* session) const {
    const CTfStatus status;
    if (!status.Get()) return;
    // The session must be closed before it is deleted.
    Api().CloseSession(session, status.Get());
    Api().DeleteSession(session, status.Get());
}

bool CTfSession::Create(TF_Graph* graph) {
    // An earlier session is closed first, so a failure below does not leave the old one in use.
    m_session.reset();
    const CTfSessionOptions options = CreateSessionOptions();
    const CTfStatus status;
    if (!options || !status.Get()) return false;
    m_session.reset(Api().NewSession(graph, options.get(), status.Get()));
    return m_session && status.IsOk();
}

bool CTfSession::Run(std::span<const TF_Output> inputs, std::span<const CTfTensor> inputValues,
                     std::span<const TF_Output> outputs, std::span<CTfTensor> outputValues) {
    const CTfStatus status;
    // The counts are checked before the fixed arrays are filled. The value spans must be at least
    // as long as the spans of their ends.
    if (!m_session || !status.Get() || std::max(inputs.size(), outputs.size()) > kMaxTensors)
        return false;

    std::array<TF_Tensor*, kMaxTensors> given{};
    std::array<TF_Tensor*, kMaxTensors> answered{};
    // Only lent for the run; the tensors stay with inputValues.
    for (std::size_t i = 0; i < inputs.size(); ++i) given[i] = inputValues[i].Get();
    Api().SessionRun(m_session.get(), nullptr, inputs.data(), given.data(),
                     static_cast<int>(inputs.size()), outputs.data(), answered.data(),
                     static_cast<int>(outputs.size()), nullptr, 0, nullptr, status.Get());
    // Done even after a failed run, so that a tensor that was handed out gets an owner. Entries
    // still null empty their CTfTensor, so no result of an earlier run remains.
    for (std::size_t i = 0; i < outputs.size(); ++i) outputValues[i].Attach(answered[i]);
    return status.IsOk();
}

}  // namespace sonavex::tf
