#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "dsp/fft/transform.h"
#include "dsp/sample_queue.h"
#include "effects/neural/common/spectrum_table.h"
#include "sonavex/companions/inference.h"

namespace sonavex {

/// Splits one or two channels at 44100 Hz into vocals and accompaniment, by soft masks from a
/// model's estimates. It works on blocks of 12 seconds that are cross-faded where they overlap.
///
/// The stems line up with the input, hold nothing above 11025 Hz, and add up to 1.5 times the rest.
class MbSpectrogramEngine {
public:
    static constexpr uint32_t kRate = 44100;

    /// The finished audio of a channel. Both queues always have the same length.
    struct Stems {
        SampleQueue vocals;
        SampleQueue accompaniment;
    };

    /// The model must outlive the engine.
    MbSpectrogramEngine(mb::Inference& model, std::size_t channels);

    /// Append the same number of samples to every channel.
    SampleQueue& Input(std::size_t channel) { return m_channels[channel].input; }
    Stems& Output(std::size_t channel) { return m_channels[channel].output; }

    bool HasWholeBlock() const;
    /// Turns the next block of the input, filled up with silence if need be, into output.
    void SeparateBlock();
    void Reset();

private:
    /// A block of magnitudes in the form that the model takes.
    struct Magnitudes {
        Magnitudes();
        Magnitudes(const Magnitudes&) = delete;
        Magnitudes(Magnitudes&&) = default;

        neural::SpectrumTable table;
        std::array<float*, mb::Inference::kFrames> rows{};
    };

    struct Channel {
        Channel();

        SampleQueue input;
        neural::SpectrumTable spectra;
        Magnitudes mixture;
        // The faded-out ends of the last block.
        std::vector<float> vocalsTail;
        std::vector<float> accompanimentTail;
        Stems output;
    };

    void Analyse(Channel& channel);
    void EstimatesToMasks();
    void Resynthesise(const neural::SpectrumTable& spectra, const neural::SpectrumTable& masks);
    void Crossfade(std::span<float> tail, SampleQueue& stem);

    mb::Inference& m_model;
    std::vector<Channel> m_channels;
    Magnitudes m_vocals;
    Magnitudes m_accompaniment;

    Fft m_transform;
    std::vector<float> m_window;
    std::vector<float> m_fades;  // in, then out
    numeric::AlignedVector<float> m_frame;
    std::vector<float> m_block;
};

}  // namespace sonavex
