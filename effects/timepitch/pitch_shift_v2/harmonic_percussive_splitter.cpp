/*
 * Cuts the input into overlapping windowed spectra, compares two medians per bin, and
 * resynthesises two streams from the result. Process works in batches: AnalyseBatch fills slots of
 * the ring, EstimateMedians adds both medians on the workers, and Split passes a frame to the
 * overlap-adders once its later neighbours are known. Frames are found by their number since
 * Reset, so these steps must keep their order. AnalyseBatch and Split share one spectrum and one
 * sample buffer, whose contents last no longer than a step.
 */
#include "effects/timepitch/pitch_shift_v2/harmonic_percussive_splitter.h"

#include <algorithm>
#include <cmath>

#include "platform/numeric/vector_math.h"

namespace sonavex {
namespace {

/// The spectrum is shared out in bands, each with one worker per kind of median.
constexpr std::size_t kBands = 2;
/// The workers are woken once for this many frames, where the input allows.
constexpr std::size_t kBatchFrames = 8;

}  // namespace

// The ring holds the frames that wait for their look-ahead plus one whole batch. At 48 kHz that is
// 16 + 8 = 24 slots, so a batch overwrites only frames already split. The synthesis has window
// power 2 because AnalyseBatch applies the same window, and it skips the half frame of zeros that
// Reset puts in front.
CHarmonicPercussiveSplitter::CHarmonicPercussiveSplitter(uint32_t sampleRate)
    : m_geometry(sampleRate),
      m_transform(m_geometry.frameLength),
      m_samples(m_geometry.frameLength),
      m_history(
          m_geometry.LookAheadFrames() + kBatchFrames,
          {std::vector<float>(m_transform.Spectrum().size()), std::vector<float>(m_geometry.Bins()),
           std::vector<float>(m_geometry.maskBins), std::vector<float>(m_geometry.maskBins)}),
      m_timeMedians(m_geometry.maskBins, RunningMedianHeap(m_geometry.timeMedianFrames)),
      m_frequencyMedians(kBands, RunningMedianHeap(m_geometry.frequencyMedianBins)),
      m_harmonicSynthesis(m_geometry.frameLength, 2, m_geometry.frameLength / 2),
      m_percussiveSynthesis(m_harmonicSynthesis) {
    m_medianWorkers.SetChannels(2 * kBands);
    SetTransientPreservation(0.5f);
    Reset();
}

// An amount of 0.5 gives the base threshold, and 1 gives 0, which every weight reaches. At 0 it is
// twice the base, about 410 at 48 kHz, while a frame whose 512 weighted bins are all percussive
// weighs only about 257.
void CHarmonicPercussiveSplitter::SetTransientPreservation(float amount) {
    m_threshold = (1.0f - amount) * 2.0f * m_geometry.thresholdBase;
}

void CHarmonicPercussiveSplitter::Reset() {
    m_input.Clear();
    m_input.PushZeros(m_geometry.frameLength / 2);  // centres the first frame on sample 0
    // Old frames may stay in the ring, since counting from 0 again overwrites each slot before it
    // is read.
    m_framesAnalysed = 0;
    m_harmonicSynthesis.Clear();
    m_percussiveSynthesis.Clear();
    // These zeros and the look-ahead of the first frame replace the whole of each window.
    for (RunningMedianHeap& median : m_timeMedians) {
        for (std::size_t i = 0; i < m_geometry.LookAheadFrames(); ++i) median.Insert(0.0f);
    }
}

void CHarmonicPercussiveSplitter::Process(std::span<const float> in, SampleQueue& harmonic,
                                          SampleQueue& percussive) {
    const std::size_t lookAhead = m_geometry.LookAheadFrames();
    m_input.Push(in);
    while (m_input.Size() >= m_geometry.frameLength) {
        const Range frames = AnalyseBatch();
        EstimateMedians(frames);
        // At 48 kHz frame 0 is split when frame 16 arrives; until then the batches only feed the
        // medians.
        for (std::size_t newest = std::max(frames.first, lookAhead); newest < frames.end; ++newest)
            Split(newest - lookAhead, harmonic, percussive);
    }
}

CHarmonicPercussiveSplitter::Range CHarmonicPercussiveSplitter::AnalyseBatch() {
    const std::size_t first = m_framesAnalysed;
    while (m_input.Size() >= m_geometry.frameLength && m_framesAnalysed < first + kBatchFrames) {
        numeric::Multiply(m_input.View(), m_harmonicSynthesis.Window(), m_samples);
        m_input.Drop(m_geometry.hop);
        m_transform.Forward(m_samples);

        Frame& frame = FrameAt(m_framesAnalysed++);
        std::ranges::copy(m_transform.Spectrum(), frame.spectrum.begin());
        m_transform.Magnitude(frame.magnitudes);
        // A NaN has no place in the order, and would upset the medians beyond its own stay.
        for (float& magnitude : frame.magnitudes)
            magnitude = std::isnan(magnitude) ? 0.0f : magnitude;
    }
    return {first, m_framesAnalysed};
}

// Even workers take the medians across time and odd ones those across frequency, each for one
// band. They only read the magnitudes, and write to separate bins and heaps, so they need no lock.
void CHarmonicPercussiveSplitter::EstimateMedians(Range frames) {
    m_medianWorkers.ForEachChannel([&](std::size_t worker) {
        const std::size_t band = worker / 2;
        const Range bins{m_geometry.maskBins * band / kBands,
                         m_geometry.maskBins * (band + 1) / kBands};
        if (worker % 2 == 0) {
            EstimateHarmonic(frames, bins);
        } else {
            EstimatePercussive(frames, bins, m_frequencyMedians[band]);
        }
    });
}

void CHarmonicPercussiveSplitter::EstimateHarmonic(Range frames, Range bins) {
    const std::size_t lookAhead = m_geometry.LookAheadFrames();
    for (std::size_t newest = frames.first; newest < frames.end; ++newest) {
        const Frame& entering = FrameAt(newest);
        for (std::size_t bin = bins.first; bin < bins.end; ++bin)
            m_timeMedians[bin].Insert(entering.magnitudes[bin]);
        if (newest < lookAhead) continue;
        Frame& centre = FrameAt(newest - lookAhead);
        for (std::size_t bin = bins.first; bin < bins.end; ++bin)
            centre.harmonic[bin] = m_timeMedians[bin].Get();
    }
}

void CHarmonicPercussiveSplitter::EstimatePercussive(Range frames, Range bins,
                                                     RunningMedianHeap& median) {
    const std::size_t half = m_geometry.frequencyMedianBins / 2;
    for (std::size_t number = frames.first; number < frames.end; ++number) {
        Frame& frame = FrameAt(number);
        // Counts places from `half` bins below the spectrum, which is continued by zeros.
        const auto padded = [&](std::size_t place) {
            return place >= half && place - half < frame.magnitudes.size()
                       ? frame.magnitudes[place - half]
                       : 0.0f;
        };
        // Together with the first insertion below, these replace all that the heap held from the
        // previous frame. For a median of 91 bins, 90 values go in first, and bin 0 then sees 45
        // zeros and bins 0 to 45.
        for (std::size_t i = 0; i < 2 * half; ++i) median.Insert(padded(bins.first + i));
        for (std::size_t bin = bins.first; bin < bins.end; ++bin) {
            median.Insert(padded(bin + 2 * half));
            frame.percussive[bin] = median.Get();
        }
    }
}

// High bins weigh more, since that is where a transient stands out from the notes.
float CHarmonicPercussiveSplitter::PercussiveWeight(const Frame& frame) const {
    std::size_t sum = 0;
    // Only mask bins have medians, hence the smaller bound. In silence both medians are 0, so
    // every bin counts as percussive.
    for (std::size_t bin = 0; bin < std::min(m_geometry.weightBins, m_geometry.maskBins); ++bin)
        sum += frame.IsPercussive(bin) ? bin + 1 : 0;
    return static_cast<float>(sum) / static_cast<float>(m_geometry.weightBins - 1);
}

void CHarmonicPercussiveSplitter::Split(std::size_t number, SampleQueue& harmonic,
                                        SampleQueue& percussive) {
    Frame& frame = FrameAt(number);
    const std::size_t hop = number == 0 ? 0 : m_geometry.hop;
    const std::span<float> spectrum = m_transform.Spectrum();

    if (PercussiveWeight(frame) >= m_threshold) {
        std::ranges::fill(spectrum, 0.0f);
        // Swapping with zeros moves a bin, two floats wide, out of the frame. What stays there is
        // the harmonic part, and the two still add up to the original.
        for (std::size_t i = 0; i < 2 * m_geometry.maskBins; ++i) {
            if (frame.IsPercussive(i / 2)) std::swap(spectrum[i], frame.spectrum[i]);
        }
        m_transform.Inverse(m_samples);
    } else {
        // Silence is added too, because both outputs must grow by the same number of samples.
        std::ranges::fill(m_samples, 0.0f);
    }
    m_percussiveSynthesis.Add(m_samples, hop, percussive);

    std::ranges::copy(frame.spectrum, spectrum.begin());
    m_transform.Inverse(m_samples);
    m_harmonicSynthesis.Add(m_samples, hop, harmonic);
}

}  // namespace sonavex
