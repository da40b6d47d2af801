#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "effects/neural/tensorflow/tf_handles.h"

namespace sonavex::tf {

/// A frozen graph that lies beside a module.
struct ModelFile {
    const wchar_t* name;
    void (*descramble)(std::span<uint8_t> file);
};

/// Several models may run on one graph at the same time.
using SharedGraph = std::shared_ptr<TF_Graph>;

/// Null without TensorFlow, or when the file is missing, empty or not a graph.
SharedGraph LoadFrozenGraph(ModuleHandle module, const ModelFile& file);

/// A session on a graph, with its inputs and outputs bound by name.
class CTfModel {
public:
    /// False for a null graph, a session that cannot be made, or a name that the graph lacks.
    bool Open(SharedGraph graph, const std::vector<std::string>& inputs,
              const std::vector<std::string>& outputs);

    /// The tensors are in the order of the names.
    bool Run(std::span<const CTfTensor> inputValues, std::span<CTfTensor> outputValues) {
        return m_session.Run(m_inputs, inputValues, m_outputs, outputValues);
    }

private:
    bool Bind(const std::vector<std::string>& names, std::vector<TF_Output>& ends) const;

    SharedGraph m_graph;
    CTfSession m_session;
    std::vector<TF_Output> m_inputs;
    std::vector<TF_Output> m_outputs;
};

}  // namespace sonavex::tf
