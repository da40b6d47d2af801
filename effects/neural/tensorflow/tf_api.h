#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/system/module.h"

/// The part of TensorFlow's C interface that the models use. Nothing is linked against it.
namespace sonavex::tf {

struct TF_Status;
struct TF_Graph;
struct TF_ImportGraphDefOptions;
struct TF_SessionOptions;
struct TF_Session;
struct TF_Tensor;
struct TF_Operation;

struct TF_Buffer {
    const void* data;
    std::size_t length;
    void (*deallocator)(void* data, std::size_t length);
};

struct TF_Output {
    TF_Operation* operation = nullptr;
    int index = 0;
};

inline constexpr int TF_OK = 0;
inline constexpr int TF_FLOAT = 1;

/// The entry points; each is exported with "TF_" before its name.
struct TfApi {
    using Deallocator = void (*)(void* data, std::size_t length, void* argument);

    const char* (*Message)(const TF_Status*);
    int (*GetCode)(const TF_Status*);
    TF_Buffer* (*NewBuffer)();
    void (*DeleteBuffer)(TF_Buffer*);
    TF_Status* (*NewStatus)();
    void (*DeleteStatus)(TF_Status*);
    TF_Graph* (*NewGraph)();
    void (*DeleteGraph)(TF_Graph*);
    TF_ImportGraphDefOptions* (*NewImportGraphDefOptions)();
    void (*DeleteImportGraphDefOptions)(TF_ImportGraphDefOptions*);
    void (*GraphImportGraphDef)(TF_Graph*, const TF_Buffer*, const TF_ImportGraphDefOptions*,
                                TF_Status*);
    TF_Session* (*NewSession)(TF_Graph*, const TF_SessionOptions*, TF_Status*);
    TF_Session* (*LoadSessionFromSavedModel)(const TF_SessionOptions*, const TF_Buffer* runOptions,
                                             const char* folder, const char* const* tags,
                                             int tagCount, TF_Graph*, TF_Buffer* metaGraph,
                                             TF_Status*);
    void (*CloseSession)(TF_Session*, TF_Status*);
    void (*DeleteSession)(TF_Session*, TF_Status*);
    void (*SessionRun)(TF_Session*, const TF_Buffer* runOptions, const TF_Output* inputs,
                       TF_Tensor* const* inputValues, int inputCount, const TF_Output* outputs,
                       TF_Tensor** outputValues, int outputCount,
                       const TF_Operation* const* targets, int targetCount, TF_Buffer* runMetadata,
                       TF_Status*);
    TF_SessionOptions* (*NewSessionOptions)();
    void (*SetConfig)(TF_SessionOptions*, const void* proto, std::size_t protoBytes, TF_Status*);
    void (*DeleteSessionOptions)(TF_SessionOptions*);
    TF_Tensor* (*NewTensor)(int type, const int64_t* dims, int dimCount, void* data,
                            std::size_t bytes, Deallocator, void* argument);
    TF_Tensor* (*AllocateTensor)(int type, const int64_t* dims, int dimCount, std::size_t bytes);
    void (*DeleteTensor)(TF_Tensor*);
    void* (*TensorData)(const TF_Tensor*);
    TF_Operation* (*GraphOperationByName)(TF_Graph*, const char* name);
    int (*GraphGetTensorNumDims)(TF_Graph*, TF_Output, TF_Status*);
    void (*GraphGetTensorShape)(TF_Graph*, TF_Output, int64_t* dims, int dimCount, TF_Status*);
    void (*ImportGraphDefOptionsSetPrefix)(TF_ImportGraphDefOptions*, const char* prefix);
    int64_t (*Dim)(const TF_Tensor*, int index);
    int (*NumDims)(const TF_Tensor*);
};

/// Loads tensorflow.dll from beside `module`, once; it stays until our own module is unloaded. A
/// missing file is looked for again by the next call, but one that lacks an entry point is not.
bool EnsureTensorFlow(ModuleHandle module);

/// Only after EnsureTensorFlow has succeeded.
const TfApi& Api();

}  // namespace sonavex::tf
