#include "driver/recipes/beats_v2.h"

#include <cstdint>
#include <vector>

#include "sonavex/params/beat_detection_v2.h"

namespace sonavex::host::recipes {

void FindBeatsV2(Job& job) {
    using namespace params::beat_detection_v2;
    job.Analyse(job.input);
    // A null block ends the stream, which releases the hits still being weighed.
    Check(job.effect.Effect().ProcessData(nullptr, 0, nullptr, nullptr),
          "the effect cannot end its stream");
    const auto count = job.effect.Get<int32_t>(kBeatCount);
    job.report << "Beats: " << count << '\n';
    if (count == 0) return;

    std::vector<int64_t> timesMs(static_cast<std::size_t>(count));
    job.effect.GetRecord(kBeatTimes, timesMs.data());
    for (const int64_t timeMs : timesMs) job.report << timeMs << " ms\n";
}

}  // namespace sonavex::host::recipes
