#include "driver/recipes/beats_classic.h"

#include <string>
#include <vector>

#include "sonavex/params/beat_detection.h"

namespace sonavex::host::recipes {
namespace {

using namespace params::beat_detection;

/// The size first, then the blob and the period.
std::vector<uint8_t> ReadAnalysis(Job& job, int64_t& periodMs) {
    auto analysis = job.effect.Get<BeatAnalysis>(kAnalysis);
    std::vector<uint8_t> blob(analysis.blobBytes);
    analysis.blob = blob.data();
    job.effect.GetRecord(kAnalysis, &analysis);
    periodMs = analysis.periodMs;
    return blob;
}

void LoadAnalysis(Job& job, std::vector<uint8_t> blob) {
    const BeatAnalysis analysis{0, static_cast<uint32_t>(blob.size()), 0, blob.data()};
    job.effect.SetRecord(kAnalysis, &analysis);
}

}  // namespace

void FindClassicBeats(Job& job) {
    if (job.request.record.empty()) {
        job.Analyse(job.input);
        job.effect.Reset();
    } else {
        LoadAnalysis(job, job.request.record);
    }
    int64_t periodMs = 0;
    job.record = ReadAnalysis(job, periodMs);

    std::vector<int64_t> times(job.effect.Get<uint32_t>(kBeatCount));
    BeatList list{0, 0, times.data()};
    job.effect.GetRecord(kBeatTimes, &list);
    // The level holds every beat; the list keeps those that stand out, and the period of interest
    // apart, which may be far fewer.
    const auto apartMs = job.effect.Get<int64_t>(kBeatPeriod);
    job.report << "Beat period: " << periodMs << " ms\n";
    job.report << "Beats: " << list.count << " of the " << times.size()
               << " found; only those that stand out from the beats around them are listed"
               << (apartMs > 0 ? ", at least " + std::to_string(apartMs) + " ms apart" : "")
               << '\n';
    for (uint32_t i = 0; i < list.count; ++i) job.report << times[i] << " ms\n";
}

}  // namespace sonavex::host::recipes
