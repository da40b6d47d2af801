#include <gmock/gmock.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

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
    const std::string dehum = Host("info de-hum").output;
    EXPECT_THAT(dehum, HasSubstr("50 to 1000, default 800; a sharpness without unit: higher is a "
                                 "narrower notch\n"));
    EXPECT_THAT(dehum, HasSubstr("0 to 2, default 0; 0 removes the hum, 1 finds its frequency"));
}

TEST_F(Example, ProbesWhichFormatsAnEffectTakesAndHowLateItsOutputComes) {
    // The de-click's low-pass puts an impulse's peak 9.5 frames late at 48 kHz.
    const std::pair<std::string, std::string> findings[] = {
        {"volume-boost",
         "Samples: the effect takes float and refuses 8-, 16-, 24- and 32-bit PCM with "
         "E_INVALIDARG (2 channels, 48 kHz); apply hands it every file as float"},
        {"beats",
         "and refuses 32-bit PCM with E_FAIL (2 channels, 48 kHz); apply hands it a PCM "
         "file's samples as they are"},
        {"volume-boost", "Channels: 1 to 64, the most tried; interleaved, none"},
        {"pan-ramp", "Channels: 2 (float, 48 kHz)"},
        {"delay", "Rates: 1 Hz to 768 kHz"},
        {"de-hum", "Rates: 100 Hz to 8192 kHz, the highest tried"},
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

TEST_F(Example, WritesTheKindOfFileThatTheExtensionNames) {
    const std::pair<std::string, std::string> kinds[] = {
        {"out.flac", "flac"}, {"out.ogg", "vorbis"}, {"OUT.AIF", "aiff"}, {"out.caf", "caf"}};
    for (const auto& [file, kind] : kinds) {
        ASSERT_EQ(Host("apply volume-boost in.wav " + file).status, 0) << file;
        EXPECT_EQ(Shell("soxi -V1 -t " + file).output, kind + "\n");
        EXPECT_NEAR(ToneLevelDb(Samples(file), 440, 44100), -12.04, 0.1) << file;
    }
    // Every kind that a wrong extension is told of is one that the host can write, if only the
    // mono 8 kHz of the telephone formats.
    Shell("sox -D -n -r 8000 -c 1 -b 16 mono.wav synth 0.2 sine 440");
    const std::string named = Host("apply volume-boost in.wav out.xyz").output;
    const std::size_t listed = named.find(": .", named.find("writes"));
    ASSERT_NE(listed, std::string::npos) << named;
    std::istringstream extensions(named.substr(listed + 2));
    int written = 0;
    for (std::string extension; std::getline(extensions >> std::ws, extension, ',');) {
        extension.erase(extension.find_last_not_of(" \n") + 1);
        const CommandResult result = Host("apply volume-boost mono.wav any" + extension);
        EXPECT_EQ(result.status, 0) << extension << ": " << result.output;
        written += result.status == 0 ? 1 : 0;
    }
    EXPECT_GE(written, 20);
    // Each beside in.wav, mono.wav and the four above, and nothing else.
    EXPECT_EQ(CountEntries(m_folder.Path()), 6u + written);
}

TEST_F(Example, WritesAFloatWavThatSoxAndFfmpegReadWithoutAWarning) {
    for (const int channels : {1, 2, 6}) {
        SCOPED_TRACE(channels);
        Shell("sox -D -n -r 44100 -c " + std::to_string(channels) +
              " song.ogg synth 1 sine 440 vol 0.25");
        ASSERT_EQ(Host("apply pitch-shift song.ogg out.wav").status, 0);
        EXPECT_EQ(Shell("soxi -e out.wav 2>&1").output, "Floating Point PCM\n");
        EXPECT_EQ(Shell("ffmpeg -nostdin -v warning -i out.wav -f null - 2>&1").output, "");
        EXPECT_NEAR(ToneLevelDb(Samples("out.wav"), 440, 44100), -12.04, 0.2);
    }
}

TEST_F(Example, SaysHowLongARecordingMustBeForTheHumToBeFound) {
    const std::string speech =
        (std::filesystem::path(__FILE__).parent_path().parent_path() / "data/speech.flac").string();
    Shell("sox -D -n -r 48000 hum.wav synth 3 sine 60 sine 120 sine 180 remix 1-3 vol 0.02");
    Shell("sox -D -m " + speech + " hum.wav humming.wav trim 0 3");
    const std::pair<std::string, std::string> lengths[] = {
        {"1.4", "no hum found: finding it takes at least 2.462 s of sound, and this has 1.4 s\n"},
        {"2.46", "no hum found: finding it takes at least 2.462 s of sound, and this has 2.46 s\n"},
        {"2.462", "hum at 60 Hz\n"},
    };
    for (const auto& [seconds, report] : lengths) {
        Shell("sox humming.wav short.wav trim 0 " + seconds);
        const CommandResult result = Host("apply de-hum short.wav out.wav --set mode=1");
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.output, report) << seconds;
    }
}

TEST_F(Example, SaysThatOnlyTheBeatsThatStandOutAreListed) {
    Shell("sox -D -n -r 44100 -b 16 click.wav synth 0.01 sine 1000 pad 0 0.49 repeat 19");
    EXPECT_THAT(
        Host("apply beats click.wav").output,
        HasSubstr("found; only those that stand out from the beats around them are listed"));
}

TEST_F(Example, AMistakeGivesOneLineAndLeavesTheOutputAsItWas) {
    std::ofstream(m_folder / "out.wav") << "precious";
    Shell("sox -n -c 9 nine.wav synth 0.01 sine 440");
    struct Mistake {
        std::string arguments;
        std::string line;
        int status = 1;
    };
    const Mistake mistakes[] = {
        {"apply volume-boost missing.wav out.wav", "cannot read missing.wav"},
        {"apply volume-boost out.wav out.wav", "cannot read out.wav"},
        {"apply louder in.wav out.wav", "no effect 'louder'"},
        {"apply volume-boost in.wav out.wav --set gain=1", "no parameter 'gain'"},
        {"apply volume-boost in.wav out.wav --set boost=13", "from 0 to 12"},
        {"apply volume-boost in.wav out.wav --set boost=loud", "not a number"},
        {"apply convert nine.wav out.wav", "refuses 9 channels"},
        {"apply volume-boost in.wav out.mp3",
         "cannot write out.mp3: its extension names none of the kinds of file that libsndfile "
         "writes: .aif, .aiff, .au, "},
        {"apply volume-boost in.wav",
         "volume-boost gives audio; name an output file to write it to"},
        {"apply de-hum in.wav --set mode=1",
         "no hum found: finding it takes at least 2.462 s of sound, and this has 0.5 s", 0},
        {"apply beats in.wav out.wav", "beats gives no audio here; leave out the output file"},
        {"apply eq-match in.wav out.wav",
         "eq-match needs a recording to match; give it with --reference FILE, or --load FILE"},
        {"apply de-noise in.wav out.wav",
         "de-noise needs a stretch of the noise alone to learn from; give it with --set "
         "learn=START:END (in seconds, of the input or of --reference FILE), or --load FILE"},
        {"apply ambience-match in.wav out.wav",
         "ambience-match needs a stretch of the room's tone alone to learn from; give it with"},
        {"apply volume-boost", "in is required", 106},
        {"apply volume-boost in.wav out.wav spare.wav", "not expected: spare.wav", 109},
    };
    for (const auto& [arguments, line, status] : mistakes) {
        const CommandResult result = Host(arguments);
        EXPECT_EQ(result.status, status) << arguments;
        EXPECT_THAT(result.output, HasSubstr(line));
        EXPECT_EQ(std::ranges::count(result.output, '\n'), 1) << result.output;
    }
    EXPECT_EQ(ReadFile(m_folder / "out.wav"), "precious");
    EXPECT_EQ(CountEntries(m_folder.Path()), 3u);
}

}  // namespace
}  // namespace sonavex::test
