#pragma once

#include <memory>

#include "framework/library_loading.h"
#include "sonavex/companions/inference.h"

namespace sonavex::neural {

struct ReleaseModel {
    template <typename Model>
    void operator()(Model* model) const {
        model->Release();
    }
    void operator()(OpenVinoModel* model) const { model->Destroy(); }
};

/// Owns a model. It must go before the library that made it.
template <typename Model>
using ModelPtr = std::unique_ptr<Model, ReleaseModel>;

/// Null when the library is missing, lacks the factory, or the factory has no model.
template <typename Factory, typename... Arguments>
auto CallFactory(const CModuleHolder& library, const char* name, Arguments... arguments) {
    const Factory factory = library ? library.Find<Factory>(name) : nullptr;
    return factory ? factory(arguments...) : nullptr;
}

/// For a factory that is asked again and may answer the object that is held already.
template <typename Model>
void ReplaceModel(ModelPtr<Model>& held, Model* answered) {
    if (answered != held.get()) held.reset(answered);
}

}  // namespace sonavex::neural
