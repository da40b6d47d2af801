/*
 * Builds one default-initialised set of constants on the first call and returns that same object
 * afterwards.
 */
#include "siblings/inference/model_constants.h"

namespace sonavex::models {

const ModelConstants& ConstantsOfNewModels() {
    static const ModelConstants kShipped{};
    return kShipped;
}

}  // namespace sonavex::models
