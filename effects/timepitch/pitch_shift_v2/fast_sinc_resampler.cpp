/*
 * Feeds mono blocks through a libsamplerate converter and appends what comes out to a queue,
 * keeping the converter's history from one call to the next until Reset.
 */
#include "effects/timepitch/pitch_shift_v2/fast_sinc_resampler.h"

#include <samplerate.h>

#include <new>
#include <stdexcept>

namespace sonavex {
namespace {

constexpr std::size_t kSpareRoom = 256;  // for what earlier blocks left behind

}  // namespace

FastSincResampler::FastSincResampler()
    : m_state(src_new(SRC_SINC_FASTEST, 1, nullptr), src_delete) {
    if (!m_state) throw std::bad_alloc();
}

void FastSincResampler::SetRatio(double ratio) {
    m_ratio = ratio;
    // Without this call src_process would glide from the old ratio to the new one over the next
    // block.
    src_set_ratio(m_state.get(), ratio);
}

void FastSincResampler::Process(std::span<const float> in, SampleQueue& out) {
    while (!in.empty()) {
        // 480 samples at a ratio of 1.5 get room for 720 + 256 = 976.
        const std::span<float> room = out.Extend(
            static_cast<std::size_t>(static_cast<double>(in.size()) * m_ratio) + kSpareRoom);
        SRC_DATA block{.data_in = in.data(),
                       .data_out = room.data(),
                       .input_frames = static_cast<long>(in.size()),
                       .output_frames = static_cast<long>(room.size()),
                       .src_ratio = m_ratio};
        const int error = src_process(m_state.get(), &block);
        // Gives back the unused room before the error check, so that a throw leaves no unwritten
        // samples queued.
        out.DropBack(room.size() - block.output_frames_gen);
        if (error != 0) throw std::runtime_error(src_strerror(error));
        in = in.subspan(block.input_frames_used);
    }
}

void FastSincResampler::Reset() {
    src_reset(m_state.get());
}

}  // namespace sonavex
