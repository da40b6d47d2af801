/*
 * Upmix copies each sample to its place through a routing table. Downmix goes by way of the 7.1
 * speakers: kSpeakers tells where the input has each one, a mix row tells how much of it an output
 * channel takes, and the product is the gain. One matrix for each output layout thus serves all
 * input layouts.
 */
#include "dsp/convert/channel_mix.h"

#include <algorithm>
#include <array>

#include "dsp/format_check.h"
#include "platform/numeric/vector_math.h"

namespace sonavex {
namespace {

// Negative, so it can't be mistaken for a channel index.
constexpr int kSilent = -1;

/// For each place of a layout, the input channel that feeds it.
using Routing = std::array<int, kMaxChannels>;

Routing UpmixRouting(std::size_t inChannels, std::size_t outChannels) {
    Routing routing;
    routing.fill(kSilent);
    if (inChannels == 1 && (outChannels == 2 || outChannels == 4)) {
        routing[0] = routing[1] = 0;
    } else if (inChannels == 1) {
        // Index 2 is the centre, so mono to six channels leaves the other five silent.
        routing[2] = 0;
    } else if (inChannels == 4 && outChannels >= 6) {
        // The back pair of quad moves from places 2 and 3 to 4 and 5, past the centre and low
        // frequency, which stay silent.
        routing = {0, 1, kSilent, kSilent, 2, 3, kSilent, kSilent};
    } else {
        for (std::size_t c = 0; c < inChannels; ++c) routing[c] = static_cast<int>(c);
    }
    return routing;
}

// By default no channel, so empty braces in the table below mark a speaker that the layout lacks.
// With 7 channels, channel 6 feeds both sides at 0.707, about half its power to each.
struct Place {
    int channel = kSilent;
    float gain = 1.0f;
};

/// Where each speaker of 7.1 is found in a layout of 2 to 8 channels.
constexpr std::array<std::array<Place, kMaxChannels>, kMaxChannels + 1> kSpeakers{{
    {},
    {},
    {{{0}, {1}}},
    {{{0}, {1}, {2}}},
    {{{0}, {1}, {}, {}, {2}, {3}}},
    {{{0}, {1}, {2}, {}, {3}, {4}}},
    {{{0}, {1}, {2}, {3}, {4}, {5}}},
    {{{0}, {1}, {2}, {3}, {4}, {5}, {6, 0.707f}, {6, 0.707f}}},
    {{{0}, {1}, {2}, {3}, {4}, {5}, {6}, {7}}},
}};

/// The share of each 7.1 speaker in one output channel.
using MixRow = std::array<float, kMaxChannels>;

// The columns follow the 7.1 order. Gains may add up to more than 1: full scale on both fronts
// sums to 1.414 and is clamped to 1.
constexpr MixRow kToMono[] = {{0.707f, 0.707f, 1, 0.707f, 0.5f, 0.5f, 0.354f, 0.354f}};
constexpr MixRow kToStereo[] = {
    {1, 0, 0.707f, 0.5f, 0.707f, 0, 0.5f, 0},
    {0, 1, 0.707f, 0.5f, 0, 0.707f, 0, 0.5f},
};
constexpr MixRow kToQuad[] = {
    {1, 0, 0.707f, 0.5f, 0, 0, 0, 0},
    {0, 1, 0.707f, 0.5f, 0, 0, 0, 0},
    {0, 0, 0, 0, 1, 0, 0.707f, 0},
    {0, 0, 0, 0, 0, 1, 0, 0.707f},
};
// The first six speakers pass unchanged and the sides join the backs. Channel 6 of a 7 channel
// input reaches each back at 0.707 * 0.707, about 0.5.
constexpr MixRow kToSurround[] = {
    {1, 0, 0, 0, 0, 0, 0, 0}, {0, 1, 0, 0, 0, 0, 0, 0},      {0, 0, 1, 0, 0, 0, 0, 0},
    {0, 0, 0, 1, 0, 0, 0, 0}, {0, 0, 0, 0, 1, 0, 0.707f, 0}, {0, 0, 0, 0, 0, 1, 0, 0.707f},
};

/// Outputs of 3, 5 and 7 channels take the next smaller layout and leave their last one silent.
std::span<const MixRow> DownmixRows(std::size_t outChannels) {
    if (outChannels == 1) return kToMono;
    if (outChannels <= 3) return kToStereo;
    if (outChannels <= 5) return kToQuad;
    return kToSurround;
}

}  // namespace

void Upmix(SampleType type, ByteSpan in, std::size_t inChannels, WritableByteSpan out,
           std::size_t outChannels) {
    const Routing routing = UpmixRouting(inChannels, outChannels);
    VisitPcm(type, [=](auto pcm) {
        const std::size_t frames = in.size() / (inChannels * pcm.kBytes);
        // Runs forwards and writes more samples than it reads, so `out` must not overlap `in`: it
        // would overwrite frames still to be read.
        for (std::size_t i = 0; i < frames; ++i) {
            for (std::size_t c = 0; c < outChannels; ++c) {
                const int source = routing[c];
                pcm.Store(out.data(), i * outChannels + c,
                          source == kSilent ? 0 : pcm.Load(in.data(), i * inChannels + source));
            }
        }
    });
}

void Downmix(std::span<const float> in, std::size_t inChannels, std::span<float> out,
             std::size_t outChannels) {
    const std::size_t frames = in.size() / inChannels;
    out = out.first(frames * outChannels);
    // The loops below add to the output, so it must start at zero. This is also what silences a
    // channel without a row, such as the fifth of five.
    std::ranges::fill(out, 0.0f);
    const std::span<const MixRow> rows = DownmixRows(outChannels);
    for (std::size_t c = 0; c < rows.size(); ++c) {
        for (std::size_t speaker = 0; speaker < kMaxChannels; ++speaker) {
            const auto [source, sourceGain] = kSpeakers[inChannels][speaker];
            const float gain = rows[c][speaker] * sourceGain;
            // A missing speaker has no channel to read, and a zero gain would cost a pass over the
            // frames for nothing.
            if (source == kSilent || gain == 0.0f) continue;
            for (std::size_t i = 0; i < frames; ++i) {
                out[i * outChannels + c] += gain * in[i * inChannels + source];
            }
        }
    }
    // Clamped only once all the sums are complete, since a later speaker can bring one back into
    // range: 0.9 + 0.6 - 0.7 = 0.8.
    numeric::Clamp(out, -1.0f, 1.0f, out);
}

}  // namespace sonavex
