#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// Model files are stored XORed with a constant. It hides nothing, and both operations are their
// own inverses.

namespace sonavex::tf {

inline constexpr uint8_t kByteScramble = 0x5A;
inline constexpr char kWordScramble[] = "Snvx";

inline void DescrambleBuffer(std::span<uint8_t> file) {
    for (uint8_t& byte : file) byte ^= kByteScramble;
}

/// Bytes after the last whole 32-bit word are left as they are.
inline void DescrambleWords(std::span<uint8_t> file) {
    for (std::size_t i = 0; i < file.size() / 4 * 4; ++i) file[i] ^= kWordScramble[i % 4];
}

}  // namespace sonavex::tf
