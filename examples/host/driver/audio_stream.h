#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "sonavex/audio_format.h"

namespace sonavex::host {

/// Interleaved audio that can be read in any order, as two-pass effects need.
class Source {
public:
    virtual ~Source() = default;

    virtual const AudioFormat& Format() const = 0;
    virtual std::size_t Frames() const = 0;
    /// Fills `block`, which holds whole frames that exist, from frame `first` on.
    virtual void Read(std::size_t first, std::span<uint8_t> block) = 0;
};

class Sink {
public:
    virtual ~Sink() = default;

    /// Every block of a stream has the same format.
    virtual void Write(const AudioFormat& format, std::span<const uint8_t> block) = 0;
};

class DiscardingSink final : public Sink {
public:
    void Write(const AudioFormat&, std::span<const uint8_t>) override {}
};

/// Audio in memory, to read from or to write to.
class Clip final : public Source, public Sink {
public:
    Clip() = default;
    /// A float clip of interleaved samples.
    Clip(uint32_t rate, uint32_t channels, std::span<const float> samples) {
        Write(FloatFormat(rate, channels),
              {reinterpret_cast<const uint8_t*>(samples.data()), samples.size_bytes()});
    }

    const AudioFormat& Format() const override { return m_format; }
    std::size_t Frames() const override {
        return m_bytes.empty() ? 0 : m_bytes.size() / m_format.nBlockAlign;
    }
    std::span<const uint8_t> Bytes() const { return m_bytes; }
    /// Of a float clip.
    std::span<const float> Samples() const {
        return {reinterpret_cast<const float*>(m_bytes.data()), m_bytes.size() / sizeof(float)};
    }

    void Read(std::size_t first, std::span<uint8_t> block) override {
        std::ranges::copy(Bytes().subspan(first * m_format.nBlockAlign, block.size()),
                          block.begin());
    }
    void Write(const AudioFormat& format, std::span<const uint8_t> block) override {
        m_format = format;
        m_bytes.resize(m_bytes.size() + block.size());
        std::ranges::copy_backward(block, m_bytes.end());
    }

private:
    AudioFormat m_format{};
    std::vector<uint8_t> m_bytes;
};

}  // namespace sonavex::host
