#pragma once

#include <cstddef>
#include <memory>

#include "sonavex/companions/inference.h"

namespace sonavex::models {

/// Subtracts late reverberation, predicted as the smoothed power of 48 ms ago after the decay of a
/// typical room. A channel's history lives in the second region of its buffer, not here.
class LateReverbModel final : public DeReverbModel {
public:
    void Run(float* data, std::size_t count) override;
    void Release() override { std::default_delete<LateReverbModel>()(this); }
};

}  // namespace sonavex::models
