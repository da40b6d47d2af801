/*
 * Converts between the tests' separate float channels and the host's interleaved clips, and drives
 * effects at three depths: the full recipe, an opened driver, or one bare block call. For
 * step-by-step work Open comes first, then Stream as often as needed, then Drain on the same
 * driver. Apart from IsolatedLibrary, everything here shares the one library that TheLibrary
 * loads.
 */
#include "tests/support/hosting.h"

#include <sstream>

#include "driver/sample_codec.h"

namespace sonavex::test {
namespace {

namespace fs = std::filesystem;

fs::path CopyModules(const fs::path& folder, const std::vector<std::string>& companions) {
    const fs::path module = host::DefaultLibraryFile();
    // A companion that does not exist makes copy_file throw, so a misspelt name cannot go
    // unnoticed.
    for (const std::string& name : companions)
        fs::copy_file(module.parent_path() / name, folder / name);
    fs::copy_file(module, folder / module.filename());
    return folder / module.filename();
}

uint32_t BitsOf(const AudioFormat& format) {
    // Float formats carry a sample width too, so returning it would make ToClip build integer PCM
    // of that width.
    return IsFloatFormat(format) ? kFloatSamples : format.wBitsPerSample;
}

}  // namespace

const host::Library& TheLibrary() {
    static const host::Library library(host::DefaultLibraryFile());
    return library;
}

// This depends on the member order: the folder exists before the module is copied into it, and the
// library is destroyed before the folder.
IsolatedLibrary::IsolatedLibrary(const std::vector<std::string>& companions)
    : m_library(CopyModules(m_folder.Path(), companions)) {}

host::Clip ToClip(const Sound& sound, uint32_t bits) {
    const auto channels = static_cast<uint32_t>(sound.channels.size());
    const AudioFormat format = bits == kFloatSamples ? FloatFormat(sound.rate, channels)
                                                     : PcmFormat(sound.rate, channels, bits);
    std::vector<uint8_t> bytes(sound.Frames() * format.nBlockAlign);
    for (std::size_t c = 0; c < channels; ++c) {
        // Each sample lands at its interleaved place: in 16-bit stereo, frame 3 of the right
        // channel starts at byte (3 * 2 + 1) * 16 / 8 = 14. at() throws if a channel is too short.
        for (std::size_t i = 0; i < sound.Frames(); ++i)
            host::EncodeSample(sound[c].at(i), format,
                               &bytes[(i * channels + c) * format.wBitsPerSample / 8]);
    }
    host::Clip clip;
    clip.Write(format, bytes);
    return clip;
}

Sound ToSound(const host::Clip& clip) {
    const AudioFormat& format = clip.Format();
    Sound sound{format.nSamplesPerSec, std::vector(format.nChannels, Signal(clip.Frames()))};
    const uint8_t* bytes = clip.Bytes().data();
    // The byte pointer moves on by one sample per channel, so the channels must be the inner loop.
    for (std::size_t i = 0, frames = clip.Frames(); i < frames; ++i) {
        for (Signal& channel : sound.channels) {
            channel[i] = host::DecodeSample(format, bytes);
            bytes += format.wBitsPerSample / 8;
        }
    }
    return sound;
}

Applied RunRecipe(std::string_view effect, const Sound& input, const host::Request& request,
                  uint32_t bits) {
    host::Clip source = ToClip(input, bits);
    host::Clip output;
    std::ostringstream report;
    host::Outcome outcome =
        host::Run(TheLibrary(), host::FindEffect(effect), request, source, output, report);
    return {ToSound(output), report.str(), std::move(outcome.record)};
}

Sound Apply(std::string_view effect, const Sound& input, std::vector<std::string> settings) {
    return RunRecipe(effect, input, {.settings = std::move(settings)}).sound;
}

host::EffectDriver Open(DSP_ID id, const AudioFormat& format, host::Layout layout) {
    host::EffectDriver effect(TheLibrary().CreateEffect(id), layout);
    effect.SetFormat(format);
    return effect;
}

Sound Stream(host::EffectDriver& effect, const Sound& input) {
    // Just the sample type comes from the driver; rate and channel count come from `input`, which
    // therefore has to match the driver's format.
    host::Clip source = ToClip(input, BitsOf(effect.Format()));
    host::Clip output;
    // Gives the clip a format before any audio arrives, for ToSound to read even if the effect
    // returns no frames yet.
    output.Write(effect.OutputFormat(), {});
    effect.Stream(source, output);
    return ToSound(output);
}

Sound Drain(host::EffectDriver& effect) {
    host::Clip output;
    effect.Drain(output);
    return ToSound(output);
}

uint32_t HighestRateTaken(DSP_ID id, uint16_t channels, uint32_t least, uint32_t most) {
    const auto takes = [&](uint32_t rate) {
        // Each trial gets a new instance, so an earlier answer cannot influence it.
        return TryFormat(*TheLibrary().CreateEffect(id), FloatFormat(rate, channels)) == S_OK;
    };
    if (takes(most)) return most;
    // Halves the range while `taken` is an accepted rate and `refused` a rejected one, until they
    // are neighbours. This needs one threshold: all rates below it accepted and all above it
    // refused. `least` is believed without a trial.
    uint32_t taken = least, refused = most;
    while (refused - taken > 1) {
        const uint32_t middle = taken + (refused - taken) / 2;
        (takes(middle) ? taken : refused) = middle;
    }
    return taken;
}

BlockAnswer ProcessOnce(IEffectInstance& effect, const Sound& input, std::size_t roomFrames) {
    constexpr float kGuard = -12345.0f;
    constexpr std::size_t kGuardFrames = 64;
    // The byte counts passed to ProcessPlanar cover all planes together: 480 frames of stereo are
    // 480 * 8 = 3840 bytes.
    const std::size_t frameBytes = input.channels.size() * sizeof(float);
    // The call takes writable pointers, so it works on a copy and the caller's sound stays as it
    // was.
    Sound in = input;
    Sound out{input.rate,
              std::vector(input.channels.size(), Signal(roomFrames + kGuardFrames, kGuard))};
    std::vector<uint8_t*> inPlanes;
    std::vector<uint8_t*> outPlanes;
    for (std::size_t c = 0; c < input.channels.size(); ++c) {
        in.channels[c].reserve(1);  // an empty block still has planes
        inPlanes.push_back(reinterpret_cast<uint8_t*>(in.channels[c].data()));
        outPlanes.push_back(reinterpret_cast<uint8_t*>(out.channels[c].data()));
    }

    auto outBytes = static_cast<int32_t>(roomFrames * frameBytes);
    const HRESULT result =
        effect.ProcessPlanar(inPlanes.data(), static_cast<uint32_t>(input.Frames() * frameBytes),
                             outPlanes.data(), &outBytes);
    // A negative count becomes a huge one in this unsigned division, and so fails the check on the
    // room below.
    const std::size_t produced = Succeeded(result) ? outBytes / frameBytes : 0;
    for (Signal& channel : out.channels) {
        // The guard frames behind each plane are compared even when the call failed, and before
        // resize cuts them off.
        if (produced > roomFrames ||
            std::ranges::count(Slice(channel, roomFrames), kGuard) != kGuardFrames) {
            throw host::Error("the effect went past the room");
        }
        channel.resize(produced);
    }
    return {result, out};
}

}  // namespace sonavex::test
