// The fallback for when the inference library is missing, against
// tests/doubles/fake_tensorflow.cpp.

#include <gmock/gmock.h>

#include <fstream>

#include "effects/neural/older_de_wind/fx_de_wind.h"
#include "effects/neural/tensorflow/scrambling.h"
#include "tests/effects/neural/material.h"
#include "tests/support/meters.h"

namespace sonavex::test {
namespace {

// Lists the two spectra and 2 * 4 * 4 = 32 state names, from in_r2r_hidden0 to out_i2i_hidden3.
// The leading space lets the list be appended directly to a behaviour such as "scale 1".
std::string RecurrentOperations() {
    std::string names = " input_spec output_spec";
    for (const char* side : {" in_", " out_"}) {
        for (const char* path : {"r2r", "r2i", "i2r", "i2i"}) {
            for (const char* layer : {"0", "1", "2", "3"})
                names.append(side).append(path).append("_hidden").append(layer);
        }
    }
    return names;
}

class TensorFlowFallback : public testing::Test {
protected:
    void Install(const std::string& library = "fake_tensorflow.so") const {
        // copy_file throws if its target exists, so an earlier library is removed first; removing
        // a file that is not there is no error.
        std::filesystem::remove(m_library.Folder() / "tensorflow.dll");
        std::filesystem::copy_file(BuildFolder() / "doubles" / library,
                                   m_library.Folder() / "tensorflow.dll");
    }

    // Takes the text by value because it is scrambled in place. Callers pass the descrambling
    // functions themselves, which works because applying one a second time gives the text back.
    // Binary mode keeps the bytes as they are.
    void WriteGraph(const char* file, void (*scramble)(std::span<uint8_t>),
                    std::string text) const {
        scramble({reinterpret_cast<uint8_t*>(text.data()), text.size()});
        std::ofstream(m_library.Folder() / file, std::ios::binary) << text;
    }

    // Gives the same behaviour to all the graphs, each followed by the operation names it must
    // offer. The two scrambling functions are not interchangeable: each file needs its own.
    void WriteGraphs(const std::string& behaviour) const {
        WriteGraph("tqlo.vrem", tf::DescrambleBuffer, behaviour + RecurrentOperations());
        WriteGraph("dewind_enc.pb", tf::DescrambleBuffer, behaviour + RecurrentOperations());
        WriteGraph("kostu.vem", tf::DescrambleWords, behaviour + " input output");
        WriteGraph("valt.oki", tf::DescrambleWords, behaviour + " input_c_spec output/Sigmoid");
        WriteGraph(
            "pelmo.sitr", tf::DescrambleBuffer,
            behaviour + " input_spectrogram vocals_spectrogram/mul accompaniment_spectrogram/mul");
    }

    // Setting the format is the step that needs the model, so its result tells whether library and
    // graph could be used. The effect is discarded straight away.
    HRESULT TryToOpen(DSP_ID id) const {
        return TryFormat(*m_library->CreateEffect(id), FloatFormat(kRate, 2));
    }

    Signal Process(const char* name, const Sound& input, std::vector<std::string> settings) const {
        const host::EffectEntry& entry = host::FindEffect(name);
        return RunOn(m_library->CreateEffect(entry.id), entry, input, std::move(settings))[0];
    }

    /// What an effect does to the amplitude of a tone, half a second into the stream.
    double GainOf(const char* name, std::vector<std::string> settings) const {
        // Each call creates a new effect, so graphs rewritten between two calls take effect in the
        // second.
        const Signal out =
            Process(name, Mono(Sine(500, 0.25, 30000, 44100), 44100), std::move(settings));
        return ToneAmplitude(Slice(out, 16000, 8000), 500, 44100) / 0.25;
    }

    std::filesystem::path Module() const { return m_library.Folder() / "libKvSonavex.so"; }

