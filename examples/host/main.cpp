// A small host that runs any Sonavex effect on a sound file.

#include <CLI/CLI.hpp>
#include <unistd.h>

#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>

#include "demonstration.h"
#include "describe.h"
#include "driver/catalogue.h"
#include "ending.h"
#include "on_time.h"
#include "probe.h"
#include "sound_file.h"

namespace sonavex::host {
namespace {

// CLI11 writes into these fields by reference while it parses, so the object must outlive the
// parser's run. Several subcommands bind the same field, such as effect, which works because at
// most one subcommand is accepted per run. An empty string means that the argument was not given.
struct Arguments {
    std::string effect;
    std::string input;
    std::string output;
    std::string reference;
    std::string load;
    std::string save;
    std::vector<std::string> settings;
    bool keepDelay = false;
};

void Warn(const std::string& warning) {
    if (!warning.empty()) std::cerr << "sonavex-host: warning: " << warning << '\n';
}

std::vector<uint8_t> LoadRecord(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::vector<uint8_t> record(std::istreambuf_iterator<char>(file), {});
    // A file that cannot be opened and one of zero length both end here, since the iterators yield
    // nothing in either case.
    if (record.empty()) throw Error("cannot read " + path);
    return record;
}

void SaveRecord(const std::string& path, const std::vector<uint8_t>& record) {
    // Checked before the temporary file is made, so an empty record touches nothing on disk.
    if (record.empty()) throw Error("the effect has learnt nothing to save");
    TemporaryFile temporary(path);
    std::ofstream file(temporary.Path(), std::ios::binary);
    file.write(reinterpret_cast<const char*>(record.data()), std::ssize(record));
    // Closing flushes the buffer, so a late failure such as a full disk shows in the stream's
    // state before Commit is reached.
    file.close();
    if (!file) throw Error("cannot write " + path);
    temporary.Commit();
}

// The function returned is empty when stderr is not a terminal, so it must be tested before it is
// called.
std::function<void(double)> ProgressOnTerminal() {
    if (!isatty(STDERR_FILENO)) return {};
    // The last percentage printed lives in the closure and starts at -1, so that 0 % is shown too.
    // Calls with 0.421 and 0.429 both give 42, and the second prints nothing.
    return [shown = -1](double done) mutable {
        const auto percent = static_cast<int>(100 * done);
        if (std::exchange(shown, percent) == percent) return;
        // The carriage return lets each figure overwrite the one before; at 100 the five blanks
        // wipe out "99 %".
        std::cerr << (percent < 100 ? std::to_string(percent) + " %\r" : "     \r");
    };
}

/// Stands in for the output file that the user left out. Audio is a mistake, unless it comes after
/// a report, for which the effect may have been run alone (as de-hum's detection is).
class NoOutput final : public Sink {
public:
    NoOutput(std::string_view effect, const std::ostringstream& report)
        : m_effect(effect), m_report(report) {}

