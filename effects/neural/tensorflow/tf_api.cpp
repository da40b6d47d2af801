/*
 * Finds TensorFlow's functions at run time and keeps them in one table for the whole module.
 * EnsureTensorFlow fills g_api under the mutex and keeps the library in g_library, which also
 * marks success. Api reads the table without the lock, which works because the table is not
 * written again after a success.
 */
#include "effects/neural/tensorflow/tf_api.h"

#include <mutex>
#include <utility>

#include "framework/library_loading.h"

namespace sonavex::tf {
namespace {

std::mutex g_loadMutex;
CModuleHolder g_library;
bool g_isIncomplete = false;
TfApi g_api{};

bool FindEntryPoints(const CModuleHolder& library, TfApi& api) {
    const auto find = [&]<typename Function>(Function& entry, const char* name) {
        entry = library.Find<Function>(name);
        return entry != nullptr;
    };
// Ties each table member to the export of the same name, so the two cannot drift apart. The chain
// stops at the first one that is missing.
#define FIND(name) find(api.name, "TF_" #name)
    return FIND(Message) && FIND(GetCode) && FIND(NewBuffer) && FIND(DeleteBuffer) &&
           FIND(NewStatus) && FIND(DeleteStatus) && FIND(NewGraph) && FIND(DeleteGraph) &&
           FIND(NewImportGraphDefOptions) && FIND(DeleteImportGraphDefOptions) &&
           FIND(GraphImportGraphDef) && FIND(NewSession) && FIND(LoadSessionFromSavedModel) &&
           FIND(CloseSession) && FIND(DeleteSession) && FIND(SessionRun) &&
           FIND(NewSessionOptions) && FIND(SetConfig) && FIND(DeleteSessionOptions) &&
           FIND(NewTensor) && FIND(AllocateTensor) && FIND(DeleteTensor) && FIND(TensorData) &&
           FIND(GraphOperationByName) && FIND(GraphGetTensorNumDims) && FIND(GraphGetTensorShape) &&
           FIND(ImportGraphDefOptionsSetPrefix) && FIND(Dim) && FIND(NumDims);
#undef FIND
}

}  // namespace

bool EnsureTensorFlow(ModuleHandle module) {
    const std::lock_guard lock(g_loadMutex);
    if (g_library) return true;
    if (g_isIncomplete) return false;

    CModuleHolder library = LoadLibraryHolder(GetModuleSiblingPath(module, L"tensorflow.dll"));
    if (!library) return false;
    // A failed search may leave g_api partly filled, so the library is kept only when the table is
    // complete.
    g_isIncomplete = !FindEntryPoints(library, g_api);
    if (!g_isIncomplete) g_library = std::move(library);
    return !g_isIncomplete;
}

const TfApi& Api() {
    return g_api;
}

}  // namespace sonavex::tf
