/*
 * Keeps one process-wide description, created with the defaults on first use; installing assigns
 * into that same object, so references obtained earlier from current() see the new values.
 */
#include "framework/utils/StageDescription.h"

#include "framework/utils/AssetEntry.h"

namespace framework {

namespace {

StageDescription& installed() {
    static StageDescription description;
    return description;
}

}  // namespace

std::string StageDescription::scaleDirectory() const {
    return scaleToString(scaleFactor);
}

const StageDescription& StageDescription::current() {
    return installed();
}

void StageDescription::install(const StageDescription& description) {
    installed() = description;
}

}  // namespace framework
