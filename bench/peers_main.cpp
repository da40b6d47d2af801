// Prints a table of each effect's speed beside that of the nearest filter of a general audio tool,
// on the same audio. A tool's start-up and file time is measured apart and taken off. An argument
// selects the cases whose names start with it.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <utility>

#include "bench/effect_case.h"
#include "bench/peers.h"

namespace sonavex::bench {
namespace {

constexpr int kRuns = 3;

// Other work on the machine can only add time, so the shortest of kRuns runs is closest to the
// true cost.
template <typename Run>
double Fastest(Run run) {
    double best = run();
    for (int i = 1; i < kRuns; ++i) best = std::min(best, run());
    return best;
}

// Wall time of the whole command, the shell's start included; PeerSeconds cancels that part out.
// Error output is merged in so that the exception can show it.
double SecondsOf(const test::ScratchFolder& folder, const std::string& command) {
    const auto start = std::chrono::steady_clock::now();
    const test::CommandResult result =
        test::RunCommand("cd " + folder.Path().string() + " && " + command + " 2>&1");
    if (result.status != 0) throw std::runtime_error(command + ": " + result.output);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void WriteInputFile(const test::ScratchFolder& folder, const host::Clip& clip) {
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before sox reads it.
    std::ofstream(folder / "in.raw", std::ios::binary)
        .write(reinterpret_cast<const char*>(clip.Bytes().data()), std::ssize(clip.Bytes()));
    const AudioFormat& format = clip.Format();
    // Raw samples carry no header, so sox has to be told the rate, channels, width and encoding.
    SecondsOf(folder, "sox -r " + std::to_string(format.nSamplesPerSec) + " -c " +
                          std::to_string(format.nChannels) + " -b " +
                          std::to_string(format.wBitsPerSample) +
                          (IsFloatFormat(format) ? " -e float" : " -e signed") + " in.raw in.wav");
}

double PeerSeconds(const Peer& peer, const test::ScratchFolder& folder) {
    const auto secondsWith = [&](std::string_view filter) {
        return Fastest([&] {
            return SecondsOf(folder,
                             std::string(peer.tool.before).append(filter).append(peer.tool.after));
        });
    };
    // If the filter takes 0.50 s and the idle run 0.12 s, the filter's own work is 0.38 s. For a
    // very fast filter the difference can be about zero or even negative, which PrintRows allows
    // for.
    return secondsWith(peer.filter) - secondsWith(peer.tool.idleFilter);
}

// The target picks the least length: 400 asks for 120 s, 50 for 30 s and 8 for 10 s. A case whose
// own length is greater keeps it.
void PrintRows(const EffectCase& effectCase) {
    // Long enough for a fast tool's work to stand out from its start-up.
    const double seconds = std::max(effectCase.seconds, effectCase.target >= 200  ? 120.0
                                                        : effectCase.target >= 30 ? 30.0
                                                                                  : 10.0);
    PreparedCase prepared(effectCase, seconds);
    // Nothing is taken off here, since Run counts the time inside the effect alone.
    const double ours = Fastest([&] { return prepared.Run(); });
    std::string start = "| " + effectCase.Name() + " | " +
                        std::to_string(static_cast<long>(effectCase.target)) + " | " +
                        std::to_string(static_cast<long>(seconds / ours)) + " |";
    const test::ScratchFolder folder;
    bool hasPeer = false;
    for (const Peer& peer : kPeers) {
        if (peer.effectCase != effectCase.Name()) continue;
        // exchange answers the old value, so the file is written for the first matching peer and
        // reused by the others; a case without peers writes none.
        if (!std::exchange(hasPeer, true)) WriteInputFile(folder, prepared.Input());
        const double theirs = PeerSeconds(peer, folder);
        std::printf("%s %s |", start.c_str(), peer.label);
        constexpr double kResolutionSeconds = 0.003;
        // This also keeps zero and negative times out of the division. For 120 s of audio, 0.6 s
        // theirs and 0.3 s ours print a peer's speed of 200 and a ratio of 2.00; above 1 the
        // effect is the faster.
        theirs > kResolutionSeconds
            ? std::printf(" %.0f | %.2f |\n", seconds / theirs, theirs / ours)
            : std::printf(" too short to time | |\n");
        // Further peers of the same case leave its first three columns blank.
        start = "| | | |";
    }
    if (!hasPeer) std::printf("%s | | |\n", start.c_str());
    // Shows each case as soon as it is done, even when the output goes to a file or a pipe.
    std::fflush(stdout);
}

}  // namespace
}  // namespace sonavex::bench

int main(int argc, char** argv) {
    std::puts(
        "| Case | Target | Sonavex | Peer | Peer's speed | Sonavex / peer "
        "|\n|---|--:|--:|---|--:|--:|");
    for (const auto& effectCase : sonavex::bench::EffectCases::All()) {
        // A prefix can select more than one effect: "noise" takes noise/white, noise-gate and
        // noise-reduction.
        if (argc < 2 || effectCase.Name().starts_with(argv[1]))
            sonavex::bench::PrintRows(effectCase);
    }
}
