#pragma once

#include <cstdint>

/// What passes between DSP_ID_LEVELER and the module that holds its engine. Audio is float, one
/// plane per channel; an output plane may be its input plane.
namespace sonavex::leveler {

/// The effect's side: it applies the gains that the engine decides on.
class VolumeBooster {
public:
    /// Starts a stream.
    virtual void Init(uint32_t channels, uint32_t sampleRate) = 0;
    virtual void Apply(float gainDb, uint32_t frames, const float* const* in,
                       float* const* out) = 0;

protected:
    ~VolumeBooster() = default;
};

class Engine {
public:
    /// Destroys the engine.
    virtual void Release() = 0;
    /// Drops the analysis and returns the preferred block length in frames, or 0 for a format that
    /// the engine cannot take.
    virtual uint32_t Init(uint32_t channels, uint32_t sampleRate) = 0;
    /// Both settings survive Init, and may change after the analysis.
    virtual void SetTargetLevel(float lufs) = 0;
    /// The spread of loudness that is left.
    virtual void SetRange(float db) = 0;
    /// These two rewind and keep the analysis; the first Analyse after either starts a new one.
    virtual void SetAnalysing(bool analysing) = 0;
    virtual void Reset() = 0;
    virtual void Analyse(uint32_t frames, const float* const* in) = 0;
    /// No latency, and 0 dB without an analysis.
    virtual void Process(uint32_t frames, const float* const* in, float* const* out) = 0;

protected:
    ~Engine() = default;
};

inline constexpr wchar_t kEngineFile[] = L"leveler.dll";
inline constexpr char kEngineEntry[] = "CreateLeveler";
/// Null on failure. The booster must outlive the engine.
using CreateLevelerFn = Engine* (*)(VolumeBooster* booster);

}  // namespace sonavex::leveler
