#pragma once

#include <memory>

#include "siblings/inference/gust_estimator.h"
#include "sonavex/companions/inference.h"

namespace sonavex::models {

/// The method of WindModel for the older de-wind effect. It keeps no state but its constants, so
/// that all channels may run it at once.
class CompressedWindModel final : public OpenVinoModel {
public:
    explicit CompressedWindModel(const WindConstants& constants) : m_tuning(constants) {}

    void Destroy() override { std::default_delete<CompressedWindModel>()(this); }
    bool Initialize() override { return true; }
    void Run(float* data) override;

private:
    const WindConstants m_tuning;
};

}  // namespace sonavex::models
