#include "platform/system/debug_output.h"

#include <atomic>
#include <cstdio>
#include <fstream>
#include <string>

namespace sonavex {
namespace {

std::atomic<DebugSink> g_sink{nullptr};

bool IsDebuggerAttached() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("TracerPid:")) return !line.ends_with("\t0");
    }
    return false;
}

}  // namespace

void OutputDebugString(std::string_view text) {
    if (const DebugSink sink = g_sink.load()) {
        sink(text);
    } else if (IsDebuggerAttached()) {
        std::fwrite(text.data(), 1, text.size(), stderr);
    }
}

DebugSink SetDebugSink(DebugSink sink) {
    return g_sink.exchange(sink);
}

}  // namespace sonavex
