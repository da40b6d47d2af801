#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace sonavex {

/// The sink of the effects' trace texts. It prints nothing.
[[gnu::format(printf, 1, 2)]] inline void TraceMessage(const char* /*format*/, ...) {}

/// Send at most 1023 characters to the debugger.
[[gnu::format(printf, 1, 2)]] void DebugPrintA(const char* format, ...);
void DebugPrintW(const wchar_t* format, ...);

/// The formatting behind those two.
[[gnu::format(printf, 1, 0)]] std::string FormatDebugText(const char* format, va_list arguments);
std::wstring FormatDebugText(const wchar_t* format, va_list arguments);

/// Builds one line of at most 255 characters for the debugger or a stream.
class CTraceLine {
public:
    explicit CTraceLine(std::FILE* stream = stderr) : m_stream(stream) {}

    /// Starts the line anew as "[tag] message ", or "message " without a tag.
    void Begin(const char* message, const char* tag = nullptr);
    /// Starts it with the library's tag, and sends the source position to the debugger.
    void BeginAt(const char* message, const char* source, uint32_t line);
    std::size_t Room() const { return kCapacity - m_text.size(); }

    void EndToDebugger() const;
    void EndToStream() const;
    /// Append formatted text and end the line: narrow on standard output, wide in the debugger.
    [[gnu::format(printf, 2, 3)]] void Print(const char* format, ...);
    void PrintToDebugger(const wchar_t* format, ...);

    /// A whole line for the debugger at once.
    [[gnu::format(printf, 1, 2)]] static void Trace(const char* format, ...);

private:
    static constexpr std::size_t kCapacity = 256;

    void Append(const std::string& text) { m_text.append(text, 0, Room() - 1); }

    std::string m_text;
    std::FILE* m_stream;
};

}  // namespace sonavex
