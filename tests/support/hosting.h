#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "driver/catalogue.h"
#include "tests/support/signals.h"
#include "tests/support/system.h"

/// Running effects through the built module, as a host does.
namespace sonavex::test {

/// Loaded on first use, for the rest of the program.
const host::Library& TheLibrary();

/// A copy of the module with only the named companions beside it.
class IsolatedLibrary {
public:
    explicit IsolatedLibrary(const std::vector<std::string>& companions = {});

    const host::Library* operator->() const { return &m_library; }
    const host::Library& operator*() const { return m_library; }
    const std::filesystem::path& Folder() const { return m_folder.Path(); }

private:
    ScratchFolder m_folder;
    host::Library m_library;
};

inline constexpr uint32_t kFloatSamples = 0;

/// `bits` of 8 to 32 gives rounded, saturated PCM.
host::Clip ToClip(const Sound& sound, uint32_t bits = kFloatSamples);
Sound ToSound(const host::Clip& clip);

struct Applied {
    Sound sound;
    std::string report;
    std::vector<uint8_t> record;
};

/// Runs an effect by the example host's recipe. Failures are thrown.
Applied RunRecipe(std::string_view effect, const Sound& input, const host::Request& request,
                  uint32_t bits = kFloatSamples);
/// The same for the common case: Apply("volume-boost", sound, {"boost=6"}).
Sound Apply(std::string_view effect, const Sound& input, std::vector<std::string> settings = {});

/// An instance with its format set, for driving step by step.
host::EffectDriver Open(DSP_ID id, const AudioFormat& format,
                        host::Layout layout = host::Layout::kPlanar);
/// Streams a sound in the driver's format, without ending the pass.
Sound Stream(host::EffectDriver& effect, const Sound& input);
Sound Drain(host::EffectDriver& effect);

struct BlockAnswer {
    HRESULT result;
    Sound sound;  ///< Empty after a failure.
};

/// One bare ProcessPlanar call on float planes with exactly this room. Throws when the effect
/// writes or reports more than that.
BlockAnswer ProcessOnce(IEffectInstance& effect, const Sound& input, std::size_t roomFrames);

/// SetParam of a temporary, for looking at the result code.
template <typename T>
HRESULT TrySet(IEffectInstance& effect, uint32_t index, const std::type_identity_t<T>& value) {
    return effect.SetParam(index, &value);
}

inline HRESULT TryFormat(IEffectInstance& effect, const AudioFormat& format) {
    return effect.SetInputType(&format);
}

/// The highest float rate up to `most` that a new instance takes for `channels`, given that it
/// takes `least`; for an effect whose highest rate depends on the channels.
uint32_t HighestRateTaken(DSP_ID id, uint16_t channels, uint32_t least, uint32_t most);

}  // namespace sonavex::test
