#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "tests/support/hosting.h"

namespace sonavex::test {

/// An effect with settings that make it work, and what it promises about its output.
struct Subject {
    std::string name;
    std::vector<std::string> settings = {};
    /// Output frames per input frame; 0 for an effect that gives no audio.
    double lengthRatio = 1.0;
    /// How far the length may be off, for effects that never give up what they hold.
    double slackSeconds = 0.0;
    /// How far the samples may differ between block sizes; infinite when the algorithm follows
    /// them.
    double blockTolerance = 1e-5;
    /// The companion modules without which it answers E_FAIL.
    std::vector<std::string> needs = {};
    bool isRepeatable = true;

    const host::EffectEntry& Entry() const { return host::FindEffect(name); }
    friend std::ostream& operator<<(std::ostream& out, const Subject& subject) {
        return out << subject.name;
    }
};

std::span<const Subject> Subjects();

class EveryEffect : public testing::TestWithParam<Subject> {};

/// Music over a little noise, with the channels all different.
Sound Programme(double seconds, uint32_t rate, std::size_t channels);

}  // namespace sonavex::test