    void Write(const AudioFormat&, std::span<const uint8_t> block) override {
        // The report is looked at on each write, so text that arrives before the first audio is
        // enough to let it pass. Empty blocks pass in any case.
        if (!block.empty() && m_report.view().empty())
            throw Error(std::string(m_effect) + " gives audio; name an output file to write it to");
    }

private:
    std::string_view m_effect;
    const std::ostringstream& m_report;
};

void Apply(const Library& library, const Arguments& arguments) {
    const EffectEntry& entry = FindEffect(arguments.effect);
    FileSource input(arguments.input, entry.samples);
    Warn(input.Warning());
    Request request{.settings = arguments.settings,
                    .mayLearnFromInput = false,
                    .onProgress = ProgressOnTerminal()};
    // Declared outside the condition because the request keeps only a pointer to it, which must
    // stay valid until Run returns.
    std::optional<FileSource> reference;
    if (!arguments.reference.empty())
        request.reference = &reference.emplace(arguments.reference, entry.samples);
    if (!arguments.load.empty()) request.record = LoadRecord(arguments.load);

    // Told only once all went well, so that a mistake gives one line.
    std::ostringstream report;
    NoOutput nowhere(entry.name, report);
    std::optional<FileSink> file;
    if (!arguments.output.empty())
        file.emplace(arguments.output, entry.samples == Samples::kFloat ? input.Encoding() : 0);
    // The cast gives both arms the common type Sink&, without which the conditional would not
    // compile.
    Sink& output = file ? static_cast<Sink&>(*file) : nowhere;
    // A file tool's output is on time: the effect's own delay, where it has a fixed one, is taken
    // off unless the user keeps it.
    const long delayFrames =
        file && !arguments.keepDelay && input.Frames() > 0
            ? MeasureFixedDelay(library, entry, arguments.settings, input.Format()).value_or(0)
            : 0;
    // Clamped because a negative delay would turn into a huge unsigned count.
    OnTime onTime(input, output, static_cast<std::size_t>(std::max(delayFrames, 0L)));
    // With a delay, the same OnTime object serves as source and sink. For 480 frames of delay and
    // 48000 of input, the effect reads 48480 frames, and the first 480 it gives are dropped.
    const Outcome outcome = delayFrames > 0 ? Run(library, entry, request, onTime, onTime, report)
                                            : Run(library, entry, request, input, output, report);

    // No audio from an input that has frames is an error. An input without frames gets an empty
    // block instead, which passes the format on to the output.
    if (file && !file->HasStarted()) {
        if (input.Frames() > 0)
            throw Error(arguments.effect + " gives no audio here; leave out the output file");
        file->Write(input.Format(), {});
    }
    // Saved before the output is committed, so a record that cannot be stored also keeps the sound
    // file from being committed.
    if (!arguments.save.empty()) SaveRecord(arguments.save, outcome.record);
    if (file) file->Commit();
    std::cout << report.str();
    if (file) Warn(file->FullScaleWarning());
}

int Main(int argc, char** argv) {
    Arguments arguments;
    CLI::App app(
        "Runs Sonavex effects on sound files. Without arguments it gives a demonstration.");
    app.require_subcommand(0, 1);
    const CLI::App* list = app.add_subcommand("list", "Lists the effects");
    CLI::App* info = app.add_subcommand("info", "Shows an effect's parameters");
    info->add_option("effect", arguments.effect, "Name or id")->required();
    CLI::App* probe =
        app.add_subcommand("probe", "Tries which formats an effect takes, and its delay");
    probe->add_option("effect", arguments.effect, "Name or id")->required();
    CLI::App* ending = app.add_subcommand("ending", "Measures how an effect's stream ends");
    ending->add_option("effect", arguments.effect, "Name or id")->required();
    ending->add_option("--set", arguments.settings, "NAME=VALUE, as 'info' lists them")
        ->allow_extra_args(false);
    CLI::App* apply = app.add_subcommand("apply", "Runs an effect on a file");
    apply->add_option("effect", arguments.effect, "Name or id")->required();
    apply->add_option("in", arguments.input, "Sound file to read")->required();
    apply->add_option("out", arguments.output, "Sound file to write");
    // A vector option would otherwise go on taking values, and "--set a=1 in.wav" would lose its
    // input file to the settings.
    apply->add_option("--set", arguments.settings, "NAME=VALUE, as 'info' lists them")
        ->allow_extra_args(false);
    apply->add_option("--reference", arguments.reference, "Recording to learn from");
    apply->add_option("--save", arguments.save, "File to store the learnt profile or analysis in");
    apply->add_option("--load", arguments.load, "Stored profile or analysis to use");
    apply->add_flag("--keep-delay", arguments.keepDelay,
                    "Leave the effect's delay in the output, which is otherwise taken off");
    try {
        app.parse(argc, argv);
    } catch (const CLI::Success& asked) {
        // Requests for help arrive as exceptions as well. Success derives from ParseError, so it
        // has to be caught first.
        return app.exit(asked);
    } catch (const CLI::ParseError& mistake) {
        // Every mistake ends as the host's own do, with a pointer to the help of its command.
        const std::vector<CLI::App*> commands = app.get_subcommands();
        const std::string command = commands.empty() ? "" : commands.front()->get_name() + " ";
        std::cerr << "sonavex-host: " << mistake.what() << "; 'sonavex-host " << command
                  << "--help' says what it takes\n";
        return 1;
    }

    // Created only after parsing, so help and mistakes on the command line are answered without
    // the library.
    const Library library(DefaultLibraryFile());
    if (*list) {
        ListEffects(std::cout);
    } else if (*info) {
        DescribeEffect(library, FindEffect(arguments.effect), std::cout);
    } else if (*probe) {
        ProbeEffect(library, FindEffect(arguments.effect), std::cout);
    } else if (*ending) {
        DescribeEnding(library, FindEffect(arguments.effect), arguments.settings, std::cout);
    } else if (*apply) {
        Apply(library, arguments);
    } else {
        Demonstrate(library, std::cout);
    }
    return 0;
}

}  // namespace
}  // namespace sonavex::host

int main(int argc, char** argv) {
    try {
        return sonavex::host::Main(argc, argv);
    } catch (const std::exception& error) {
        std::cerr << "sonavex-host: " << error.what() << '\n';
        return 1;
    }
}
