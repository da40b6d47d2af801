// The de-reverb model of the inference-factory library, called the way the engines call it.

#include <gmock/gmock.h>

#include <array>
#include <cmath>
#include <functional>
#include <vector>

#include "driver/library.h"
#include "effects/neural/common/model_library.h"
#include "sonavex/companions/inference.h"

namespace sonavex::test {
namespace {

constexpr std::size_t kBins = DeReverbModel::kBins;
constexpr std::size_t kFrames = DeReverbModel::kFrames;
constexpr std::size_t kRegion = DeReverbModel::kRegionSize;

/// What a room of 0.7 s leaves of the power of 48 ms ago.
const double kLateShare = std::pow(10.0, -6 * 0.048 / 0.7);

/// One channel: its own buffer, whose second region the model keeps from block to block.
class Channel {
public:
    explicit Channel(DeReverbModel& model) : m_model(model), m_buffer(2 * kRegion) {}

    /// The gains for one block of magnitudes given as `magnitude(bin, frame)`.
    std::vector<float> Run(const std::function<float(std::size_t, std::size_t)>& magnitude) {
        for (std::size_t k = 0; k < kBins; ++k) {
            for (std::size_t i = 0; i < kFrames; ++i) m_buffer[k * kFrames + i] = magnitude(k, i);
        }
        m_model.Run(m_buffer.data(), m_buffer.size());
        return {m_buffer.begin(), m_buffer.begin() + kRegion};
    }

private:
    DeReverbModel& m_model;
    std::vector<float> m_buffer;
};

class DeReverbModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_library = LoadedModule::Load(
            (host::DefaultLibraryFile().parent_path() / "KvSonavexEx.dll").wstring());
        ASSERT_TRUE(m_library);
        m_model.reset(neural::CallFactory<DeReverbFactory>(m_library, kDeReverbFactory));
        ASSERT_NE(m_model, nullptr);
    }

    static float Gain(const std::vector<float>& gains, std::size_t bin, std::size_t frame) {
        return gains[bin * kFrames + frame];
    }

    LoadedModule m_library;
    neural::ModelPtr<DeReverbModel> m_model;
};

// Steady power after silence: the smoothed power of frame j is 1 - 2^-(j+1), and the gain of
// frame i is 1 - late share x that of frame i - 3. The second block goes on from the history.
TEST_F(DeReverbModelTest, PredictsTheLatePowerFromThreeFramesBackAcrossBlocks) {
    Channel other(*m_model);
    for (const float level : {1.0f, 1000.0f}) {
        Channel channel(*m_model);
        const auto constant = [&](std::size_t, std::size_t) { return level; };
        const std::vector<float> first = channel.Run(constant);
        other.Run([](std::size_t, std::size_t) { return 0.0f; });  // another channel between
        const std::vector<float> second = channel.Run(constant);
        for (const std::size_t bin : std::array<std::size_t, 3>{0, 300, kBins - 1}) {
            for (std::size_t i = 0; i < kFrames; ++i) {
                const double smoothed = i < 3 ? 0.0 : 1.0 - std::pow(0.5, i - 2);
                EXPECT_NEAR(Gain(first, bin, i), 1.0 - kLateShare * smoothed, 1e-5)
                    << level << " " << bin << " " << i;
                EXPECT_NEAR(Gain(second, bin, i), 1.0 - kLateShare, 1e-5)
                    << level << " " << bin << " " << i;
            }
        }
    }
}

// Power and late power are each summed over three bins before they are divided: a silent bin
// amid steady ones gets their gain, and a bin that has just fallen silent takes its neighbours'
// gains down with its own.
TEST_F(DeReverbModelTest, AveragesPowerAndLatePowerOverThreeBins) {
    Channel channel(*m_model);
    const auto gapAt500 = [](std::size_t k, std::size_t) { return k == 500 ? 0.0f : 1.0f; };
    channel.Run(gapAt500);
    const std::vector<float> gains = channel.Run(gapAt500);
    EXPECT_NEAR(Gain(gains, 500, 10), 1.0 - kLateShare, 1e-5);
    EXPECT_NEAR(Gain(gains, 499, 10), 1.0 - kLateShare, 1e-5);

    // From frame 20 on bin 700 is silent, and its neighbours too from frame 40.
    const std::vector<float> fading = channel.Run([](std::size_t k, std::size_t i) {
        return (k == 700 && i >= 20) || (k >= 699 && k <= 701 && i >= 40) ? 0.0f : 1.0f;
    });
    for (const std::size_t bin : std::array<std::size_t, 3>{699, 700, 701})
        EXPECT_NEAR(Gain(fading, bin, 22), 1.0 - kLateShare * 3 / 2, 1e-5) << bin;
    EXPECT_FLOAT_EQ(Gain(fading, 700, 50), 1.0f);  // no power at all: nothing to remove
}

// Power that falls faster than the room's late share is taken to be reverberation.
TEST_F(DeReverbModelTest, HoldsTheGainAtTheFloorInADecayingTail) {
    Channel channel(*m_model);
    channel.Run([](std::size_t, std::size_t) { return 1.0f; });
    const std::vector<float> tail = channel.Run(
        [](std::size_t, std::size_t i) { return std::pow(0.5f, static_cast<float>(i)); });
    EXPECT_NEAR(Gain(tail, 600, 0), 1.0 - kLateShare, 1e-5);
    for (std::size_t i = 1; i < 40; ++i) EXPECT_FLOAT_EQ(Gain(tail, 600, i), 0.1f) << i;
}

}  // namespace
}  // namespace sonavex::test
