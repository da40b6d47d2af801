#include "platform/system/text.h"

#include <array>
#include <bit>
#include <cstdint>

namespace sonavex {
namespace {

constexpr uint32_t kEscapedByteBase = 0xDC00;
constexpr uint32_t kReplacementCharacter = 0xFFFD;

/// The smallest code point that needs a sequence of each length.
constexpr std::array<uint32_t, 5> kFirstOfLength{0, 0, 0x80, 0x800, 0x10000};

bool IsScalarValue(uint32_t code) {
    return code < 0xD800 || (code > 0xDFFF && code <= 0x10FFFF);
}

void AppendUtf8(uint32_t code, std::string& text) {
    int length = 1;
    while (length < 4 && code >= kFirstOfLength[length + 1]) ++length;
    const uint32_t lead = length == 1 ? 0 : 0xFF00u >> length;
    text += static_cast<char>(lead | code >> 6 * (length - 1));
    for (int i = length - 2; i >= 0; --i) text += static_cast<char>(0x80 | (code >> 6 * i & 0x3F));
}

struct Decoded {
    uint32_t code;
    std::size_t length;
};

Decoded DecodeFirst(std::string_view text) {
    const auto lead = static_cast<uint8_t>(text.front());
    const auto length = static_cast<std::size_t>(std::countl_one(lead));
    if (length == 0) return {lead, 1};

    const Decoded escaped{kEscapedByteBase + lead, 1};
    if (length == 1 || length > 4 || length > text.size()) return escaped;
    uint32_t code = lead & 0x7Fu >> length;
    for (const char byte : text.substr(1, length - 1)) {
        if ((byte & 0xC0) != 0x80) return escaped;
        code = code << 6 | (byte & 0x3F);
    }
    return code >= kFirstOfLength[length] && IsScalarValue(code) ? Decoded{code, length} : escaped;
}

}  // namespace

std::string WideToUtf8(std::wstring_view wide) {
    std::string text;
    for (const wchar_t character : wide) {
        const auto code = std::bit_cast<uint32_t>(character);
        if (code >= kEscapedByteBase + 0x80 && code <= kEscapedByteBase + 0xFF) {
            text += static_cast<char>(code - kEscapedByteBase);
        } else {
            AppendUtf8(IsScalarValue(code) ? code : kReplacementCharacter, text);
        }
    }
    return text;
}

std::wstring Utf8ToWide(std::string_view utf8) {
    std::wstring wide;
    while (!utf8.empty()) {
        const auto [code, length] = DecodeFirst(utf8);
        wide += static_cast<wchar_t>(code);
        utf8.remove_prefix(length);
    }
    return wide;
}

}  // namespace sonavex
