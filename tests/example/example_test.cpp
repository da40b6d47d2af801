#include <gmock/gmock.h>

#include <algorithm>
#include <cstring>
#include <fstream>

#include "tests/support/meters.h"
#include "tests/support/system.h"

namespace sonavex::test {
namespace {

using testing::HasSubstr;

class Example : public testing::Test {
protected:
    Example() { Shell("sox -D -n -r 44100 -c 2 -b 16 in.wav synth 0.5 sine 440 vol 0.25"); }

    CommandResult Shell(const std::string& command) const {
        return RunCommand("cd " + m_folder.Path().string() + " && " + command);
    }
    CommandResult Host(const std::string& arguments) const {
        return Shell((BuildFolder() / "bin/sonavex-host").string() + ' ' + arguments + " 2>&1");
    }

    /// The first channel, as sox reads it.
    Signal Samples(const std::string& file) const {
        const std::string bytes = Shell("sox -V1 " + file + " -t f32 - remix 1").output;
        Signal samples(bytes.size() / sizeof(float));
        std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
        return samples;
    }

    ScratchFolder m_folder;
};

TEST_F(Example, BoostsAFileAsSoxDoes) {
    ASSERT_EQ(Host("apply volume-boost in.wav out.wav --set boost=6").status, 0);
    Shell("sox -D in.wav expected.wav gain 6");
    EXPECT_LE(MaxDifference(Samples("out.wav"), Samples("expected.wav")), 1.0 / 32768);
}

TEST_F(Example, ConvertsAFileBetweenWidthsChannelCountsAndRates) {
    ASSERT_EQ(
        Host("apply 16 in.wav wide.wav --set rate=48000 --set channels=6 --set bits=24").status, 0);
    ASSERT_EQ(
        Host("apply convert wide.wav narrow.wav --set rate=22050 --set channels=2 --set bits=8")
            .status,
        0);
    EXPECT_EQ(
        Shell("for f in wide narrow; do for o in r c b; do soxi -V1 -$o $f.wav; done; done | xargs")
            .output,
        "48000 6 24 22050 2 8\n");
    EXPECT_NEAR(ToneLevelDb(Samples("narrow.wav"), 440, 22050), -12.04, 0.1);
}

TEST_F(Example, DescribesAnEffectFromItsOwnParameterInfo) {
    EXPECT_THAT(Host("list").output, HasSubstr(" 7  volume-boost"));
    EXPECT_THAT(Host("info volume-boost").output, HasSubstr("0 to 12 dB, default 0"));
}

TEST_F(Example, ProbesWhichFormatsAnEffectTakesAndHowLateItsOutputComes) {
    // The de-click's low-pass puts an impulse's peak 9.5 frames late at 48 kHz.
    const std::pair<std::string, std::string> findings[] = {
        {"volume-boost", "Samples: float; 8-, 16-, 24- and 32-bit PCM refused with E_INVALIDARG"},
        {"volume-boost", "Channels: 1 to 64, the most probed; interleaved, none"},
        {"pan-ramp", "Channels: 2 (float, 48 kHz)"},
        {"delay", "Rates: 1 Hz to 768 kHz"},
        {"beats-v2", "Rates: only 8 kHz, 16 kHz, 22.05 kHz, 24 kHz, 44.1 kHz, 48 kHz,"},
        {"de-click", "Delay: 9 frames late at 48 kHz"},
        {"noise-reduction", "Delay: 0 frames at 48, 44.1 and 96 kHz (an impulse over faint noise"},
        {"beats", "Delay: none, as it gives no audio"},
        {"dialog-contour", "Delay: not fixed"},
    };
    for (const auto& [effect, finding] : findings) {
        const CommandResult result = Host("probe " + effect);
        EXPECT_EQ(result.status, 0);
        EXPECT_THAT(result.output, HasSubstr(finding)) << effect;
    }
}

TEST_F(Example, AMistakeGivesOneLineAndLeavesTheOutputAsItWas) {
    std::ofstream(m_folder / "out.wav") << "precious";
    Shell("sox -n -c 9 nine.wav synth 0.01 sine 440");
    const std::pair<std::string, std::string> mistakes[] = {
        {"volume-boost missing.wav out.wav", "cannot read missing.wav"},
        {"volume-boost out.wav out.wav", "cannot read out.wav"},
        {"louder in.wav out.wav", "no effect 'louder'"},
        {"volume-boost in.wav out.wav --set gain=1", "no parameter 'gain'"},
        {"volume-boost in.wav out.wav --set boost=13", "from 0 to 12"},
        {"volume-boost in.wav out.wav --set boost=loud", "not a number"},
        {"convert nine.wav out.wav", "refuses 9 channels"},
    };
    for (const auto& [arguments, message] : mistakes) {
        const CommandResult result = Host("apply " + arguments);
        EXPECT_NE(result.status, 0);
        EXPECT_THAT(result.output, HasSubstr(message));
        EXPECT_EQ(std::ranges::count(result.output, '\n'), 1);
    }
    EXPECT_EQ(ReadFile(m_folder / "out.wav"), "precious");
    EXPECT_EQ(CountEntries(m_folder.Path()), 3u);
}

}  // namespace
}  // namespace sonavex::test
