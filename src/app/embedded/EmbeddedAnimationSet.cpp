/*
 * Pairs the program's embedded data with a scale directory, and puts off building the table of
 * animations until it is first asked for.
 */
#include "app/embedded/EmbeddedAnimationSet.h"

#include "app/embedded/EmbeddedData.h"

namespace app {

const EmbeddedAnimationSet& EmbeddedAnimationSet::EmbeddedAssetsMobile1x() {
    // builtIn() completes its own static before this one, so the data is destroyed after the set
    // that refers to it.
    static const EmbeddedAnimationSet set(EmbeddedData::builtIn(), "1x");
    return set;
}

const EmbeddedAnimationSet& EmbeddedAnimationSet::EmbeddedAssetsMobile05x() {
    static const EmbeddedAnimationSet set(EmbeddedData::builtIn(), "0.5x");
    return set;
}

EmbeddedAnimationSet::EmbeddedAnimationSet(const EmbeddedData& data, std::string scaleDirectory)
    : _data(data), _scaleDirectory(std::move(scaleDirectory)) {}

const EmbeddedAnimationSet::Assets& EmbeddedAnimationSet::assets() const {
    // Later calls return the same object, so the reference holds as long as the set.
    if (!_assets) _assets = std::make_unique<Assets>(Assets{EmbeddedAnimations(_data, _scaleDirectory)});
    return *_assets;
}

}  // namespace app
