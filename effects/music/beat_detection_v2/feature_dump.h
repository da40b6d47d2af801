#pragma once

#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace sonavex::CoreBeat {

/// Text files of one value a line, one file per key, for looking at the engine's decisions.
class FeatureDump {
public:
    /// Closes what is open; with a prefix, opens prefix_KEY.txt afresh for each known key.
    void Open(const char* prefix);
    bool IsOpen() const { return !m_files.empty(); }
    /// Writes a line to the key's file, if that is open.
    void Write(const std::string& key, float value);

private:
    struct Closer {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    std::map<std::string, std::unique_ptr<std::FILE, Closer>> m_files;
};

}  // namespace sonavex::CoreBeat
