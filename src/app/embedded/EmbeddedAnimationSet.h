#pragma once

#include "app/embedded/EmbeddedAnimations.h"

#include <memory>
#include <string>

namespace app {

/// An embedded animation set: `assets().animations` is its table of packed
/// skeleton files, built on first access.
class EmbeddedAnimationSet {
public:
    struct Assets {
        EmbeddedAnimations animations;
    };

    /// The set for scale 1 and the set for scale 0.5, on the program's data.
    static const EmbeddedAnimationSet& EmbeddedAssetsMobile1x();
    static const EmbeddedAnimationSet& EmbeddedAssetsMobile05x();

    EmbeddedAnimationSet(const EmbeddedData& data, std::string scaleDirectory);
    const Assets& assets() const;
    const std::string& scaleDirectory() const { return _scaleDirectory; }

private:
    const EmbeddedData& _data;
    std::string _scaleDirectory;
    mutable std::unique_ptr<Assets> _assets;
};

}  // namespace app
