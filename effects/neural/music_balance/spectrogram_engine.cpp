/*
 * Separates audio in long overlapping blocks: Analyse turns the input into spectra and magnitudes,
 * the model estimates both stems, and the estimates become masks on the mixture's own spectra.
 * Resynthesise rebuilds one stem at a time in m_block, and Crossfade joins it to the tail of the
 * block before. Scratch members are shared by all channels and both stems, so the order of the
 * calls in SeparateBlock matters.
 */
#include "effects/neural/music_balance/spectrogram_engine.h"

#include <algorithm>
#include <limits>

#include "platform/numeric/vector_math.h"
#include "platform/numeric/windows.h"

namespace sonavex {
namespace {

constexpr std::size_t kFrames = mb::Inference::kFrames;
constexpr std::size_t kBins = mb::Inference::kBins;
constexpr std::size_t kFrameSize = 4096;
constexpr std::size_t kHop = 1024;
// The first frame takes 4096 samples and every further one adds a hop.
constexpr std::size_t kBlockLength = (kFrames - 1) * kHop + kFrameSize;
// A block moves on by 514048 samples, about 11.7 seconds. The rest of its length is the overlap
// with the next block.
constexpr std::size_t kBlockAdvance = 502 * kHop;
constexpr std::size_t kOverlap = kBlockLength - kBlockAdvance;

}  // namespace

// The row pointers lead into this object's own table, so a plain copy would point at the table of
// another object.
MbSpectrogramEngine::Magnitudes::Magnitudes() : table(kFrames, kBins) {
    for (std::size_t f = 0; f < kFrames; ++f) rows[f] = table[f].data();
}

// The tails start as zeros, so the first block fades in from silence.
MbSpectrogramEngine::Channel::Channel()
    : spectra(kFrames, 2 * kBins), vocalsTail(kOverlap), accompanimentTail(kOverlap) {}

MbSpectrogramEngine::MbSpectrogramEngine(mb::Inference& model, std::size_t channels)
    : m_model(model),
      m_channels(channels),
      m_transform(kFrameSize),
      m_window(numeric::HannWindow(kFrameSize)),
      m_fades(numeric::HannWindow(2 * kOverlap)),
      m_frame(kFrameSize),
      m_block(kBlockLength) {}

// The first channel speaks for all, as they receive equal numbers of samples.
bool MbSpectrogramEngine::HasWholeBlock() const {
    return m_channels.front().input.Size() >= kBlockLength;
}

void MbSpectrogramEngine::SeparateBlock() {
    for (Channel& channel : m_channels) Analyse(channel);
    // With one channel, front and back are the same, and the model gets it as both left and right.
    m_model.Run(m_channels.front().mixture.rows.data(), m_channels.back().mixture.rows.data());

    for (std::size_t c = 0; c < m_channels.size(); ++c) {
        Channel& channel = m_channels[c];
        m_model.GetOutput(static_cast<int32_t>(c), m_vocals.rows.data(),
                          m_accompaniment.rows.data());
        // Overwrites the estimates with masks in place. The next channel's GetOutput reuses the
        // same tables, so both stems of this channel must be finished first.
        EstimatesToMasks();
        Resynthesise(channel.spectra, m_vocals.table);
        // Must consume m_block before the accompaniment is rebuilt in it.
        Crossfade(channel.vocalsTail, channel.output.vocals);
        Resynthesise(channel.spectra, m_accompaniment.table);
        Crossfade(channel.accompanimentTail, channel.output.accompaniment);
    }
}

void MbSpectrogramEngine::Reset() {
    for (Channel& channel : m_channels) {
        channel.input.Clear();
        std::ranges::fill(channel.vocalsTail, 0.0f);
        std::ranges::fill(channel.accompanimentTail, 0.0f);
        channel.output.vocals.Clear();
        channel.output.accompaniment.Clear();
    }
}

void MbSpectrogramEngine::Analyse(Channel& channel) {
    const std::size_t available = std::min(channel.input.Size(), kBlockLength);
    std::fill(std::copy_n(channel.input.View().begin(), available, m_block.begin()), m_block.end(),
              0.0f);
    // Drops less than was read, so the overlap stays in the queue and opens the next block.
    channel.input.Drop(kBlockAdvance);

    for (std::size_t f = 0; f < kFrames; ++f) {
        numeric::Multiply(std::span(m_block).subspan(f * kHop), m_window, m_frame);
        m_transform.Forward(m_frame);
        // Keeps the lowest kBins bins, as pairs of real and imaginary parts; the bins above are
        // lost to both stems.
        channel.spectra.SetRow(f, m_transform.Spectrum().first(2 * kBins));
        numeric::Magnitude(channel.spectra[f], channel.mixture.table[f]);
    }
}

/// Each stem gets its share of the estimated power; half where the estimates say nothing.
void MbSpectrogramEngine::EstimatesToMasks() {
    constexpr float kEpsilon = 5e-11f;
    for (std::size_t f = 0; f < kFrames; ++f) {
        const std::span<float> vocals = m_vocals.table[f];
        const std::span<float> accompaniment = m_accompaniment.table[f];
        for (std::size_t k = 0; k < kBins; ++k) {
            // The small constant avoids 0 / 0: two silent estimates give 5e-11 / 1e-10 = 0.5.
            // Magnitudes 3 and 1 give about 0.9 and 0.1, and the two masks add up to one.
            const float vocalsPower = vocals[k] * vocals[k] + kEpsilon;
            const float accompanimentPower = accompaniment[k] * accompaniment[k] + kEpsilon;
            const float total = vocalsPower + accompanimentPower;
            // False for infinity and also for not-a-number, since any comparison with the latter
            // fails.
            const bool isFinite = total <= std::numeric_limits<float>::max();
            vocals[k] = isFinite ? vocalsPower / total : 0.5f;
            accompaniment[k] = isFinite ? accompanimentPower / total : 0.5f;
        }
    }
}

void MbSpectrogramEngine::Resynthesise(const neural::SpectrumTable& spectra,
                                       const neural::SpectrumTable& masks) {
    const std::span<float> spectrum = m_transform.Spectrum();
    // The copy in the loop covers only the first 2 * kBins values, so the bins above must be
    // zeroed here.
    std::ranges::fill(spectrum, 0.0f);
    std::ranges::fill(m_block, 0.0f);
    for (std::size_t f = 0; f < kFrames; ++f) {
        std::ranges::copy(spectra[f], spectrum.begin());
        numeric::ScaleBins(masks[f], spectrum);
        m_transform.Inverse(m_frame);
        // The window is applied a second time, after the one in Analyse. With a hop of a quarter
        // frame, the squared Hann windows of four frames add up to 1.5.
        numeric::AddProduct(m_frame, m_window, std::span(m_block).subspan(f * kHop, kFrameSize));
    }
}

// Fades the head of m_block in over the stored tail, gives out all but the overlap, and keeps the
// end, faded out, for the next call. The old tail must be added before it is overwritten. Both
// stems get equal pushes, so their queues stay the same length.
void MbSpectrogramEngine::Crossfade(std::span<float> tail, SampleQueue& stem) {
    const std::span<float> block = m_block;
    const std::span<float> head = block.first(kOverlap);
    numeric::Multiply(head, m_fades, head);
    numeric::Add(head, tail, head);
    stem.Push(block.first(kBlockAdvance));
    numeric::Multiply(block.last(kOverlap), std::span(m_fades).last(kOverlap), tail);
}

}  // namespace sonavex
