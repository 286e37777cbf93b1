#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace skeleton_packer {

/// Builds packed skeleton files (docs/engine-services.md): the part pictures packed into one atlas
/// page, written as a PNG whose zTXt chunk "mundora-skeleton" holds the skeleton, its coordinates
/// multiplied by the scale, and the atlas regions.
class SkeletonPacker {
public:
    static constexpr int PADDING = 2;
    static constexpr int MAX_SIZE = 4096;

    /// Packs a description (JSON text; `descriptionName` names it in errors) with the part pictures
    /// found under `partsDir`. Throws std::runtime_error naming the faulty file.
    static std::vector<std::uint8_t> pack(const std::string& descriptionText,
                                          const std::string& descriptionName, const std::string& partsDir,
                                          float scale);
    /// Reads the description, packs, and writes `output` (through a temporary file, so a failure
    /// never leaves a broken output behind).
    static void packFile(const std::string& descriptionPath, const std::string& partsDir, float scale,
                         const std::string& output);
};

}  // namespace skeleton_packer
