/*
 * Turns a mono sample into a left and right pair of reverberation, one sample per call. Each side
 * has its own delay lines: the combs run in parallel on the input and are summed, then the
 * allpasses smear that sum in series. The state persists between calls, so samples must arrive in
 * order and each signal needs its own object.
 */
#include "Reverb.h"

#include <algorithm>

#include "Constants.h"

namespace synth {

namespace {
// Tunings at 44.1 kHz; the right side is spread by a few samples for width.
constexpr int COMBS[8] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
constexpr int ALLPASSES[4] = {556, 441, 341, 225};
constexpr int SPREAD = 23;
}  // namespace

Reverb::Reverb(double size, double damping) {
    size = std::clamp(size, 0.0, 1.0);
    // Size 0 to 1 maps to a feedback of 0.7 to 0.98; staying below 1 is what makes the tail die
    // away.
    _feedback = 0.7 + 0.28 * size;
    _damping = std::clamp(damping, 0.0, 1.0) * 0.4;
    for (int c : COMBS) {
        _combsL.push_back({std::vector<double>(static_cast<size_t>(c)), 0, 0});
        _combsR.push_back({std::vector<double>(static_cast<size_t>(c + SPREAD)), 0, 0});
    }
    for (int a : ALLPASSES) {
        _allL.push_back({std::vector<double>(static_cast<size_t>(a)), 0});
        _allR.push_back({std::vector<double>(static_cast<size_t>(a + SPREAD)), 0});
    }
}

double Reverb::runSide(double in, std::vector<Comb>& combs, std::vector<Allpass>& allpasses) {
    double out = 0;
    for (auto& c : combs) {
        double y = c.buffer[c.index];
        // A one-pole low-pass inside the loop dulls each pass a little more. The old value is read
        // before it is overwritten, so the delay equals the buffer length.
        c.store = y * (1 - _damping) + c.store * _damping;
        c.buffer[c.index] = in + c.store * _feedback;
        if (++c.index == c.buffer.size()) c.index = 0;
        out += y;
    }
    for (auto& a : allpasses) {
        double b = a.buffer[a.index];
        a.buffer[a.index] = out + b * 0.5;
        out = b - out;
        if (++a.index == a.buffer.size()) a.index = 0;
    }
    return out;
}

void Reverb::process(double in, double& left, double& right) {
    double x = in * 0.015;  // the combs add up to a large gain
    left = runSide(x, _combsL, _allL);
    right = runSide(x, _combsR, _allR);
}

}  // namespace synth
