#pragma once

#include <memory>
#include <string>

namespace app {

class Tuto;

/// What the levels ask of the tutorials: whether the tutorial of a name ("QuizzLevelTuto") is still
/// to be shown, and a new one of that name. The run installs TutoManager; until then (and in
/// tests that install nothing) the manager answers "no tutorial" to every name, so no level offers one.
class ITutoManager {
public:
    virtual ~ITutoManager() = default;
    /// True when a tutorial of that name exists and has not been finished yet.
    virtual bool isAvailable(const std::string& name) const = 0;
    /// A new tutorial of that name, or null when there is none.
    virtual std::shared_ptr<Tuto> createTuto(const std::string& name) = 0;

    /// The manager of this run (the "no tutorial" one until another is installed).
    static ITutoManager& current();
    /// Installs the run's manager; null puts the "no tutorial" one back.
    static void install(std::shared_ptr<ITutoManager> manager);
};

}  // namespace app
