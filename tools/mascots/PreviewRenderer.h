#pragma once

#include <map>
#include <string>
#include <vector>

#include "PartImage.h"
#include "Pose.h"
#include "Rig.h"

namespace mascots {

/// Draws poses of a rig from its rendered parts, the way the game's runtime places them,
/// so people can look at the motion as strips of frames.
class PreviewRenderer {
public:
    PreviewRenderer(const Rig& rig, const std::map<std::string, PartImage>& parts);

    /// A strip of `frames` poses spread evenly from the start to the end of the animation,
    /// each labelled with its time; the armature origin, the ground and the rig's marks are drawn.
    void writeStrip(const RigAnimation& animation, int frames, const std::string& pngPath) const;
    /// The same at the given times.
    void writeStrip(const RigAnimation& animation, const std::vector<double>& times,
                    const std::string& pngPath) const;
    /// The rest pose, large, with every bone pivot.
    void writeRest(const std::string& pngPath) const;

private:
    struct Box {
        double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
    };
    Box bounds(const Pose& pose) const;
    void drawPose(void* cairo, const Pose& pose) const;

    const Rig& _rig;
    const std::map<std::string, PartImage>& _parts;
};

}  // namespace mascots