    IsolatedLibrary m_library;
};

TEST_F(TensorFlowFallback, IsLookedForAgainUntilItIsThere) {
    WriteGraphs("scale 1");
    // The first round fails without a library and ends by installing one. The second must then
    // succeed in the same loaded module, so a missing library may not be remembered as a failure.
    for (const HRESULT expected : {E_FAIL, S_OK}) {
        for (const DSP_ID id : {DSP_ID_DENOISE_GENERAL, DSP_ID_DEREVERB, DSP_ID_MUSIC_BALANCE})
            EXPECT_EQ(TryToOpen(id), expected) << id;
        if (expected == E_FAIL) Install();
    }
    // De-wind has no such fallback: it still fails with the library in place.
    EXPECT_EQ(TryToOpen(DSP_ID_DEWIND), E_FAIL);

    const auto recovery = m_library->CreateEffect(DSP_ID_SPECTRAL_RECOVERY);
    ASSERT_EQ(TryFormat(*recovery, FloatFormat(kRate, 1)), S_OK);
    // Spectral recovery accepts the format without its model, and the failure appears only when
    // sound is processed.
    EXPECT_EQ(ProcessOnce(*recovery, Mono(Signal(10)), 10).result, E_FAIL);
}

TEST_F(TensorFlowFallback, AnIncompleteLibraryIsFreedAndNeverTriedAgain) {
    WriteGraphs("scale 1");
    Install("incomplete_tensorflow.so");
    EXPECT_EQ(TryToOpen(DSP_ID_DENOISE_GENERAL), E_FAIL);
    // The library must be released, not just ignored. Unlike a missing one, it settles the matter:
    // the complete library installed next is no longer tried.
    EXPECT_FALSE(IsLoaded(m_library.Folder() / "tensorflow.dll"));
    Install();
    EXPECT_EQ(TryToOpen(DSP_ID_DENOISE_GENERAL), E_FAIL);
}

TEST_F(TensorFlowFallback, RefusesFilesThatAreNoUsableGraph) {
    Install();
    // The last text has a valid behaviour and names inputs but no outputs, so it gets further than
    // the others and must still be refused.
    for (const char* text :
         {"", "not a graph", "scale 1 input input_spec input_spectrogram input_c_spec"}) {
        SCOPED_TRACE(text);
        for (const char* file : {"tqlo.vrem", "pelmo.sitr"})
            WriteGraph(file, tf::DescrambleBuffer, text);
        for (const char* file : {"kostu.vem", "valt.oki"})
            WriteGraph(file, tf::DescrambleWords, text);
        for (const DSP_ID id : {DSP_ID_DENOISE_GENERAL, DSP_ID_DEREVERB, DSP_ID_MUSIC_BALANCE})
            EXPECT_EQ(TryToOpen(id), E_FAIL) << id;
        EXPECT_THROW(RunOlderDeWind(Module(), Mono(Signal(10))), host::Error);
    }
}

TEST_F(TensorFlowFallback, GraphsShapeTheSoundAndCarryTheirState) {
    Install();
    WriteGraphs("scale 0.25");
    const Signal out = Process("denoise-general", Mono(Sine(500, 0.5, 120000, 44100), 44100),
                               {"strength=60", "residual-level=0"});
    EXPECT_NEAR(ToneAmplitude(Slice(out, 10000, 20000), 500, 44100), 0.5 / 4, 1e-4);
    // The first window expects 0.5 / 4 = 0.125 and this later one 0.5 / 16 = 0.03125. The further
    // factor of 4 comes from state handed from run to run; without it, both windows would measure
    // the same.
    EXPECT_NEAR(ToneAmplitude(Slice(out, 95000, 20000), 500, 44100), 0.5 / 16, 1e-4);
    EXPECT_NEAR(GainOf("music-balance", {"vocals=-30"}), 0.9815 * 0.9, 1e-3);
    WriteGraphs("constant 0.25");
    EXPECT_NEAR(GainOf("de-reverb", {"residual-level=0"}), 0.25, 1e-3);
}

TEST_F(TensorFlowFallback, AFailedRunLeavesTheSoundAlone) {
    Install();
    for (const char* behaviour : {"fail 0", "short 0"}) {
        SCOPED_TRACE(behaviour);
        WriteGraphs(behaviour);
        EXPECT_NEAR(GainOf("denoise-general", {}), 1, 1e-3);
        EXPECT_NEAR(GainOf("de-reverb", {}), 1, 1e-3);
        // With no result from the model each of the two parts gets half of the sound, so muting
        // the vocals leaves half of the resting gain of 0.9815.
        EXPECT_NEAR(GainOf("music-balance", {"vocals=-30"}), 0.9815 / 2, 1e-3);
    }
}

TEST_F(TensorFlowFallback, ServesTheOlderDeWindEvenWithSaturatedMasks) {
    Install();
    const Sound tone = Mono(Sine(500, 0.25, 8000, 16000), 16000);
    const auto run = [&](const char* behaviour) {
        WriteGraphs(behaviour);
        return RunOlderDeWind(Module(), tone, {"residual-level=0"})[0];
    };
    EXPECT_NEAR(ToneAmplitude(run("fail 0"), 500, 16000), 0.25, 1e-3);
    EXPECT_LT(ToneAmplitude(run("constant 0.5"), 500, 16000), 1e-4);
    // A mask of exactly 1 is the extreme case, where only finite output is demanded. This run must
    // stay the last one, because the graphs it writes are those the direct call below loads.
    EXPECT_TRUE(AllFinite(run("constant 1")));

    const auto recurrent =
        dewind::CreateInferenceTf(LoadedModule::Load(Module().wstring()).Handle());
    ASSERT_TRUE(recurrent);
    Signal block(514 * 150);
    // Input and output are the same buffer, so the run has to cope with being done in place. All
    // 514 * 150 = 77100 values must become the graph's constant 1.
    recurrent->Run(block.data(), block.data());
    EXPECT_EQ(block, Signal(block.size(), 1.0f));
}

}  // namespace
}  // namespace sonavex::test
