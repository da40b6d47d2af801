#pragma once

#include <cstddef>
#include <cstdint>

// The models that KvSonavexEx.dll hands out. Each factory is an extern "C" function that answers a
// new object, or null for none. The order of the operations is part of the ABI, and none may throw.
// Spectra are unscaled DFTs of Hann-windowed samples in -1..1; no model is told the sample rate.

namespace sonavex {

namespace dnsgnr {

/// Denoises blocks of complex spectra that overlap by half. One object serves one stream, from one
/// thread at a time. The first 12 frames of a block repeat the last 12 of the block before, and
/// only frames 6 to 143 of the answer are used.
class Inference {
public:
    static constexpr uint32_t kFrames = 150;
    static constexpr uint32_t kContextFrames = 6;

    /// A block is the real parts of all frames, valuesPerFrame / 2 each, and then the imaginary
    /// parts. `output` may be `input`.
    virtual void Run(float* input, float* output) = 0;
    /// Destroys the object.
    virtual void Release() = 0;
    virtual void ResetState() = 0;
    /// A model is used only if it has at least 2 values per frame and kFrames frames.
    virtual void GetShape(uint32_t* valuesPerFrame, uint32_t* frames) = 0;
    virtual ~Inference() = default;
};

using InferenceFactory = Inference* (*)();
inline constexpr char kDenoiseGeneralFactory[] = "CreateDenoiseGeneralInference";
inline constexpr char kDeWindFactory[] = "CreateDeWindInference";

}  // namespace dnsgnr

/// Predicts a whole spectrum from the part below a cutoff. One object serves one channel.
class SpectralRecoveryModel {
public:
    static constexpr uint32_t kBins = 512;
    static constexpr uint32_t kFrames = 384;
    static constexpr uint32_t kHighestCutoffBin = 426;
    static constexpr float kZeroBin = -3.0f;
    static constexpr float kAboveCutoff = -100.0f;

    /// One row per frame, in which place k is the base-10 logarithm of the magnitude of bin k + 1.
    /// Bins are about 46.9 Hz apart.
    virtual void Run(const float* input, float* output) = 0;
    /// A model is used only if it takes at least kHighestCutoffBin values and kFrames frames.
    virtual void GetShape(uint32_t* inputValuesPerFrame, uint32_t* outputValuesPerFrame,
                          uint32_t* frames) = 0;
    /// Destroys the object.
    virtual void Release() = 0;

protected:
    ~SpectralRecoveryModel() = default;
};

/// Is called with SpectralRecoveryModel::kBins.
using SpectralRecoveryFactory = SpectralRecoveryModel* (*)(uint32_t bins);
inline constexpr char kSpectralRecoveryFactory[] = "CreateSpectralRecoveryInference";

/// Turns magnitudes into gains. All channels of an effect call one object at the same time.
class DeReverbModel {
public:
    static constexpr std::size_t kBins = 1025;
    static constexpr std::size_t kFrames = 65;
    static constexpr std::size_t kRegionSize = kBins * kFrames;

    /// `data` is two regions. The first has bin k of frame i at k * kFrames + i; bins are 15.6 Hz
    /// apart and frames 16 ms. The second starts as zeros, and keeps whatever the model leaves
    /// there for that channel.
    virtual void Run(float* data, std::size_t count) = 0;
    /// Destroys the object.
    virtual void Release() = 0;

protected:
    ~DeReverbModel() = default;
};

using DeReverbFactory = DeReverbModel* (*)();
inline constexpr char kDeReverbFactory[] = "CreateDeReverbInference";

/// The model of the older de-wind effect. All channels call one object at the same time.
class OpenVinoModel {
public:
    static constexpr std::size_t kBins = 64;
    static constexpr std::size_t kFrames = 64;
    static constexpr std::size_t kValues = 2 * kBins * kFrames;
    static constexpr float kCompression = 0.3f;

    virtual void Destroy() = 0;
    /// True when the model is ready to run.
    virtual bool Initialize() = 0;
    /// In place, frame after frame. In: (real, imaginary) pairs, each part x compressed to
    /// sign(x) |x|^kCompression. Out: the sigmoids of a complex mask for those compressed bins, the
    /// real parts of a frame and then its imaginary parts.
    virtual void Run(float* data) = 0;

protected:
    ~OpenVinoModel() = default;
};

using OpenVinoFactory = OpenVinoModel* (*)();
inline constexpr char kOpenVinoFactory[] = "CreateOpenVino";

namespace mb {

/// Separates vocals from accompaniment. Every argument is a table of kFrames rows of kBins
/// magnitudes, 10.8 Hz and 23.2 ms apart, which is valid during the call only.
class Inference {
public:
    static constexpr std::size_t kFrames = 512;
    static constexpr std::size_t kBins = 1024;

    virtual void Run(const float* const* left, const float* const* right) = 0;
    /// The estimates of the last Run for channel 0 or 1. Only their ratio counts.
    virtual void GetOutput(int32_t channel, float* const* vocals, float* const* accompaniment) = 0;
    /// Destroys the object.
    virtual void Release() = 0;
    virtual ~Inference() = default;
};

using InferenceFactory = Inference* (*)();
inline constexpr char kMusicBalanceFactory[] = "CreateMusicBalanceInference";

}  // namespace mb
}  // namespace sonavex
