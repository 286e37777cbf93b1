#pragma once

#include <map>
#include <string>

#include "PartImage.h"
#include "Rig.h"

namespace mascots {

/// Turns a rig and its parts rendered at one texture scale into the skeleton description
/// that skeleton_packer reads, with one PNG per part.
class DescriptionWriter {
public:
    DescriptionWriter(const Rig& rig, const std::map<std::string, PartImage>& parts);

    /// The description as JSON text. Coordinates are 1x pixels, as the packer expects; part
    /// pivots put each picture where it was drawn in character space.
    std::string text() const;
    /// Writes `<dir>/<name>.json` and the part pictures `<dir>/parts/<part>.png`.
    void write(const std::string& dir, const std::string& name) const;

    /// The description's name of the part shown on `bone` (pivots depend on the bone).
    std::string partKey(const std::string& part, const std::string& bone) const;

private:
    const Rig& _rig;
    const std::map<std::string, PartImage>& _parts;
    std::map<std::string, std::string> _boneOfPart;  ///< first bone each part is shown on
};

}  // namespace mascots
