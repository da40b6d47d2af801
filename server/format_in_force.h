#pragma once

#include <cstddef>
#include <cstring>
#include <optional>

#include "sonavex/audio_format.h"
#include "sonavex/result.h"

namespace sonavex {

/// Knows when a format given to an effect is the one that it is already working in, so that the
/// format in force given again changes nothing, as a setting given its own value does not: the
/// stream goes on. A new format, or any format after a refusal, reaches the effect. So does any
/// format after Reset until the effect has processed a block again, since some effects need a
/// format before they work again (their Reset closes an engine, or forgets the format).
class FormatInForce {
public:
    /// The effect's answer when it took the format, if it is in force.
    std::optional<HRESULT> AnswerIfInForce(const AudioFormat& format) const {
        return m_isWorking && m_taken == ReadableOf(format) ? std::optional(m_answer)
                                                            : std::nullopt;
    }
    void Answered(const AudioFormat& format, HRESULT answer) {
        m_taken = Succeeded(answer) ? std::optional(ReadableOf(format)) : std::nullopt;
        m_answer = answer;
        m_isWorking = m_taken.has_value();
    }
    void Reset() { m_isWorking = false; }
    void Processed(HRESULT result) {
        if (Succeeded(result)) m_isWorking = m_taken.has_value();
    }

private:
    /// A host may hand over only the short form, which ends at the extension's size; the fields
    /// after it exist only in the extensible form.
    static AudioFormat ReadableOf(const AudioFormat& format) {
        AudioFormat readable{};
        constexpr std::size_t kShortFormBytes = offsetof(AudioFormat, wValidBitsPerSample);
        std::memcpy(&readable, &format, kShortFormBytes);
        if (readable.wFormatTag == kFormatTagExtensible) readable = format;
        return readable;
    }

    std::optional<AudioFormat> m_taken;  ///< As the host gave it.
    HRESULT m_answer = S_OK;
    bool m_isWorking = false;
};

}  // namespace sonavex
