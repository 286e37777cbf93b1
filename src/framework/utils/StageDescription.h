#pragma once

#include <string>

namespace framework {

/// The logical stage the game lays out on and the texture scale of the device: one description for
/// the whole run. Start-up fixes it (`install`) before anything is built; everything else only
/// reads it (`current`): layout, the asset store's texture scale, the screen loader's and the
/// geography's asset paths.
struct StageDescription {
    /// Logical stage width in stage units (not rounded: 1136x640 gives 1363.2).
    double width = 1024;
    /// Logical stage height in stage units (768 in the game).
    double height = 768;
    /// Texture scale of the device, pixels per stage unit: 1, or 0.5 on small screens.
    double scaleFactor = 1;

    /// The scale as asset paths print it: "1" or "0.5".
    std::string scaleDirectory() const;

    /// The description of this run; the defaults above until start-up installs one.
    static const StageDescription& current();
    /// Start-up only (and the test fixtures that stand in for it): the description of a new run.
    static void install(const StageDescription& description);
};

}  // namespace framework
