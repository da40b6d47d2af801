#pragma once

#include <cstddef>
#include <optional>
#include <span>

#include "effects/neural/common/residual_restorer.h"

namespace sonavex::dnsgnr {

/// Decides how much of the model's denoising reaches the output. From strength 60 up it pulls down
/// bins that the model made louder; below that it gives back part of what the model removed.
class PostFilter {
public:
    /// Rewrites `denoised`. The bins from `treatedBins` up become those of the input, and a change
    /// of that number clears the history.
    void Apply(std::span<const float> input, std::span<float> denoised,
               const neural::RemovalSettings& settings, std::size_t treatedBins);
    void ResetHistory() { m_restorer.reset(); }

private:
    std::optional<neural::ResidualRestorer> m_restorer;
};

}  // namespace sonavex::dnsgnr
