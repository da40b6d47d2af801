#pragma once

#include <cstddef>
#include <cstdint>

namespace sonavex {

/// The number of the preset in force. Number 0 keeps the settings as they are; numbers 1..N load
/// row number - 1 of an effect's table of N presets.
class PresetChoice {
public:
    /// Hands the row to `load` and makes `number` the one in force. A number past the table is
    /// refused: false, and nothing changes.
    template <typename Preset, std::size_t kCount, typename Load>
    bool Select(uint32_t number, const Preset (&presets)[kCount], Load&& load) {
        if (number > kCount) return false;
        if (number > 0) load(presets[number - 1]);
        m_number = number;
        return true;
    }
    /// A setting was changed on its own, so no preset is in force any more.
    void Forget() { m_number = 0; }
    uint32_t Number() const { return m_number; }

private:
    uint32_t m_number = 0;
};

}  // namespace sonavex
