/*
 * Serves random numbers from one process-wide state that holds both the generator and a queue of
 * forced values. random() empties the queue before it advances the generator, and nextInt() draws
 * through random(), so forced values steer it too.
 */
#include "engine/core/Rng.h"

#include <cmath>
#include <deque>

namespace engine {

namespace {
// splitmix64 seeding + xoshiro256**: the same sequence on every platform for a given seed.
struct RngState {
    std::uint64_t seed = 0x4d554e444f5241ull;
    std::uint64_t s[4] = {};
    std::deque<double> forced;
    RngState() { reseed(seed); }
    void reseed(std::uint64_t v) {
        seed = v;
        std::uint64_t x = v;
        // The mixing is one-to-one and x differs each round, so at most one word can be zero. An
        // all-zero state would yield zeros forever.
        for (auto& w : s) {
            x += 0x9e3779b97f4a7c15ull;
            std::uint64_t z = x;
            z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
            z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
            w = z ^ (z >> 31);
        }
    }
    // k must lie in 1 to 63, as a shift by 64 is undefined.
    static std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
    std::uint64_t next() {
        const std::uint64_t result = rotl(s[1] * 5, 7) * 9;
        const std::uint64_t t = s[1] << 17;
        s[2] ^= s[0];
        s[3] ^= s[1];
        s[1] ^= s[2];
        s[0] ^= s[3];
        s[2] ^= t;
        s[3] = rotl(s[3], 45);
        return result;
    }
};
RngState& state() {
    static RngState s;
    return s;
}
constexpr double BELOW_ONE = 0.99999999999999989;  // largest double < 1
}  // namespace

double Rng::random() {
    RngState& s = state();
    if (!s.forced.empty()) {
        double v = s.forced.front();
        s.forced.pop_front();
        if (!(v >= 0.0)) v = 0.0;  // also catches NaN
        if (v >= 1.0) v = BELOW_ONE;
        return v;
    }
    // The top 53 bits fill a double's precision exactly, so the largest result is 1 - 2^-53 and
    // never 1.
    return static_cast<double>(s.next() >> 11) * 0x1.0p-53;
}

int Rng::nextInt(int n) {
    if (n <= 0) return 0;
    // A draw of 0.5 with n = 5 gives 2.5, hence 2.
    int v = static_cast<int>(std::floor(random() * n));
    return v >= n ? n - 1 : v;
}

// Reseeding leaves queued forced values in place; they still come out first.
void Rng::seed(std::uint64_t seed) {
    state().reseed(seed);
}

std::uint64_t Rng::currentSeed() {
    return state().seed;
}

void Rng::force(std::vector<double> values) {
    for (double v : values) state().forced.push_back(v);
}

void Rng::clearForced() {
    state().forced.clear();
}

}  // namespace engine
