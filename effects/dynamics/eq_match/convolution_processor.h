#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <span>

namespace sonavex::eqmatch {

/// A block of samples, or none for the end of the stream.
using StreamInput = std::optional<std::span<const float>>;

/// Runs a linear-phase kernel over one channel with the kernel's delay taken out: the output lags
/// by half the kernel, lines up with the input sample for sample, and has its length in the end.
class IConvolutionProcessor {
public:
    virtual ~IConvolutionProcessor() = default;

    /// False for an empty kernel, which is not taken. A running stream goes on with the new one.
    virtual bool SetKernel(std::span<const float> taps) = 0;
    /// Empty until a kernel is set.
    virtual std::span<const float> GetKernel() const = 0;
    /// Returns the frames written, or nothing without a kernel or with less room than input. The
    /// end of the stream gives as much of the rest as fits, and may be repeated. `out` may be `in`.
    virtual std::optional<std::size_t> Process(StreamInput in, std::span<float> out) = 0;
    /// Begins a new stream with the same kernel.
    virtual void Reset() = 0;
};

std::unique_ptr<IConvolutionProcessor> CreateConvolutionProcessor();

}  // namespace sonavex::eqmatch
