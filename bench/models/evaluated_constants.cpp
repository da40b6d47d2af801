// The constants of the models in the evaluation's own build of the inference module: the
// overrides that sonavex-evaluate-models hands it, or the shipped values.

#include "bench/models/evaluated_constants.h"

#include <cstdlib>

#include "bench/models/model_overrides.h"
#include "siblings/inference/model_constants.h"

namespace sonavex::models {

const ModelConstants& ConstantsOfNewModels() {
    // Read when the first model is made; the tool sets them before it loads the module.
    static const ModelConstants kConstants = [] {
        const char* overrides = std::getenv(bench::kEvaluatedConstants);
        return bench::WithOverrides(overrides ? overrides : "").constants;
    }();
    return kConstants;
}

}  // namespace sonavex::models
