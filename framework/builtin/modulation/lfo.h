#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace sonavex {

enum class LfoShape : uint32_t { kSine, kTriangle };

/// Both shapes start at their middle value, rising; at this phase they start at their lowest.
inline constexpr float kLfoLowestPhase = 4.712389f;

/// Fills a table with one period between `low` and `high`. The phase is in radians.
void BuildLfoTable(LfoShape shape, std::span<float> table, float low, float high, float startPhase);

/// One period of a modulation, read one entry per frame.
class Lfo {
public:
    /// Sizes the table for the caller to fill.
    std::span<float> SetPeriod(uint32_t sampleRate, float rateHz) {
        m_table.resize(static_cast<std::size_t>(static_cast<float>(sampleRate) / rateHz));
        return m_table;
    }
    void Rewind(uint32_t offset) { m_position = m_table.empty() ? 0 : offset % m_table.size(); }

    float Next() {
        const float value = m_table[m_position];
        if (++m_position == m_table.size()) m_position = 0;
        return value;
    }
    std::span<const float> Table() const { return m_table; }
    std::size_t Position() const { return m_position; }

private:
    std::vector<float> m_table;
    std::size_t m_position = 0;
};

/// A place between two entries of a circular delay line.
class LineTap {
public:
    /// `position` is not negative and less than three line lengths.
    LineTap(float position, std::size_t lineLength) {
        const auto whole = static_cast<int32_t>(position);
        m_fraction = position - static_cast<float>(whole);
        m_first = static_cast<std::size_t>(whole);
        if (m_first >= lineLength) m_first -= lineLength;
        if (m_first >= lineLength) m_first -= lineLength;
        m_second = m_first + 1 == lineLength ? 0 : m_first + 1;
    }

    float Read(std::span<const float> line) const {
        return line[m_first] + (line[m_second] - line[m_first]) * m_fraction;
    }

private:
    std::size_t m_first;
    std::size_t m_second;
    float m_fraction;
};

}  // namespace sonavex
