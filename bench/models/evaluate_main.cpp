// Runs one of the models that scripts/evaluate-models compares on sound files, as a host would:
//
//   sonavex-evaluate-models [--module FILE] [--channels N] MODEL IN OUT [IN OUT]...
//
// MODEL is denoise-general or de-wind (through the loaded module), older-de-wind (the effect that
// no id creates, with the models of the companion beside FILE) or speexdsp (speexdsp's denoiser).
// The files are raw 32-bit float, interleaved, 48 kHz, little-endian; each runs on a new instance.
// FILE is the module to load, by default the one built beside this program.

#include <cstdio>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/models/speex_denoiser.h"
#include "driver/recipes/common.h"
#include "effects/neural/older_de_wind/fx_de_wind.h"
#include "tests/support/hosting.h"

namespace sonavex::bench {
namespace {

using Model = std::function<test::Sound(const test::Sound&)>;

test::Sound ReadRaw(const std::string& path, std::size_t channels) {
    std::ifstream file(path, std::ios::binary);
    const std::vector<char> bytes(std::istreambuf_iterator<char>(file), {});
    if (!file.eof() && !file) throw std::runtime_error("cannot read " + path);
    const std::size_t frames = bytes.size() / (sizeof(float) * channels);
    test::Sound sound{test::kRate, std::vector(channels, test::Signal(frames))};
    const auto* samples = reinterpret_cast<const float*>(bytes.data());
    for (std::size_t i = 0; i < frames; ++i)
        for (std::size_t c = 0; c < channels; ++c) sound.channels[c][i] = samples[i * channels + c];
    return sound;
}

void WriteRaw(const std::string& path, const test::Sound& sound) {
    std::vector<float> samples(sound.Frames() * sound.channels.size());
    for (std::size_t i = 0; i < sound.Frames(); ++i)
        for (std::size_t c = 0; c < sound.channels.size(); ++c)
            samples[i * sound.channels.size() + c] = sound.channels[c][i];
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(samples.data()),
               static_cast<std::streamsize>(samples.size() * sizeof(float)));
    if (!file) throw std::runtime_error("cannot write " + path);
}

test::Sound RunEntry(std::unique_ptr<IEffectInstance> effect, const host::EffectEntry& entry,
                     const test::Sound& input) {
    host::Clip source = test::ToClip(input), output;
    std::ostringstream report;
    host::Run(std::move(effect), entry, {}, source, output, report);
    return test::ToSound(output);
}

Model ThroughTheModule(const std::filesystem::path& module, const std::string& name) {
    auto library = std::make_shared<host::Library>(module);
    const host::EffectEntry& entry = host::FindEffect(name);
    return [library, &entry](const test::Sound& input) {
        return RunEntry(library->CreateEffect(entry.id), entry, input);
    };
}

Model OlderDeWind(const std::filesystem::path& module) {
    static const host::EffectEntry kEntry{
        DSP_ID_DEWIND, "older-de-wind", "",
        "strength residual-level cutoff preset .last-block preview",
        host::recipes::PassWithLastBlock<FxDeWind::kLastBlock>};
    auto loaded = std::make_shared<LoadedModule>(LoadedModule::Load(module.wstring()));
    if (!*loaded) throw std::runtime_error("cannot load " + module.string());
    return [loaded](const test::Sound& input) {
        return RunEntry(std::make_unique<FxDeWind>(loaded->Handle()), kEntry, input);
    };
}

Model ChooseModel(const std::string& name, const std::filesystem::path& module) {
    if (name == "denoise-general" || name == "de-wind") return ThroughTheModule(module, name);
    if (name == "older-de-wind") return OlderDeWind(module);
    if (name == "speexdsp") return SpeexDenoise;
    throw std::runtime_error("unknown model " + name);
}

int Main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    std::filesystem::path module = host::DefaultLibraryFile();
    std::size_t channels = 2;
    std::size_t next = 0;
    for (; next + 1 < arguments.size() && arguments[next].starts_with("--"); next += 2) {
        if (arguments[next] == "--module") {
            module = arguments[next + 1];
        } else if (arguments[next] == "--channels") {
            channels = std::stoul(arguments[next + 1]);
        } else {
            throw std::runtime_error("unknown option " + arguments[next]);
        }
    }
    if (next >= arguments.size() || (arguments.size() - next) % 2 != 1 || channels == 0)
        throw std::runtime_error(
            "usage: sonavex-evaluate-models [--module FILE] [--channels N] MODEL IN OUT...");
    const Model model = ChooseModel(arguments[next], module);
    for (std::size_t i = next + 1; i < arguments.size(); i += 2)
        WriteRaw(arguments[i + 1], model(ReadRaw(arguments[i], channels)));
    return 0;
}

}  // namespace
}  // namespace sonavex::bench

int main(int argc, char** argv) {
    try {
        return sonavex::bench::Main(argc, argv);
    } catch (const std::exception& error) {
        std::cerr << "sonavex-evaluate-models: " << error.what() << '\n';
        return 1;
    }
}
