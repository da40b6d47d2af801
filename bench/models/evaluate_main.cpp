// Runs one of the models that scripts/evaluate-models compares on sound files, as a host would:
//
//   sonavex-evaluate-models [--module FILE] [--channels N] [--set NAME=VALUE]... MODEL IN OUT...
//   sonavex-evaluate-models --constants
//
// MODEL is denoise-general or de-wind (through the loaded module), older-de-wind (the effect that
// no id creates, with the models of the companion beside FILE) or speexdsp (speexdsp's denoiser).
// The files are raw 32-bit float, interleaved, 48 kHz, little-endian; each runs on a new instance.
// FILE is the module to load, by default the one built beside this program.
//
// --set gives a model's constant another value than the shipped one (--constants lists their
// names). The module that ships reads none: with --set the library is loaded from the evaluation's
// own folder, where the inference module is built to take them. An unknown name is refused; what
// was applied is printed, one line each.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/models/evaluated_constants.h"
#include "bench/models/model_overrides.h"
#include "bench/models/speex_denoiser.h"
#include "driver/recipes/common.h"
#include "effects/neural/older_de_wind/fx_de_wind.h"
#include "tests/support/hosting.h"

namespace sonavex::bench {
namespace {

using Model = std::function<test::Sound(const test::Sound&)>;

// A raw file holds what a float clip holds: interleaved samples.
test::Sound ReadRaw(const std::string& path, std::size_t channels) {
    std::ifstream file(path, std::ios::binary);
    const std::vector<char> bytes(std::istreambuf_iterator<char>(file), {});
    if (!file.eof() && !file) throw std::runtime_error("cannot read " + path);
    std::vector<float> samples(bytes.size() / (sizeof(float) * channels) * channels);
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
    return test::ToSound(host::Clip(test::kRate, static_cast<uint32_t>(channels), samples));
}

void WriteRaw(const std::string& path, const test::Sound& sound) {
    const host::Clip clip = test::ToClip(sound);
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(clip.Bytes().data()),
               static_cast<std::streamsize>(clip.Bytes().size()));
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

// The library beside the inference module that takes overrides.
std::filesystem::path EvaluatedLibraryFile() {
    const std::filesystem::path programFolder =
        std::filesystem::read_symlink("/proc/self/exe").parent_path();
    return programFolder.parent_path() / "evaluation/lib/libKvSonavex.so";
}

int Main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    if (arguments.size() == 1 && arguments[0] == "--constants") {
        for (const std::string& name : ConstantNames()) std::cout << name << '\n';
        return 0;
    }
    std::filesystem::path module = host::DefaultLibraryFile();
    bool moduleGiven = false;
    std::size_t channels = 2;
    std::string overrides;
    std::size_t next = 0;
    for (; next + 1 < arguments.size() && arguments[next].starts_with("--"); next += 2) {
        if (arguments[next] == "--module") {
            module = arguments[next + 1];
            moduleGiven = true;
        } else if (arguments[next] == "--channels") {
            channels = std::stoul(arguments[next + 1]);
        } else if (arguments[next] == "--set") {
            overrides += (overrides.empty() ? "" : ",") + arguments[next + 1];
        } else {
            throw std::runtime_error("unknown option " + arguments[next]);
        }
    }
    if (next >= arguments.size() || (arguments.size() - next) % 2 != 1 || channels == 0)
        throw std::runtime_error(
            "usage: sonavex-evaluate-models [--module FILE] [--channels N] [--set NAME=VALUE]... "
            "MODEL IN OUT...");
    if (!overrides.empty()) {
        if (moduleGiven) throw std::runtime_error("--set applies to this build's models only");
        for (const std::string& line : WithOverrides(overrides).applied)
            std::cout << "applied " << line << '\n';
        module = EvaluatedLibraryFile();
        ::setenv(kEvaluatedConstants, overrides.c_str(), 1);
    }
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
