#pragma once

#include <cstddef>
#include <vector>

namespace synth {

/// A stereo room (eight parallel damped combs and four allpasses per side, as in the classic
/// Schroeder-Moorer design). Input is mono; the two sides use slightly different delays.
class Reverb {
public:
    /// size 0..1 (room length), damping 0..1 (high frequencies lost per echo).
    Reverb(double size, double damping);
    void process(double in, double& left, double& right);

private:
    struct Comb {
        std::vector<double> buffer;
        size_t index = 0;
        double store = 0;
    };
    struct Allpass {
        std::vector<double> buffer;
        size_t index = 0;
    };
    double runSide(double in, std::vector<Comb>& combs, std::vector<Allpass>& allpasses);

    double _feedback, _damping;
    std::vector<Comb> _combsL, _combsR;
    std::vector<Allpass> _allL, _allR;
};

}  // namespace synth
