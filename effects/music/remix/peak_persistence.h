#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace sonavex::remix {

/// Pairs the maxima of a sequence with minima by topological persistence: sweeping the values
/// upward, each local maximum joins two basins, and the younger basin (the higher minimum) dies
/// there. A maximum's persistence is its height over that minimum; the global minimum is never
/// paired.
class CPeakPersistence {
public:
    void Run(std::span<const float> values);
    /// The maxima whose persistence is at least `threshold`, least persistent first.
    std::vector<std::size_t> SelectMaxima(float threshold) const;

private:
    struct Component {
        std::size_t left;
        std::size_t right;
        std::size_t minIndex;
        float minValue;
        bool alive;
    };
    struct ExtremaPair {
        std::size_t minIndex;
        std::size_t maxIndex;
        float persistence;
    };
    static constexpr std::size_t kNone = SIZE_MAX;

    void Create(std::size_t i);
    void Extend(std::size_t component, std::size_t i);
    void JoinAt(std::size_t i);
    void Merge(std::size_t a, std::size_t b);
    void Pair(std::size_t x, std::size_t y);

    std::span<const float> m_values;
    std::vector<std::size_t> m_componentOf;
    std::vector<Component> m_components;
    std::vector<ExtremaPair> m_pairs;
};

}  // namespace sonavex::remix
