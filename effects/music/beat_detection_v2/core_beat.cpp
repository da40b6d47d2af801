/*
 * Finds low-band onsets and noise bursts in a stream of samples. Process mixes the input to mono
 * and cuts it into overlapping frames; each frame's spectrum goes through two estimators, whose
 * slices yield one value per feature window. Decide then compares window entries with thresholds
 * drawn from the whole window and passes candidates to m_events, from which GetResult hands them
 * out. The rings of spectra and slices move in step with the windows, so that one index k means
 * the same frame in all of them. Init must succeed first, a null block ends the stream, and a
 * mutex guards each public call after construction.
 */
#include <algorithm>
#include <cmath>
#include <cstring>

#include "effects/music/beat_detection_v2/core_beat_imp.h"

namespace sonavex::CoreBeat {
namespace {

/// One sample as a float; a sample that is not finite counts as silence.
template <int32_t kBits>
float LoadSample(const uint8_t* bytes) {
    if constexpr (kBits == 8) {
        // Maps 0..255 to about -0.99..1, with 127 as zero.
        return (static_cast<float>(bytes[0]) - 127.0f) / 128.0f;
    } else if constexpr (kBits == 16) {
        int16_t value;
        // Copied bytewise, because the input need not be aligned for the sample type.
        std::memcpy(&value, bytes, sizeof(value));
        return static_cast<float>(value) / 32768.0f;
    } else {
        float value;
        std::memcpy(&value, bytes, sizeof(value));
        return std::isfinite(value) ? value : 0.0f;
    }
}

template <int32_t kBits>
void MixToMono(const uint8_t* bytes, std::size_t frames, int32_t channels, float* mono) {
    constexpr std::size_t kBytes = kBits / 8;
    const auto count = static_cast<std::size_t>(channels);
    const auto divisor = static_cast<float>(channels);
    for (std::size_t frame = 0; frame < frames; ++frame, bytes += kBytes * count) {
        float sum = 0.0f;
        for (std::size_t c = 0; c < count; ++c) sum += LoadSample<kBits>(bytes + kBytes * c);
        // The mean of the channels, so that the level does not grow with their number.
        mono[frame] = sum / divisor;
    }
}

// Gives each slot a vector of zeros. The ring must already have its length, and its position
// stays, which keeps rings that advance together aligned.
void ResizeSlots(CircularBuffer<std::vector<float>>& ring, int32_t length) {
    ring.Reset();
    for (int32_t slot = 0; slot < ring.Length(); ++slot)
        ring.At(slot).assign(static_cast<std::size_t>(length), 0.0f);
}

/// (20 log10 x - floor) / (ceiling - floor), within 0..1; a zero x gives 0.
float Strength(float level, float floorDb, float ceilingDb) {
    // The negated test also catches NaN. For a level of 0.1 with limits of -30 and 0 dB, the
    // result is (-20 + 30) / 30, about 0.33.
    if (!(level > 0.0f)) return 0.0f;
    const float db = 20.0f * std::log10(level);
    return std::clamp((db - floorDb) / (ceilingDb - floorDb), 0.0f, 1.0f);
}

constexpr float kLowFloorDb = -30.0f;
constexpr float kLowCeilingDb = 0.0f;
constexpr float kNoiseFloorDb = -65.0f;
constexpr float kNoiseCeilingDb = -30.0f;
constexpr float kRisingShare = 0.7f;  // of noise-like bins that rose, for a noise burst
// Applied to the product of 16 band means, so doubling each bin raises the noise feature by 2 to
// the power 2.4, about 5.3 times.
constexpr float kNoiseExponent = 0.15f;
// Relative to the sum of the FFT window: -30 dB is a factor of about 0.032.
constexpr double kMinLowPeakDb = -30.0;
constexpr int32_t kFramesOfStrength = 4;

}  // namespace

std::unique_ptr<CoreBeatEngine> CreateCoreBeat() {
    return std::make_unique<CoreBeatImp>();
}

CoreBeatImp::CoreBeatImp() : m_fft(CreateIPPFFT()) {}

// All refusals come before the first assignment, so a failed call leaves the running configuration
// and stream as they were. Success always starts a new stream.
int32_t CoreBeatImp::Init(int32_t sampleRate, int32_t bitsPerSample, int32_t channels) {
    const std::lock_guard lock(m_mutex);
    if (sampleRate < 1 || bitsPerSample < 1 || channels < 1) return kBadArgument;
    if (bitsPerSample != 8 && bitsPerSample != 16 && bitsPerSample != 32) return kUnsupported;
    const std::optional<BeatConfig> config = BeatConfig::ForRate(sampleRate);
    if (!config) return kUnsupported;

    m_config = *config;
    m_bitsPerSample = bitsPerSample;
    m_channels = channels;
    m_delay = m_config.EstimatorDelay();
    m_ringLength = m_config.RingLength();

    for (SlidingWindow* window :
         {&m_features.energy, &m_features.energyRise, &m_features.degree, &m_features.noiseEnergy,
          &m_features.risingShare, &m_features.noise})
        window->Resize(m_config.window);

    m_fft->Init(static_cast<std::size_t>(m_config.fftSize));
    // Needs the FFT set up for the new size, since the window sum depends on it.
    m_minLowPeak = static_cast<float>(m_fft->GetWindowSum() * std::pow(10.0, kMinLowPeakDb / 20));

    // The slice starts one bin below the band, because the onset measure reads both neighbours of
    // each bin. At 44100 Hz it covers bins 1..8 for the band 2..7.
    m_lowEstimator.Init(m_config.lowFirstBin - 1, m_config.LowSliceLength(),
                        m_config.lowTemporalWindow, m_config.lowSpectralWindow,
                        SpectralEdge::kClamped, Combination::kSoftMask);
    // Two extra bins on each side here, because the noise test reads as far as j - 2 and j + 2.
    m_noiseEstimator.Init(m_config.noiseFirstBin - 2, m_config.NoiseSliceLength(),
                          m_config.noiseTemporalWindow, m_config.noiseSpectralWindow,
                          SpectralEdge::kZeroPadded, Combination::kSoftMask);
    // Equal lengths, and one Advance per frame in each, let the same index name the same frame in
    // all three rings.
    m_spectra.Resize(m_ringLength);
    m_lowSlices.Resize(m_ringLength);
    m_noiseSlices.Resize(m_ringLength);
    m_events.SetMinDistance(m_config.minEventDistance);
    ResetStream();
    return kOk;
}

int32_t CoreBeatImp::Reset() {
    const std::lock_guard lock(m_mutex);
    ResetStream();
    return kOk;
}

// Expects the mutex to be held; Init calls this and not Reset, which would lock again. Sizes come
// from m_config, so the configuration must be in place before it runs.
void CoreBeatImp::ResetStream() {
    m_framesAnalysed = 0;
    m_firstDecision = true;
    m_ended = false;
    // The first frame is centred on the first sample.
    m_input.assign(static_cast<std::size_t>(m_config.fftSize / 2), 0.0f);
    ResizeSlots(m_spectra, m_config.fftSize / 2);
    for (SlidingWindow* window :
         {&m_features.energy, &m_features.energyRise, &m_features.degree, &m_features.noiseEnergy,
          &m_features.risingShare, &m_features.noise})
        window->Reset();
    ResizeSlots(m_lowSlices, m_config.LowSliceLength());
    m_lowEstimator.Reset();
    ResizeSlots(m_noiseSlices, m_config.NoiseSliceLength());
    m_noiseEstimator.Reset();
    m_events.Clear();
}

int32_t CoreBeatImp::Process(const uint8_t* bytes, int32_t byteCount) {
    const std::lock_guard lock(m_mutex);
    // A successful Init leaves an odd window, so zero means that none has succeeded yet.
    if (m_config.window == 0) return kNotInitialised;
    if (byteCount < 0) return kBadArgument;
    if (!bytes) {
        Flush();
        return kOk;
    }
    const auto frameBytes =
        static_cast<std::size_t>(m_bitsPerSample / 8) * static_cast<std::size_t>(m_channels);
    // Bytes beyond the last whole sample frame are dropped, not kept for the next call: 1023 bytes
    // of 16-bit stereo give 255 frames and lose 3 bytes.
    AppendMono(bytes, static_cast<std::size_t>(byteCount) / frameBytes);
    AnalyseFrames();
    return kOk;
}

void CoreBeatImp::AppendMono(const uint8_t* bytes, std::size_t frames) {
    const std::size_t start = m_input.size();
    m_input.resize(start + frames);
    float* mono = m_input.data() + start;
    switch (m_bitsPerSample) {
        case 8: MixToMono<8>(bytes, frames, m_channels, mono); break;
        case 16: MixToMono<16>(bytes, frames, m_channels, mono); break;
        // Init admits only 8, 16 and 32 bits, so this is the 32-bit case.
        default: MixToMono<32>(bytes, frames, m_channels, mono); break;
    }
}

// Analyses as many whole frames as the input holds and leaves the rest for the next call. Once the
// windows are full, each new frame brings one entry to the centre, where it is judged with as many
// entries before it as after it: 129 on each side at 44100 Hz.
void CoreBeatImp::AnalyseFrames() {
    const auto fftSize = static_cast<std::size_t>(m_config.fftSize);
    const int32_t centre = m_config.window / 2;
    std::size_t offset = 0;
    for (; offset + fftSize <= m_input.size(); offset += static_cast<std::size_t>(m_config.hop)) {
        AnalyseFrame(m_input.data() + offset);
        // At 44100 Hz judging starts with frame 20 + 259 = 279.
        if (m_framesAnalysed < m_config.DecisionStart() + m_config.window) continue;
        // The windows are full for the first time: judge their first half too.
        if (std::exchange(m_firstDecision, false)) Decide(0, centre);
        Decide(centre, centre + 1);
    }
    // Drops only what no later frame needs. Frames overlap by three quarters, so the samples from
    // the next frame's start onward must stay.
    m_input.erase(m_input.begin(), m_input.begin() + static_cast<std::ptrdiff_t>(offset));
}

void CoreBeatImp::Flush() {
    // A second null block finds the stream ended and judges nothing twice.
    if (std::exchange(m_ended, true)) return;
    // Judges the second half of the windows, which no later frame will bring to the centre.
    Decide(m_firstDecision ? m_config.DecisionStart() : m_config.window / 2, m_config.window);
    // Then the frames at the end of the stream, which lack features: silence after the end
    // brings them into the windows, and only they are judged, against the windows as they stand.
    const int32_t tailFrames = AnalyseTail();
    // Each tail frame pushed one entry into the windows, so the newest tailFrames entries are the
    // ones to judge. The lower bound keeps the index valid when the tail is longer than the
    // window.
    Decide(std::max(m_config.window - tailFrames, 0), m_config.window);
}

int32_t CoreBeatImp::AnalyseTail() {
    const auto fftSize = static_cast<std::size_t>(m_config.fftSize);
    const auto hop = static_cast<std::size_t>(m_config.hop);
    // The frames to come whose centre lies in the stream, and those analysed that wait for the
    // next frames' noise estimates.
    const std::size_t centred =
        m_input.size() > fftSize / 2 ? (m_input.size() - fftSize / 2 + hop - 1) / hop : 0;
    // With 1800 samples left at 44100 Hz, two frames are centred in the stream, at 1024 and 1536.
    // With a delay of 15 that makes 19 frames, and entries 240..258 are judged.
    const std::size_t frames = centred + 2 + static_cast<std::size_t>(m_delay);
    m_input.resize(std::max(m_input.size(), fftSize + (frames - 1) * hop), 0.0f);
    for (std::size_t f = 0; f < frames; ++f) AnalyseFrame(m_input.data() + f * hop);
    m_input.clear();
    return static_cast<int32_t>(frames);
}

void CoreBeatImp::AnalyseFrame(const float* samples) {
    const auto fftSize = static_cast<std::size_t>(m_config.fftSize);
    m_fft->ForwardMagnitude({samples, fftSize});
    // Writes over the oldest spectrum in place; the Advance that follows makes that slot the
    // newest, so nothing is moved.
    m_fft->Magnitude(m_spectra.At(0));
    m_spectra.Advance();
    ++m_framesAnalysed;
    MeasureLowBand();
    MeasureNoiseBand();
}

void CoreBeatImp::MeasureLowBand() {
    // Must advance once per frame like the spectra, or the slices would no longer line up with
    // them.
    m_lowSlices.Advance();
    // The estimate lags the newest spectrum by half the temporal window, so it goes into the slot
    // of the frame it describes: index -8 for a window of 15.
    m_lowEstimator.Process(m_spectra.At(-1), m_lowSlices.At(-(m_config.lowTemporalWindow / 2 + 1)));

    // The newest frame that has a following slice from both estimators. In a ring of window + 1 +
    // m_delay slots this is index window - 1, the same as the newest entry of the feature windows:
    // -17 and 258 at 44100 Hz.
    const int32_t t = -2 - m_delay;
    const std::vector<float>& now = m_lowSlices.At(t);
    const std::vector<float>& next = m_lowSlices.At(t + 1);
    const std::vector<float>& before = m_lowSlices.At(t - 1);
    const std::vector<float>& twoBefore = m_lowSlices.At(t - 2);
    const std::size_t last = now.size() - 2;  // slice indices 1..last are bins b44..b160

    float energy = 0.0f;
    for (std::size_t i = 1; i <= last; ++i) energy += now[i];
    m_features.energy.Push(energy);
    // The energy was pushed just above, so -1 is this frame and -2 the one before.
    m_features.energyRise.Push(energy - m_features.energy.At(-2));

    // A bin rises out of what the last two frames held, and stays up in the next frame.
    float degree = 0.0f;
    for (std::size_t i = 1; i <= last; ++i) {
        const float held = std::max({before[i - 1], before[i], before[i + 1], twoBefore[i]});
        const float stays = std::min({next[i - 1], next[i], next[i + 1]});
        // With held = 1, now = 3, next = 4 and a lowest next neighbour of 2, the bin adds 4 - 1 =
        // 3. Neighbouring bins count in held, so a tone that drifts by one bin is not taken for a
        // new one.
        if (stays > held && now[i] > held) degree += std::max(now[i], next[i]) - held;
    }
    m_features.degree.Push(degree);
}

void CoreBeatImp::MeasureNoiseBand() {
    m_noiseSlices.Advance();
    m_noiseEstimator.Process(m_spectra.At(-1),
                             m_noiseSlices.At(-(m_config.noiseTemporalWindow / 2 + 1)));

    const int32_t t = -2 - m_delay;
    const std::vector<float>& now = m_noiseSlices.At(t);
    const std::vector<float>& next = m_noiseSlices.At(t + 1);
    const std::vector<float>& before = m_noiseSlices.At(t - 1);
    const auto bandWidth = static_cast<std::size_t>(m_config.noiseBandWidth);

    // A product over the bands, so a single band without noise-like bins makes the noise feature
    // zero: a burst has to fill the whole range.
    float product = 1.0f;
    float total = 0.0f;
    int32_t qualifying = 0;
    int32_t rising = 0;
    for (std::size_t band = 0; band < BeatConfig::kNoiseBands; ++band) {
        float bandSum = 0.0f;
        for (std::size_t j = 2 + band * bandWidth; j < 2 + (band + 1) * bandWidth; ++j) {
            // Noise-like: not a peak that stands out of its neighbours in time and frequency.
            const float up = (before[j + 1] + next[j + 1] + now[j + 1] + now[j + 2]) * 0.25f;
            const float down = (before[j - 1] + next[j - 1] + now[j - 1] + now[j - 2]) * 0.25f;
            const float half = 0.5f * now[j];
            // In a flat spectrum of ones, 0.5 is below 1 and the bin counts. A lone peak of 10
            // among ones has a half of 5 and does not. A silent bin fails too, as 0 is not below
            // 0.
            if (!(half < up && half < down)) continue;
            ++qualifying;
            bandSum += now[j];
            total += now[j];
            if (now[j] - before[j] > 0.0f) ++rising;
        }
        // Divides by the full band width, not by the bins that qualified, so a band with few
        // noise-like bins scores low.
        product *= bandSum / static_cast<float>(bandWidth);
    }
    m_features.noise.Push(std::pow(product, kNoiseExponent));
    m_features.noiseEnergy.Push(total);
    // Without noise-like bins nothing rose.
    m_features.risingShare.Push(
        qualifying > 0 ? static_cast<float>(rising) / static_cast<float>(qualifying) : 0.0f);
}

// Each threshold is the window's mean plus one or two standard deviations, so it follows the
// loudness of the music. The list fills the struct by position and must keep the order of its
// members.
CoreBeatImp::Thresholds CoreBeatImp::CurrentThresholds() const {
    const auto above = [](const SlidingWindow& window, float deviations) {
        return window.Mean() + deviations * window.StdDev();
    };
    return {above(m_features.degree, 2.0f), above(m_features.energy, 1.0f),
            above(m_features.energyRise, 1.0f), above(m_features.noise, 1.0f),
            above(m_features.noiseEnergy, 2.0f)};
}

// Judges the entries from firstIndex up to, but not including, endIndex. The thresholds are taken
// once for the whole range, since each deviation walks through an entire window. One frame may
// yield a candidate of both kinds.
void CoreBeatImp::Decide(int32_t firstIndex, int32_t endIndex) {
    const Thresholds thresholds = CurrentThresholds();
    for (int32_t k = firstIndex; k < endIndex; ++k) {
        if (m_dump.IsOpen()) DumpDecision(k, thresholds);
        if (IsLowOnset(k, thresholds)) {
            m_events.AddCandidate(EventKind::kLowOnset, {CandidateFrame(k), LowOnsetStrength(k),
                                                         m_features.energy.At(k)});
        }
        if (IsNoiseBurst(k, thresholds)) {
            m_events.AddCandidate(EventKind::kNoiseBurst, {CandidateFrame(k), NoiseBurstStrength(k),
                                                           m_features.risingShare.At(k)});
        }
    }
}

bool CoreBeatImp::IsLowOnset(int32_t k, const Thresholds& th) const {
    const std::vector<float>& slice = m_lowSlices.At(k);
    // An absolute floor: in near silence the relative thresholds sink along with the signal and
    // would let tiny rises through.
    if (!(*std::max_element(slice.begin() + 1, slice.end()) > m_minLowPeak)) return false;

    const SlidingWindow& degree = m_features.degree;
    const float peak = degree.At(k);
    for (int32_t j = 1; j <= m_config.degreePeakRange; ++j) {
        // Equal neighbours are allowed, so two frames that share the highest degree both pass. The
        // threshold test sits inside the loop and relies on a range of at least 1, which the
        // listed rates give.
        if (th.degree > peak || degree.At(k + j) > peak || degree.At(k - j) > peak) return false;
    }

    const SlidingWindow& energy = m_features.energy;
    const SlidingWindow& rise = m_features.energyRise;
    // Both conditions must hold in the same frame, though that frame may lie up to energyRange
    // away from k on either side.
    const auto risesAt = [&](int32_t i) {
        return energy.At(i) > th.energy && rise.At(i) > th.energyRise;
    };
    bool rises = false;
    for (int32_t j = 0; j <= m_config.energyRange && !rises; ++j)
        rises = risesAt(k - j) || risesAt(k + j);
    // A neighbouring frame must show a rise as well, which refuses a lone spike and also a stretch
    // where all degrees are zero.
    return rises && (degree.At(k - 1) > 0.0f || degree.At(k + 1) > 0.0f);
}

bool CoreBeatImp::IsNoiseBurst(int32_t k, const Thresholds& th) const {
    const SlidingWindow& noise = m_features.noise;
    const float peak = noise.At(k);
    for (int32_t j = 1; j <= m_config.noisePeakRange; ++j) {
        // Stricter than the low-band test: an equal neighbour refuses the frame, so a plateau,
        // silence included, gives no burst.
        if (th.noise > peak || noise.At(k + j) >= peak || noise.At(k - j) >= peak) return false;
    }

    const SlidingWindow& energy = m_features.noiseEnergy;
    bool energetic = false;
    // The range end is exclusive here: a range of 2 looks at k - 1, k and k + 1.
    for (int32_t j = 0; j < m_config.degreePeakRange && !energetic; ++j)
        energetic = energy.At(k + j) > th.noiseEnergy || energy.At(k - j) > th.noiseEnergy;
    if (!energetic) return false;

    // Looks back only: the burst must have been rising into this frame.
    for (int32_t j = 0; j < m_config.noisePeakRange; ++j) {
        // With 96 noise-like bins, at least 68 must have risen, as 67 / 96 is just under 0.7.
        if (m_features.risingShare.At(k - j) > kRisingShare) return true;
    }
    return false;
}

// Averages the highest low-band magnitude of frames k to k + 3, then relates it to the window sum.
// It reads the spectra and not the estimators' slices, so the strength reflects the level of the
// input itself.
float CoreBeatImp::LowOnsetStrength(int32_t k) const {
    const auto first = static_cast<std::size_t>(m_config.lowFirstBin);
    const auto end = static_cast<std::size_t>(m_config.lowLastBin) + 1;
    float sum = 0.0f;
    for (int32_t f = 0; f < kFramesOfStrength; ++f) {
        const std::vector<float>& spectrum = m_spectra.At(k + f);
        sum += *std::max_element(spectrum.begin() + first, spectrum.begin() + end);
    }
    return Strength(sum / (kFramesOfStrength * m_fft->GetWindowSum()), kLowFloorDb, kLowCeilingDb);
}

// Takes the mean magnitude per bin over the same four frames, which keeps the result independent
// of the number of bins. At 44100 Hz these are the 162 bins 23..184.
float CoreBeatImp::NoiseBurstStrength(int32_t k) const {
    const auto first = static_cast<std::size_t>(m_config.noiseFirstBin);
    const auto end = static_cast<std::size_t>(m_config.noiseTopBin);
    float sum = 0.0f;
    for (int32_t f = 0; f < kFramesOfStrength; ++f) {
        const std::vector<float>& spectrum = m_spectra.At(k + f);
        for (std::size_t bin = first; bin < end; ++bin) sum += spectrum[bin];
    }
    const float divisor = m_fft->GetWindowSum() * static_cast<float>(end - first) *
                          static_cast<float>(kFramesOfStrength);
    return Strength(sum / divisor, kNoiseFloorDb, kNoiseCeilingDb);
}

// Ring index k holds frame m_framesAnalysed - m_ringLength + k. At 44100 Hz, with 279 frames
// analysed and k = 129, the judged frame is 133 and the reported one 132.
int64_t CoreBeatImp::CandidateFrame(int32_t k) const {
    // The frame before the judged one, which is t = F - L + k; never before the stream.
    return std::max<int64_t>(m_framesAnalysed - m_ringLength + k - 1, 0);
}

// Runs before the tests, so an open dump also shows the frames that were not accepted. The rising
// share has no threshold entry, because it is compared with a constant.
void CoreBeatImp::DumpDecision(int32_t k, const Thresholds& th) {
    const Features& f = m_features;
    m_dump.Write("bd_onset_degree", f.degree.At(k));
    m_dump.Write("bd_onset_degree_mean", f.degree.Mean());
    m_dump.Write("bd_onset_degree_th", th.degree);
    m_dump.Write("bd_onset_energy", f.energy.At(k));
    m_dump.Write("bd_onset_energy_mean", f.energy.Mean());
    m_dump.Write("bd_onset_energy_th", th.energy);
    m_dump.Write("sd_noise_energy", f.noiseEnergy.At(k));
    m_dump.Write("sd_noise_energy_mean", f.noiseEnergy.Mean());
    m_dump.Write("sd_noise_energy_th", th.noiseEnergy);
    m_dump.Write("sd_noise", f.noise.At(k));
    m_dump.Write("sd_noise_mean", f.noise.Mean());
    m_dump.Write("sd_noise_th", th.noise);
    m_dump.Write("sd_noise_increase_bin_ratio", f.risingShare.At(k));
}

int32_t CoreBeatImp::EnableDebugDump(const char* prefix) {
    // Decide writes to the dump under the same mutex, so it cannot be reopened in the middle of an
    // analysis.
    const std::lock_guard lock(m_mutex);
    m_dump.Open(prefix);
    return kOk;
}

// Each pointer may be null. count gives the room in the arrays and returns the number taken; a
// null count takes nothing, so remaining then tells how many events are ready without consuming
// them.
int32_t CoreBeatImp::GetResult(int64_t* positions, uint32_t* kinds, float* strengths,
                               int32_t* count, int32_t* remaining) {
    const std::lock_guard lock(m_mutex);
    m_events.Release(m_ended);
    const std::span<const BeatEvent> ready = m_events.Ready();
    const std::size_t taken =
        count ? std::min(static_cast<std::size_t>(std::max(*count, 0)), ready.size()) : 0;
    for (std::size_t i = 0; i < taken; ++i) {
        // Frame n is centred on sample n * hop, thanks to the half frame of zeros before the
        // stream: frame 132 with a hop of 512 is sample 67584.
        if (positions) positions[i] = ready[i].frame * m_config.hop;
        if (kinds) kinds[i] = static_cast<uint32_t>(ready[i].kind);
        if (strengths) strengths[i] = ready[i].strength;
    }
    if (count) *count = static_cast<int32_t>(taken);
    if (remaining) *remaining = static_cast<int32_t>(ready.size() - taken);
    // Comes last, because ready is a view of the events and not a copy of them.
    m_events.Take(taken);
    return kOk;
}

}  // namespace sonavex::CoreBeat
