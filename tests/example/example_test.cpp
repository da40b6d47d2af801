/*
 * Runs the built sonavex-host program through a shell, in a scratch folder of each test's own, and
 * judges its messages, exit status and files. The tools sox, soxi and ffmpeg make the inputs and
 * read the results back, so an error in the host's own file code cannot hide itself. Example
 * supplies the folder and a tone; SoundTool adds music, speech and damaged or very short files.
 * The last test starts no program and checks the parameter notes against the catalogue.
 */
#include <gmock/gmock.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <map>
#include <set>
#include <sstream>

#include "driver/catalogue.h"
#include "parameter_notes.h"
#include "tests/support/meters.h"
#include "tests/support/system.h"

namespace sonavex::test {
namespace {

using testing::HasSubstr;
using testing::MatchesRegex;

/// One of the recordings that the repository ships.
std::string Shipped(const std::string& name) {
    // Two steps up from this source file is the tests folder, where data lies. Shell changes into
    // the scratch folder before it uses the path, so the compiler has to be given this file by an
    // absolute path.
    return (std::filesystem::path(__FILE__).parent_path().parent_path() / "data" / name).string();
}

/// The lag, within `most` frames either way, at which `late` matches `early` best.
long BestLag(SignalView early, SignalView late, long most) {
    // Sums the products of early[i] and late[i + lag] for each lag and keeps the lag with the
    // largest sum. A positive result means that late comes after early: a click at frame 500 in
    // one and 510 in the other gives 10. Of equal sums the lowest lag wins, so signals of no more
    // than 2 * most frames, which leave nothing to sum, give -most.
    long best = 0;
    double bestSum = -1e300;
    for (long lag = -most; lag <= most; ++lag) {
        double sum = 0;
        // The range stays `most` frames clear of both ends, so i + lag never leaves the signal and
        // each lag sums equally many products.
        for (std::size_t i = static_cast<std::size_t>(most);
             i + static_cast<std::size_t>(most) < std::min(early.size(), late.size()); ++i)
            sum += double{early[i]} * late[static_cast<std::size_t>(static_cast<long>(i) + lag)];
        if (sum > bestSum) std::tie(best, bestSum) = std::pair(lag, sum);
    }
    return best;
}

/// An unsigned little-endian number of `bytes` bytes at `at`.
uint32_t Little(std::string_view bytes, std::size_t at, std::size_t count) {
    uint32_t value = 0;
    // The cast to unsigned char keeps bytes above 127 from being extended with sign bits, and at()
    // throws where the file is too short. The bytes 44 AC in hexadecimal give 0xAC44, or 44100. At
    // most four bytes fit the result.
    for (std::size_t i = 0; i < count; ++i)
        value |= uint32_t{static_cast<unsigned char>(bytes.at(at + i))} << (8 * i);
    return value;
}

/// The bodies of a RIFF file's chunks, by their ids.
std::map<std::string, std::string> WavChunks(const std::string& file) {
    std::map<std::string, std::string> chunks;
    // Skips the 12 bytes of RIFF, size and WAVE, then steps from chunk to chunk: four bytes of id,
    // four of length, then the body. A body of odd length is followed by a padding byte that its
    // length does not count, so 5 bytes advance by 8 + 5 + 1 = 14. Of two chunks with one id, the
    // later is kept.
    for (std::size_t at = 12; at + 8 <= file.size();) {
        const uint32_t bytes = Little(file, at + 4, 4);
        chunks[file.substr(at, 4)] = file.substr(at + 8, bytes);
        at += 8 + bytes + bytes % 2;
    }
    return chunks;
}

/// The largest step from one sample to the next, within `around` frames of `at`.
double LargestStep(SignalView samples, std::size_t at, std::size_t around) {
    double largest = 0;
    // Starts at 1 or later, because each sample is compared with the one before it. With at = 100
    // and around = 2205, the minimum cuts the reach back to 100 and the loop begins at 1.
    for (std::size_t i = at - std::min(at, around) + 1; i < std::min(at + around, samples.size());
         ++i)
        largest = std::max(largest, double{std::abs(samples[i] - samples[i - 1])});
    return largest;
}

// GoogleTest builds the fixture anew for each test, so each one starts with an empty folder and
// its own in.wav, and the tests can count the folder's entries exactly.
class Example : public testing::Test {
protected:
    // An amplitude of 0.25 is 20 * log10(0.25) = -12.04 dB, the level that later tests look for.
    // -D turns off dither, which would add noise.
    Example() { Shell("sox -D -n -r 44100 -c 2 -b 16 in.wav synth 0.5 sine 440 vol 0.25"); }

