/*
 * Loads a stored model file into a graph and opens a session on it. LoadFrozenGraph makes sure of
 * the library, reads the file, descrambles it in place and imports it, giving null if a step
 * fails. CTfModel::Open then looks up the input and output operations by name and creates the
 * session.
 */
#include "effects/neural/tensorflow/tf_model.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <utility>

#include "framework/library_loading.h"

namespace sonavex::tf {
namespace {

/// Empty unless all of it can be read.
std::vector<uint8_t> ReadWholeFile(const std::string& path) {
    std::error_code error;
    // The overload with an error code reports a missing file without throwing.
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error) return {};
    std::vector<uint8_t> bytes(size);
    std::ifstream file(path, std::ios::binary);
    if (!file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size)))
        return {};
    return bytes;
}

CTfGraph ImportGraph(std::span<const uint8_t> graphDef) {
    CTfGraph graph(Api().NewGraph());
    const CTfImportOptions options(Api().NewImportGraphDefOptions());
    const CTfStatus status;
    if (!graph || !options || !status.Get()) return nullptr;
    // Only borrows the bytes, hence no deallocator. They need to live just through the import,
    // which builds the graph from them.
    const TF_Buffer buffer{graphDef.data(), graphDef.size(), nullptr};
    Api().GraphImportGraphDef(graph.get(), &buffer, options.get(), status.Get());
    if (!status.IsOk()) return nullptr;
    return graph;
}

}  // namespace

SharedGraph LoadFrozenGraph(ModuleHandle module, const ModelFile& file) {
    if (!EnsureTensorFlow(module)) return nullptr;
    std::vector<uint8_t> bytes = ReadWholeFile(GetModuleSiblingPathUtf8(module, file.name));
    if (bytes.empty()) return nullptr;
    file.descramble(bytes);
    return ImportGraph(bytes);
}

bool CTfModel::Open(SharedGraph graph, const std::vector<std::string>& inputs,
                    const std::vector<std::string>& outputs) {
    // The old session goes before its graph is replaced, as a session must not outlive its graph.
    m_session = {};
    m_graph = std::move(graph);
    // The order matters: Bind looks names up in m_graph, so the graph is tested first, and no
    // session is made for a graph that lacks an operation.
    return m_graph && Bind(inputs, m_inputs) && Bind(outputs, m_outputs) &&
           m_session.Create(m_graph.get());
}

bool CTfModel::Bind(const std::vector<std::string>& names, std::vector<TF_Output>& ends) const {
    ends.clear();
    for (const std::string& name : names)
        ends.push_back({Api().GraphOperationByName(m_graph.get(), name.c_str()), 0});
    return std::ranges::count(ends, nullptr, &TF_Output::operation) == 0;
}

}  // namespace sonavex::tf
