/*
 * Turns the curve option into the points that an effect follows, and describes the whole input as
 * a selection.
 */
#include "driver/recipes/curve_option.h"

#include <vector>

#include "driver/param_text.h"

namespace sonavex::host::recipes {

void ApplyCurveOption(Job& job, uint32_t pointsIndex) {
    const auto text = job.Setting("curve");
    if (!text) return;
    std::vector<float> x;
    std::vector<float> y;
    // "0:0,0.5:0.8" gives x {0, 0.5} and y {0, 0.8}. The order and range of X are left to the
    // effect.
    for (const std::string_view point : Split(*text, ',')) {
        const std::vector<std::string_view> coordinates = Split(point, ':');
        if (coordinates.size() != 2) throw Error("curve takes points as X:Y,X:Y,...");
        x.push_back(static_cast<float>(ParseNumber("curve", coordinates[0])));
        y.push_back(static_cast<float>(ParseNumber("curve", coordinates[1])));
    }
    // Holds pointers into x and y, so both must live until SetParam returns.
    const params::CurvePoints points{static_cast<int32_t>(x.size()), x.data(), y.data()};
    Check(job.effect.Effect().SetParam(pointsIndex, &points),
          "curve needs points whose X ascends within 0..1");
}

params::Selection WholeInput(const Job& job) {
    return {.clipLength = job.input.Frames(), .length = job.input.Frames()};
}

}  // namespace sonavex::host::recipes
