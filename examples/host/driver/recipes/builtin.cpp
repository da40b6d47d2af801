/*
 * Recipes for format conversion, generation, ramps, reversal and effects that need whole blocks.
 * They start with the format and the user's settings already in the effect, add what depends on
 * the input, such as a length or an output format, and then send audio to the job's output. What
 * they set must be in place before the first block goes through.
 */
#include "driver/recipes/builtin.h"

#include <cmath>

#include "driver/param_text.h"
#include "driver/recipes/common.h"
#include "sonavex/params/format_conversion.h"
#include "sonavex/params/generator.h"
#include "sonavex/params/ramp.h"

namespace sonavex::host::recipes {
namespace {

uint32_t CountOption(const Job& job, const std::string& name, uint32_t fallback, uint32_t most) {
    // The fallback is held to the same limits, so an input of more than 8 channels is refused
    // unless the option names fewer.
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
    // Without the option, the output keeps the input's kind of sample. Text other than "float" is
    // read as a number of bits; 12 passes CountOption and is left for SetParam to judge.
    const bool isFloat =
        job.Setting("bits") ? job.Setting("bits") == "float" : IsFloatFormat(input);
    const AudioFormat output =
        isFloat ? FloatFormat(rate, channels)
                : PcmFormat(rate, channels, CountOption(job, "bits", input.wBitsPerSample, 32));
    Check(job.effect.Effect().SetParam(params::format_conversion::kOutputFormat, &output),
          "bits must be 8, 16, 24, 32 or float");
    // SetFormat made the input's format that of the output too, so the new one must be announced
    // before the pass.
    job.effect.ExpectOutput(output);
    OnePass(job);
}

void Generate(Job& job) {
    if (!job.Setting("duration")) {
        // The half frame keeps rounding to float from landing just short of the last frame: 48000
        // frames at 48000 Hz give 48000.5 / 48000 seconds, which still truncates to 48000 frames.
        const double seconds =
            (static_cast<double>(job.input.Frames()) + 0.5) / job.input.Format().nSamplesPerSec;
        job.effect.Set<float>(params::generator::kDuration, static_cast<float>(seconds));
    }
    job.effect.Drain(job.output);
}

void Ramp(Job& job) {
    using namespace params::ramp;
    // These effects start at zero whatever default they advertise.
    for (const uint32_t index : {kStart, kEnd})
        job.effect.Set<ParamSlot>(index, InfoOf(job.effect.Effect(), index).defaultValue);
    const bool countsSixteenBits = job.entry.id == DSP_ID_FADE && IsFloatFormat(job.input.Format());
    // A fade of float input is given its length as if the samples had 16 bits: 1000 stereo frames
    // are 8000 bytes and count as 4000. The limit below applies to the halved number.
    const uint64_t bytes =
        job.input.Frames() * job.input.Format().nBlockAlign / (countsSixteenBits ? 2 : 1);
    if (job.entry.id == DSP_ID_FADE && bytes > UINT32_MAX)
        throw Error("the file is too long for one fade");
    job.effect.Set<uint64_t>(kLength, bytes);
    // The values set above have replaced the user's, so the user's go in again, after them.
    job.ApplySettings();
    OnePass(job);
}

void Reverse(Job& job) {
    constexpr std::size_t kBlockFrames = 4096;
    std::vector<uint8_t> block;
    // Blocks are taken from the end backwards, which leaves the order within a block to the
    // effect. 10000 frames are read at 5904, at 1808 and then at 0 with the 1808 that remain.
    for (std::size_t end = job.input.Frames(); end > 0;) {
        const std::size_t frames =
            std::min(end, job.request.blockFrames > 0 ? job.request.blockFrames : kBlockFrames);
        end -= frames;
        block.resize(frames * job.input.Format().nBlockAlign);
        job.input.Read(end, block);
        job.effect.Process(block, job.output);
    }
}

void PassInWholeBlocks(Job& job) {
    BufferInfo info{};
    Check(job.effect.Effect().GetBufferInfo(&info), "the effect gives no block sizes");
    const AudioFormat& format = job.input.Format();
    const std::size_t unit = info.inAlign / format.nBlockAlign;
    // With an alignment of 1920 bytes and 4 bytes per frame, a unit is 480 frames; 10000 frames
    // leave a rest of 400.
    const std::size_t rest = job.input.Frames() % unit;
    // Rounds up to whole units, 500 to 960 for a unit of 480. 0 stays 0 and so still means the
    // preferred size.
    job.effect.SetBlockFrames((job.request.blockFrames + unit - 1) / unit * unit);
    job.effect.Stream(job.input, job.output, {0, job.input.Frames() - rest});
    if (rest == 0) return;

    // The rest is filled up with zero bytes to one unit. Its output is caught in a clip, so that
    // only as many frames as were real input reach the sink.
    std::vector<uint8_t> padded(info.inAlign);
    job.input.Read(job.input.Frames() - rest, std::span(padded).first(rest * format.nBlockAlign));
    Clip last;
    job.effect.Process(padded, last);
    job.output.Write(format, last.Bytes().first(rest * format.nBlockAlign));
}

}  // namespace sonavex::host::recipes
