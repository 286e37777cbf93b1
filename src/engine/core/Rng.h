#pragma once

#include <cstdint>
#include <vector>

namespace engine {

/// The game's one source of randomness: uniform doubles in [0, 1), seedable, and scriptable so that a
/// test can force the next values ("the random number is 0.5").
class Rng {
public:
    /// Next value in [0, 1): a forced value if any is queued, else the generator's.
    static double random();
    /// Integer in [0, n) (0 when n <= 0), from random().
    static int nextInt(int n);
    static void seed(std::uint64_t seed);
    static std::uint64_t currentSeed();
    /// Queues values that the next calls to random() return, in order (each clamped to [0, 1)).
    static void force(std::vector<double> values);
    static void clearForced();
};

}  // namespace engine