    // Runs the command inside the scratch folder, so that tests can use bare file names. The
    // folder's path goes in unquoted and must therefore hold no blanks.
    CommandResult Shell(const std::string& command) const {
        return RunCommand("cd " + m_folder.Path().string() + " && " + command);
    }
    // Folds the error stream into the output, so a test that expects no output also proves that no
    // warning came.
    CommandResult Host(const std::string& arguments) const {
        return Shell((BuildFolder() / "bin/sonavex-host").string() + ' ' + arguments + " 2>&1");
    }

    /// The number of frames in a file, as soxi reads it.
    long Frames(const std::string& file) const {
        // Where soxi prints no number, stol throws and the test fails there.
        return std::stol(Shell("soxi -V1 -s " + file).output);
    }

    /// The first channel, as sox reads it.
    Signal Samples(const std::string& file) const {
        const std::string bytes = Shell("sox -V1 " + file + " -t f32 - remix 1").output;
        // The output is raw 32-bit floats without a header, so its length alone gives the number
        // of samples. The bytes are copied, since a string's buffer may not be read as floats in
        // place.
        Signal samples(bytes.size() / sizeof(float));
        std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
        return samples;
    }

    // Constructed before the constructor's body runs, which already writes in.wav into it.
    ScratchFolder m_folder;
};

TEST_F(Example, BoostsAFileAsSoxDoes) {
    ASSERT_EQ(Host("apply volume-boost in.wav out.wav --set boost=6").status, 0);
    Shell("sox -D in.wav expected.wav gain 6");
    // One step of a 16-bit sample is allowed, for the rounding of the two programs.
    EXPECT_LE(MaxDifference(Samples("out.wav"), Samples("expected.wav")), 1.0 / 32768);
}

TEST_F(Example, ConvertsAFileBetweenWidthsChannelCountsAndRates) {
    // An effect can be given by its number, as here, or by its name, as in the next command.
    ASSERT_EQ(
        Host("apply 16 in.wav wide.wav --set rate=48000 --set channels=6 --set bits=24").status, 0);
    ASSERT_EQ(
        Host("apply convert wide.wav narrow.wav --set rate=22050 --set channels=2 --set bits=8")
            .status,
        0);
    // The options run in the order rate, channels, bits for each file, and xargs joins the six
    // lines into one.
    EXPECT_EQ(
        Shell("for f in wide narrow; do for o in r c b; do soxi -V1 -$o $f.wav; done; done | xargs")
            .output,
        "48000 6 24 22050 2 8\n");
    // Still the level of in.wav, so neither the way to six channels and back nor the two rate
    // changes altered the first channel's loudness.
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
    // Some effects appear more than once, each time for another line of the same report. The probe
    // has to end with status 0 even where the effect refuses formats, since a refusal is a
    // finding.
    for (const auto& [effect, finding] : findings) {
        const CommandResult result = Host("probe " + effect);
        EXPECT_EQ(result.status, 0);
        EXPECT_THAT(result.output, HasSubstr(finding)) << effect;
    }
}

TEST_F(Example, WritesTheKindOfFileThatTheExtensionNames) {
    const std::pair<std::string, std::string> kinds[] = {
        {"out.flac", "flac"}, {"out.ogg", "vorbis"}, {"OUT.AIF", "aiff"}, {"out.caf", "caf"}};
    // The extension in capitals has to work like one in small letters.
    for (const auto& [file, kind] : kinds) {
        ASSERT_EQ(Host("apply volume-boost in.wav " + file).status, 0) << file;
        EXPECT_EQ(Shell("soxi -V1 -t " + file).output, kind + "\n");
        EXPECT_NEAR(ToneLevelDb(Samples(file), 440, 44100), -12.04, 0.1) << file;
    }
    // Every kind that a wrong extension is told of is one that the host can write, if only the
    // mono 8 kHz of the telephone formats.
    Shell("sox -D -n -r 8000 -c 1 -b 16 mono.wav synth 0.2 sine 440");
    const std::string named = Host("apply volume-boost in.wav out.xyz").output;
    // The search starts at the word \"writes\", as an earlier colon in the message could match
    // otherwise. If either is absent, the result is npos and the test stops with the message
    // shown.
    const std::size_t listed = named.find(": .", named.find("writes"));
    ASSERT_NE(listed, std::string::npos) << named;
    std::istringstream extensions(named.substr(listed + 2));
    int written = 0;
    // Skips the blank after each comma and trims the newline after the last entry, so that each
    // piece is a bare extension such as .aif and any.aif can be written.
    for (std::string extension; std::getline(extensions >> std::ws, extension, ',');) {
        extension.erase(extension.find_last_not_of(" \n") + 1);
        const CommandResult result = Host("apply volume-boost mono.wav any" + extension);
        EXPECT_EQ(result.status, 0) << extension << ": " << result.output;
        // Only successes are counted, as the folder should then hold 6 files plus one for each
        // extension. An extension listed twice would write the same file again and break that sum.
        written += result.status == 0 ? 1 : 0;
    }
    EXPECT_GE(written, 20);
    // Each beside in.wav, mono.wav and the four above, and nothing else.
    EXPECT_EQ(CountEntries(m_folder.Path()), 6u + written);
}

TEST_F(Example, WritesFloatAsAStandardWav) {
    // Plain IEEE float with its fact chunk; extensible where more than two channels need a layout.
    struct Layout {
        int channels;
        uint16_t tag;
        uint32_t formatBytes;
    };
    const Layout layouts[] = {{1, 3, 16}, {2, 3, 16}, {6, 0xFFFE, 40}};
    for (const auto& [channels, tag, formatBytes] : layouts) {
        SCOPED_TRACE(channels);
        // An Ogg source is used because the host writes it to WAV as float.
        Shell("sox -D -n -r 44100 -c " + std::to_string(channels) +
              " song.ogg synth 1 sine 440 vol 0.25");
        ASSERT_EQ(Host("apply pitch-shift song.ogg out.wav").status, 0);
        const std::map<std::string, std::string> chunks = WavChunks(ReadFile(m_folder / "out.wav"));
        // Stops here if a chunk is absent, since chunks.at would throw below.
        ASSERT_TRUE(chunks.contains("fmt ") && chunks.contains("fact") && chunks.contains("data"));
        const std::string& format = chunks.at("fmt ");
        EXPECT_EQ(format.size(), formatBytes);
        EXPECT_EQ(Little(format, 0, 2), tag);
        // The extensible one says how long its extension is, after the 16 bytes of every format.
        if (formatBytes > 16) {
            // The field counts the bytes after itself: 40 less the 16 of every format and its own
            // 2 leaves 22.
            EXPECT_EQ(Little(format, 16, 2), formatBytes - 18);
        }
        EXPECT_EQ(Shell("soxi -e out.wav 2>/dev/null").output, "Floating Point PCM\n");
        // At this log level ffmpeg prints errors only, so an empty output means that it decoded
        // the whole file without complaint.
        EXPECT_EQ(Shell("ffmpeg -nostdin -v error -i out.wav -f null - 2>&1").output, "");
        EXPECT_NEAR(ToneLevelDb(Samples("out.wav"), 440, 44100), -12.04, 0.2);
    }
}

TEST_F(Example, SaysHowLongARecordingMustBeForTheHumToBeFound) {
    const std::string speech = Shipped("speech.flac");
    // The fundamental and two overtones are mixed to one channel and kept faint, so that the hum
    // lies beneath the speech as in a real recording.
    Shell("sox -D -n -r 48000 hum.wav synth 3 sine 60 sine 120 sine 180 remix 1-3 vol 0.02");
    Shell("sox -D -m " + speech + " hum.wav humming.wav trim 0 3");
    const std::pair<std::string, std::string> lengths[] = {
        {"1.4", "no hum found: finding it takes at least 2.462 s of sound, and this has 1.4 s\n"},
        {"2.46", "no hum found: finding it takes at least 2.462 s of sound, and this has 2.46 s\n"},
        {"2.462", "hum at 60 Hz\n"},
    };
    // The lengths lie close around the limit: 2.46 s falls 2 ms short, and 2.462 s is just enough.
    // Finding no hum is a report and not a failure, so the status is 0 for all three.
    for (const auto& [seconds, report] : lengths) {
        Shell("sox humming.wav short.wav trim 0 " + seconds);
        const CommandResult result = Host("apply de-hum short.wav out.wav --set mode=1");
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.output, report) << seconds;
    }
}

TEST_F(Example, SaysThatOnlyTheBeatsThatStandOutAreListed) {
    // A click of 10 ms and 490 ms of silence make half a second. Nineteen repeats after the first
    // give 20 clicks in 10 s, an even beat of 120 a minute.
    Shell("sox -D -n -r 44100 -b 16 click.wav synth 0.01 sine 1000 pad 0 0.49 repeat 19");
    EXPECT_THAT(
        Host("apply beats click.wav").output,
        HasSubstr("found; only those that stand out from the beats around them are listed"));
}

TEST_F(Example, AMistakeGivesOneLineAndLeavesTheOutputAsItWas) {
    // No audio file, so the second mistake below can use it as an unreadable input. Its text also
    // shows whether any run touched an existing output.
    std::ofstream(m_folder / "out.wav") << "precious";
    Shell("sox -n -c 9 nine.wav synth 0.01 sine 440");
    struct Mistake {
        std::string arguments;
        std::string line;
        // Left out of a row, this means failure. The row for de-hum sets 0, because a hum that is
        // not found is an answer.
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
        {"apply volume-boost", "in is required; 'sonavex-host apply --help' says what it takes"},
        {"apply volume-boost in.wav out.wav spare.wav", "not expected: spare.wav"},
    };
    for (const auto& [arguments, line, status] : mistakes) {
        const CommandResult result = Host(arguments);
        EXPECT_EQ(result.status, status) << arguments;
        EXPECT_THAT(result.output, HasSubstr(line));
        EXPECT_EQ(std::ranges::count(result.output, '\n'), 1) << result.output;
    }
    EXPECT_EQ(ReadFile(m_folder / "out.wav"), "precious");
    // in.wav, nine.wav and out.wav: no run may leave a partial output, a temporary file or an
    // out.mp3 behind.
    EXPECT_EQ(CountEntries(m_folder.Path()), 3u);
}

/// Files such as a user of sox or ffmpeg has at hand, made from the shipped recordings.
class SoundTool : public Example {
protected:
    // The constructor of Example has already run, so the folder exists. The order of the commands
    // counts: song.wav and speech.wav are made first, and the files after each are derived from
    // it.
    SoundTool() {
        Shell("sox -D " + Shipped("song-desert3.flac") + " -r 44100 song.wav");
        Shell("sox song.wav song-sox.mp3");
        Shell("ffmpeg -nostdin -v error -i song.wav song-ffmpeg.mp3");
        Shell("sox -D " + Shipped("speech.flac") + " speech.wav");
        // A header that promises 10 s over a file that holds 4 s.
        Shell(
            "sox speech.wav whole.wav trim 0 10 && head -c $((44 + 4 * 96000)) whole.wav >cut.wav");
        Shell("sox song.wav short.wav trim 0 0.01");
    }
};

TEST_F(SoundTool, AnswersAsASoxOrFfmpegUserExpects) {
    struct Row {
        std::string arguments;
        std::string printed;  // a regular expression for all the output; empty where nothing is
        int status = 0;
    };
    // The pattern has to match the whole output, so an extra line fails the row too. Speed 3 is
    // accepted with keep-pitch off and refused with it on.
    const Row rows[] = {
        {"apply volume-boost song-sox.mp3 out.wav", ""},
        {"apply volume-boost song-ffmpeg.mp3 out.wav", ""},
        {"apply volume-boost speech.wav out.wav --set boost=12",
         "sonavex-host: warning: out.wav: [0-9]+ samples \\([0-9.]+ %\\) clipped at full scale; "
         "a lower level keeps them\n"},
        {"apply volume-boost cut.wav out.wav",
         "sonavex-host: warning: cut.wav ends early: its header promises 10 s, and it holds 4 "
         "s\n"},
        {"apply time-stretch song.wav out.wav --set speed=3 --set keep-pitch=off", ""},
        {"apply time-stretch song.wav out.wav --set keep-pitch=on --set speed=3",
         "sonavex-host: the effect refuses speed=3 \\(E_INVALIDARG\\)\n", 1},
        {"apply volume-boost song.wav out.wav --bogus",
         "sonavex-host: The following argument was not expected: --bogus; 'sonavex-host apply "
         "--help' says what it takes\n",
         1},
        {"frobnicate",
         "sonavex-host: The following argument was not expected: frobnicate; 'sonavex-host "
         "--help' says what it takes\n",
         1},
        {"apply de-click song.wav out.wav", ""},
        {"apply remix short.wav out.wav",
         "Segments: 0; the analysis found no stretch of the 0.010 s of sound that repeats, so "
         "there is nothing to cut or repeat, and the output is the input as it is\n"},
    };
    for (const auto& [arguments, printed, status] : rows) {
        const CommandResult result = Host(arguments);
        EXPECT_EQ(result.status, status) << arguments;
        if (printed.empty()) {
            EXPECT_EQ(result.output, "") << arguments;
        } else {
            EXPECT_THAT(result.output, MatchesRegex(printed)) << arguments;
        }
    }
}

TEST_F(SoundTool, ReadsMp3FromSoxAndFfmpegToWithinADecodersPadding) {
    // An MP3 decoder gives up to a frame of 1152 before and one after, where the encoder's own
    // delay and padding are not recorded in the file.
    constexpr long kPaddingFrames = 2 * 1152;
    const long frames = Frames("song.wav");
    // Normalise reads the file twice, which also seeks in it.
    for (const std::string effect : {"volume-boost", "normalise"}) {
        for (const std::string file : {"song-sox.mp3", "song-ffmpeg.mp3"}) {
            SCOPED_TRACE(effect + " " + file);
            ASSERT_EQ(Host("apply " + effect + " " + file + " out.wav").status, 0);
            EXPECT_NEAR(Frames("out.wav"), frames, kPaddingFrames);
            // Normalise changes the level on purpose, so only volume-boost, whose default is 0 dB,
            // can be compared with the decoded input.
            if (effect == "volume-boost") {
                Shell("sox " + file + " decoded.wav");
                EXPECT_NEAR(RmsDb(Samples("out.wav")), RmsDb(Samples("decoded.wav")), 0.05);
            }
        }
    }
}

TEST_F(SoundTool, CountsTheSamplesClippedAtFullScale) {
    Shell("sox speech.wav -e float float.wav");
    const std::pair<std::string, std::string> inputs[] = {
        {"speech.wav", "clipped at full scale; a lower level keeps them"},
        {"float.wav", "at or beyond full scale, which the float file keeps but players clip"}};
    for (const auto& [input, words] : inputs) {
        const CommandResult result =
            Host("apply volume-boost " + input + " out.wav --set boost=12");
        const Signal output = Samples("out.wav");
        // The largest positive 16-bit sample is 32767 and reads back as 32767 / 32768, just under
        // 1, so the limit lies there and not at 1. Samples gives the first channel alone, so the
        // count agrees with the host's only for a file of one channel.
        const auto atFullScale = std::ranges::count_if(
            output, [](float sample) { return std::abs(sample) >= 32767.0f / 32768; });
        // Without a good number of clipped samples, the comparison of the two counts would prove
        // little.
        EXPECT_GT(atFullScale, 1000);
        std::ostringstream expected;
        expected << "sonavex-host: warning: out.wav: " << atFullScale << " samples (" << std::fixed
                 << std::setprecision(2) << 100.0 * atFullScale / output.size() << " %) " << words
                 << '\n';
        EXPECT_EQ(result.output, expected.str());
    }
    // Looks at the file of the last round, whose input was float: the output keeps that format,
    // which is why its warning has other words.
    EXPECT_EQ(Shell("soxi -e out.wav 2>/dev/null").output, "Floating Point PCM\n");
}

TEST_F(SoundTool, BothOrdersOfTheSpeedSettingsGiveTheSameAudio) {
    // Speed 3 is refused while the pitch is kept, and here it comes before the setting that allows
    // it. The host therefore has to give a refused value again after the later settings.
    ASSERT_EQ(Host("apply time-stretch song.wav a.wav --set speed=3 --set keep-pitch=off").status,
              0);
    ASSERT_EQ(Host("apply time-stretch song.wav b.wav --set keep-pitch=off --set speed=3").status,
              0);
    EXPECT_EQ(ReadFile(m_folder / "a.wav"), ReadFile(m_folder / "b.wav"));
    // Three times the speed leaves a third of the frames, give or take one for rounding.
    EXPECT_NEAR(Frames("a.wav"), Frames("song.wav") / 3, 1);
    // A refused value that a later one of the same setting replaces is not given again.
    ASSERT_EQ(Host("apply time-stretch song.wav c.wav --set speed=3 --set speed=2").status, 0);
    EXPECT_NEAR(Frames("c.wav"), Frames("song.wav") / 2, 1);
}

TEST_F(SoundTool, AnEndingSignalLeavesTheOutputFolderAsItWas) {
    // Four times the speech is meant to keep the effect busy for longer than the second after
    // which the signal comes.
    Shell("mkdir out && sox speech.wav speech.wav speech.wav speech.wav long.wav");
    std::ofstream(m_folder / "out/kept.wav") << "precious";
    for (const std::string signal : {"TERM", "INT"}) {
        for (const std::string output : {"new.wav", "kept.wav"}) {
            SCOPED_TRACE(signal + " " + output);
            // Built by hand and not through Host, so that timeout starts the program itself and
            // sends the signal to it.
            const CommandResult result = Shell("timeout -s " + signal + " 1 " +
                                               (BuildFolder() / "bin/sonavex-host").string() +
                                               " apply de-click-ar long.wav out/" + output);
            // timeout gives 124 when the time ran out. Any other status would mean that the host
            // ended before the signal, and the checks below would say nothing about an
            // interruption.
            EXPECT_EQ(result.status, 124);
            // Only kept.wav may be there, so neither new.wav nor a file for work in progress has
            // stayed.
            EXPECT_EQ(CountEntries(m_folder / "out"), 1u);
            EXPECT_EQ(ReadFile(m_folder / "out/kept.wav"), "precious");
        }
    }
}

TEST_F(SoundTool, TakesOffTheEffectsDelayUnlessAskedToKeepIt) {
    Shell("sox speech.wav -r 96000 speech96.wav && sox speech.wav -r 44100 speech44.wav");
    struct Run {
        std::string effect, input;
        bool isLateByItself;  // denoise-general and de-wind align their own output at every rate
    };
    const Run runs[] = {{"de-click", "speech44.wav", true},
                        {"de-click", "speech.wav", true},
                        {"denoise-general", "speech96.wav", false},
                        {"de-wind", "speech96.wav", false}};
    for (const auto& [effect, input, isLateByItself] : runs) {
        SCOPED_TRACE(effect + " " + input);
        ASSERT_EQ(Host("apply " + effect + " " + input + " out.wav").status, 0);
        const Signal in = Samples(input);
        // Within a frame: de-click's low-pass delays by 9.5 frames at 48 kHz, which no whole
        // number of frames takes off exactly.
        EXPECT_LE(std::abs(BestLag(in, Samples("out.wav"), 100)), 1);
        // The frames taken off at the start have to be made up at the end, or the file would come
        // out shorter by the delay.
        EXPECT_EQ(Frames("out.wav"), Frames(input));
        ASSERT_EQ(Host("apply " + effect + " " + input + " kept.wav --keep-delay").status, 0);
        // With the delay kept, de-click has to be late by more than 5 frames, which also shows
        // that the check above had something to take off. The other two stay aligned either way.
        if (isLateByItself)
            EXPECT_GT(BestLag(in, Samples("kept.wav"), 100), 5);
        else
            EXPECT_LE(std::abs(BestLag(in, Samples("kept.wav"), 100)), 1);
    }
}

TEST_F(SoundTool, RemixJoinsAreNoLouderThanTheMusicAroundThemAndNoneIsEmpty) {
    // The song over a deep held note, whose phase the repetitions do not share: a hard cut steps
    // by up to twice the note's height, four times the largest step of the music around.
    Shell("sox -D -n -r 44100 -c 2 note.wav synth 12 sine 41.5 vol 0.45");
    Shell("sox -D -m -v 0.5 song.wav -v 1 note.wav held.wav");
    const Signal song = Samples("held.wav");
    const auto framesOf = [](double seconds) {
        return static_cast<std::size_t>(std::lround(seconds * 44100));
    };
    // The effect's plan for 11 s begins with a segment of no length.
    int joins = 0;
    for (const std::string target : {"11", "20", "30"}) {
        SCOPED_TRACE(target);
        const CommandResult result =
            Host("apply remix held.wav out.wav --set target-length=" + target);
        ASSERT_EQ(result.status, 0);
        const Signal remix = Samples("out.wav");
        std::istringstream lines(result.output);
        std::string line;
        // The first line of the report is no segment, so it is read and dropped.
        std::getline(lines, line);
        // at is the frame of the output where the next segment begins, and leaving is the frame of
        // the song where the last one ended.
        std::size_t at = 0;
        std::size_t leaving = 0;
        // Each row is a start, a word, an end and a word, and the words are read into line and
        // ignored. The loop ends at the first row that does not fit.
        for (double start = 0, end = 0; lines >> start >> line >> end >> line;) {
            EXPECT_GT(end, start);
            const std::size_t entering = framesOf(start);
            // The first segment has no join before it, and one that starts where the last ended
            // plays straight on. With 0 to 4 s and then 6 to 10 s, the join is at output frame
            // 176400, between song frames 176400 and 264600.
            if (at > 0 && entering != leaving) {
                ++joins;
                // Each side's music, 50 ms on either side of where the join leaves and enters it.
                const std::size_t around = framesOf(0.05);
                const double music = std::max(LargestStep(song, leaving, around),
                                              LargestStep(song, entering, around));
                EXPECT_LE(LargestStep(remix, at, around), 2 * music) << at;
            }
            // Moved on only after the check, which needs the old values. In that example at
            // becomes 176400 + 176400 = 352800, or 8 s.
            at += framesOf(end) - entering;
            leaving = framesOf(end);
        }
        EXPECT_NEAR(static_cast<double>(remix.size()), static_cast<double>(at), 6);
    }
    // Counted over all three lengths, so that the test cannot pass because the report had no joins
    // to check.
    EXPECT_GE(joins, 10);
}

TEST(ParameterNotes, EachNamesARealParameterOfItsEffect) {
    // What the user may set of each effect, and the options that any effect's recipe reads.
    std::set<std::pair<std::string_view, std::string_view>> settable;
    // Both sets hold views and no copies, so they are good only as long as the catalogue's text.
    std::set<std::string_view> options;
    for (const host::EffectEntry& entry : host::Catalogue()) {
        for (const std::string_view parameter : host::Split(entry.parameters)) {
            // A parameter whose name starts with a dot is not one that the user may set, so a note
            // on it fails the test.
            if (!parameter.starts_with('.')) settable.emplace(entry.name, parameter);
        }
        for (const std::string_view option : host::Split(entry.options)) {
            // An option may carry a value after an equals sign, and only the part before it is the
            // name. Without the sign, find gives npos and substr keeps the whole.
            const std::string_view name = option.substr(0, option.find('='));
            settable.emplace(entry.name, name);
            options.insert(name);
        }
    }
    for (const host::ParameterNote& note : host::ParameterNotes()) {
        // A note without an effect speaks of an option, so it is enough that some effect in the
        // catalogue has it. Any other note has to match the pair of effect and parameter.
        if (note.effect.empty()) {
            EXPECT_TRUE(options.contains(note.parameter)) << note.parameter;
        } else {
            EXPECT_TRUE(settable.contains({note.effect, note.parameter}))
                << note.effect << " " << note.parameter;
        }
    }
}

}  // namespace
}  // namespace sonavex::test
