// Stands in for TensorFlow's C library. A graph is the text "BEHAVIOUR NUMBER OPERATION...":
//
//   scale      The first output is the first input times the number. A second output of a graph
//              with one input is the remainder. Further inputs are states, which count the runs
//              and scale by the number once more for each earlier run.
//   constant   Every output is the number.
//   short      As constant, but the last output has one element too few.
//   fail       Every run fails.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <memory>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int kInvalidArgument = 3;

struct Options {};

struct Buffer {
    const char* data;
    std::size_t length;
};

struct Graph {
    std::string behaviour;
    float number = 0.0f;
    std::set<std::string> operations;
};

struct Session {
    const Graph* graph;
};

struct Tensor {
    std::vector<int64_t> dims;
    std::span<float> values;
    std::vector<float> storage = {};
};

Tensor* Answer(const Graph& graph, std::span<Tensor* const> inputs, std::size_t index,
               bool isLast) {
    const Tensor& input = *inputs[std::min(index, inputs.size() - 1)];
    auto output = std::make_unique<Tensor>();
    output->dims = input.dims;
    output->storage.assign(input.values.begin(), input.values.end());

    const float earlierRuns = inputs.size() > 1 ? inputs.back()->values.back() : 0.0f;
    const float gain =
        index == 0 ? std::pow(graph.number, earlierRuns + 1.0f) : 1.0f - graph.number;
    const bool isState = index > 0 && inputs.size() > 1;
    for (float& value : output->storage)
        value = graph.behaviour != "scale" ? graph.number : isState ? value + 1.0f : value * gain;
    if (graph.behaviour == "short" && isLast) {
        output->storage.pop_back();
        output->dims = {static_cast<int64_t>(output->storage.size())};
    }
    output->values = output->storage;
    return output.release();
}

}  // namespace

// The handles are opaque to the caller, and a C interface owns by hand.
#pragma GCC visibility push(default)
extern "C" {

int* TF_NewStatus() {
    return new int(0);
}
void TF_DeleteStatus(int* status) {
    delete status;
}
int TF_GetCode(const int* status) {
    return *status;
}

void* TF_NewGraph() {
    return new Graph;
}
void TF_DeleteGraph(void* graph) {
    delete static_cast<Graph*>(graph);
}
void* TF_NewImportGraphDefOptions() {
    return new Options;
}
void TF_DeleteImportGraphDefOptions(void* options) {
    delete static_cast<Options*>(options);
}

void TF_GraphImportGraphDef(void* handle, const void* file, const void*, int* status) {
    Graph& graph = *static_cast<Graph*>(handle);
    const Buffer& buffer = *static_cast<const Buffer*>(file);
    std::istringstream text(std::string(buffer.data, buffer.length));
    *status = text >> graph.behaviour >> graph.number ? 0 : kInvalidArgument;
    graph.operations.insert(std::istream_iterator<std::string>(text), {});
}

const void* TF_GraphOperationByName(void* graph, const char* name) {
    const std::set<std::string>& operations = static_cast<Graph*>(graph)->operations;
    const auto found = operations.find(name);
    return found == operations.end() ? nullptr : &*found;
}

void* TF_NewSessionOptions() {
    return new Options;
}
void TF_DeleteSessionOptions(void* options) {
    delete static_cast<Options*>(options);
}
void TF_SetConfig(void*, const char* proto, std::size_t bytes, int* status) {
    *status = std::string_view(proto, bytes) == "\x32\x02\x20\x01" ? 0 : kInvalidArgument;
}

void* TF_NewSession(void* graph, const void*, int*) {
    return new Session{static_cast<Graph*>(graph)};
}
void TF_CloseSession(void*, int*) {}
void TF_DeleteSession(void* session, int*) {
    delete static_cast<Session*>(session);
}

void TF_SessionRun(void* session, const void*, const void*, void* inputValues, int inputCount,
                   const void*, void** outputValues, int outputCount, const void*, int, void*,
                   int* status) {
    const Graph& graph = *static_cast<Session*>(session)->graph;
    *status = graph.behaviour == "fail" ? kInvalidArgument : 0;
    const std::span<Tensor* const> inputs(static_cast<Tensor**>(inputValues), inputCount);
    for (int i = 0; i < outputCount && *status == 0; ++i)
        outputValues[i] = Answer(graph, inputs, i, i == outputCount - 1);
}

void* TF_NewTensor(int, const int64_t* dims, int dimCount, float* data, std::size_t bytes, void*,
                   void*) {
    return new Tensor{{dims, dims + dimCount}, {data, bytes / sizeof(float)}};
}
void TF_DeleteTensor(void* tensor) {
    delete static_cast<Tensor*>(tensor);
}
void* TF_TensorData(void* tensor) {
    return static_cast<Tensor*>(tensor)->values.data();
}
int TF_NumDims(void* tensor) {
    return static_cast<int>(static_cast<Tensor*>(tensor)->dims.size());
}
int64_t TF_Dim(void* tensor, int index) {
    return static_cast<Tensor*>(tensor)->dims.at(index);
}

// Looked up but never called.
void TF_Message() {}
void TF_NewBuffer() {}
void TF_DeleteBuffer() {}
void TF_LoadSessionFromSavedModel() {}
void TF_AllocateTensor() {}
void TF_GraphGetTensorNumDims() {}
void TF_GraphGetTensorShape() {}
void TF_ImportGraphDefOptionsSetPrefix() {}
}
#pragma GCC visibility pop
