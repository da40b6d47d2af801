#include "driver/recipes/builtin.h"

#include <cmath>

#include "driver/param_text.h"
#include "driver/recipes/common.h"
#include "sonavex/params/format_conversion.h"

namespace sonavex::host::recipes {
namespace {

uint32_t CountOption(const Job& job, const std::string& name, uint32_t fallback, uint32_t most) {
    const double count = job.Number(name).value_or(fallback);
    if (count < 1 || count > most || count != std::trunc(count)) {
        throw Error(name + " must be a whole number from 1 to " + std::to_string(most));
    }
    return static_cast<uint32_t>(count);
}

}  // namespace

void ConvertFormat(Job& job) {
    const AudioFormat& input = job.input.Format();
    const uint32_t rate = CountOption(job, "rate", input.nSamplesPerSec, 768000);
    const uint32_t channels = CountOption(job, "channels", input.nChannels, 8);
    const bool isFloat =
        job.Setting("bits") ? job.Setting("bits") == "float" : IsFloatFormat(input);
    const AudioFormat output =
        isFloat ? FloatFormat(rate, channels)
                : PcmFormat(rate, channels, CountOption(job, "bits", input.wBitsPerSample, 32));
    Check(job.effect.Effect().SetParam(params::format_conversion::kOutputFormat, &output),
          "bits must be 8, 16, 24, 32 or float");
    job.effect.ExpectOutput(output);
    OnePass(job);
}

}  // namespace sonavex::host::recipes
