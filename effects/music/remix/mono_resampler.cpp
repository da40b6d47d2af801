/*
 * Wraps a libsamplerate state together with a queue of input it has not consumed, so that a caller
 * may offer blocks of any size and collect the output in pieces.
 */
#include "effects/music/remix/mono_resampler.h"

#include <samplerate.h>

#include <new>

namespace sonavex::remix {

// src_new answers null when it fails, which becomes an exception here, so the other methods can
// use the state unchecked.
CMonoResampler::CMonoResampler() : m_state(src_new(SRC_SINC_BEST_QUALITY, 1, nullptr), src_delete) {
    if (!m_state) throw std::bad_alloc();
}

std::size_t CMonoResampler::Process(std::span<const float> in, std::span<float> out,
                                    bool endOfInput) {
    m_held.Push(in);
    const std::span<float> held = m_held.View();
    // On an error libsamplerate leaves both counts as they were.
    SRC_DATA block{.data_in = held.data(),
                   .data_out = out.data(),
                   .input_frames = static_cast<long>(held.size()),
                   .output_frames = static_cast<long>(out.size()),
                   .input_frames_used = 0,
                   .output_frames_gen = 0,
                   .end_of_input = endOfInput ? 1 : 0,
                   .src_ratio = static_cast<double>(m_ratio)};
    if (src_process(m_state.get(), &block) != 0) {
        m_held.Clear();  // it would be refused again, and pile up
        return 0;
    }
    // Input that was not consumed stays at the front of the queue. A caller can therefore drain
    // the converter by calling again with empty input until 0 comes back.
    m_held.Drop(static_cast<std::size_t>(block.input_frames_used));
    return static_cast<std::size_t>(block.output_frames_gen);
}

void CMonoResampler::Reset() {
    m_held.Clear();
    src_reset(m_state.get());
}

}  // namespace sonavex::remix
