#include "framework/diagnostics.h"

#include <array>
#include <cwchar>

#include "platform/system/debug_output.h"
#include "platform/system/text.h"

namespace sonavex {
namespace {

constexpr std::size_t kDebugTextCapacity = 1024;

}  // namespace

std::string FormatDebugText(const char* format, va_list arguments) {
    std::array<char, kDebugTextCapacity> text{};
    std::vsnprintf(text.data(), text.size(), format, arguments);
    return text.data();
}

std::wstring FormatDebugText(const wchar_t* format, va_list arguments) {
    // vswprintf need not terminate a text that it cuts, hence the spare zero.
    std::array<wchar_t, kDebugTextCapacity + 1> text{};
    std::vswprintf(text.data(), kDebugTextCapacity, format, arguments);
    return std::wstring(text.data()).substr(0, kDebugTextCapacity - 1);
}

void DebugPrintA(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    OutputDebugString(FormatDebugText(format, arguments));
    va_end(arguments);
}

void DebugPrintW(const wchar_t* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    OutputDebugString(WideToUtf8(FormatDebugText(format, arguments)));
    va_end(arguments);
}

void CTraceLine::Begin(const char* message, const char* tag) {
    m_text.clear();
    if (tag) Append('[' + std::string(tag) + "] ");
    Append(std::string(message) + ' ');
}

void CTraceLine::BeginAt(const char* message, const char* source, uint32_t line) {
    Begin(message, "Sonavex");
    const std::string position = std::string(source) + '(' + std::to_string(line) + ")\n";
    OutputDebugString(position.substr(0, Room() - 1));
}

void CTraceLine::EndToDebugger() const {
    OutputDebugString(m_text + '\n');
}

void CTraceLine::EndToStream() const {
    std::fprintf(m_stream, "%s\n", m_text.c_str());
}

void CTraceLine::Print(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    Append(FormatDebugText(format, arguments));
    va_end(arguments);
    std::printf("%s\n", m_text.c_str());
}

void CTraceLine::PrintToDebugger(const wchar_t* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    Append(WideToUtf8(FormatDebugText(format, arguments)));
    va_end(arguments);
    EndToDebugger();
}

void CTraceLine::Trace(const char* format, ...) {
    CTraceLine line;
    va_list arguments;
    va_start(arguments, format);
    line.Append(FormatDebugText(format, arguments));
    va_end(arguments);
    line.EndToDebugger();
}

}  // namespace sonavex
