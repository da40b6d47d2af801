#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "tests/support/signals.h"

namespace sonavex::test {

/// The effects whose records hosts store and hand back.
inline constexpr const char* kEffectsWithRecords[] = {"de-hiss",        "de-noise", "remix",
                                                      "ambience-match", "beats",    "eq-match"};

/// A record that an effect has made, to be damaged and handed back to it.
class StoredRecord {
public:
    explicit StoredRecord(std::string effect);

    /// Applies the damage that `script` spells, loads the result and uses it on a short clip. False
    /// when it is refused.
    bool LoadDamaged(std::span<const uint8_t> script) const;

private:
    std::string m_effect;
    std::vector<uint8_t> m_record;
    Sound m_clip;
};

}  // namespace sonavex::test
