#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

/// Radix-2 real FFTs on a half-complex layout of N values: f[k] = Re X[k] for k = 0..N/2, and
/// f[N/2 + k] = -Im X[k] for k = 1..N/2 - 1. Neither direction is scaled, and input and output
/// must be distinct. One object serves one thread.
namespace sonavex::realfft {

/// The forward transform of 2^kBits floats. Built for kBits = 12.
template <int kBits>
class FixedRealFft {
public:
    static constexpr std::size_t kLength = std::size_t{1} << kBits;

    FixedRealFft();

    void do_fft(std::span<float> f, std::span<const float> x);

private:
    void BuildBitReverseLut();
    void BuildTrigoLut();

    /// Runs passes 1..kPass, the last into `destination`.
    template <int kPass>
    void RunPasses(const float* x, float* destination, float* other) const;

    std::vector<float> m_work;
    std::vector<uint32_t> m_bitReverse;
    std::vector<float> m_cosines;
};

/// The inverse transform of any power-of-two length. Built for double.
template <typename T>
class RealFft {
public:
    /// Throws std::invalid_argument unless `length` is a power of two.
    explicit RealFft(std::size_t length);

    std::size_t get_length() const { return m_work.size(); }
    void do_ifft(std::span<const T> f, std::span<T> x);
    /// Divides by the length.
    void rescale(std::span<T> x) const;

private:
    void RunGeneralPass(int pass, const T* source, T* destination) const;
    void RunLastPass(const T* source, T* x) const;

    int m_bits;
    std::vector<uint32_t> m_bitReverse;
    std::vector<T> m_cosines;
    std::vector<T> m_work;
};

}  // namespace sonavex::realfft
