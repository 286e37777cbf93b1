#include "app/tuto/ITutoManager.h"

#include "app/tuto/Tuto.h"

namespace app {

namespace {

// No tutorial of any name: nothing to offer, nothing to build.
class NoTutorials : public ITutoManager {
public:
    bool isAvailable(const std::string&) const override { return false; }
    std::shared_ptr<Tuto> createTuto(const std::string&) override { return nullptr; }
};

std::shared_ptr<ITutoManager>& slot() {
    static std::shared_ptr<ITutoManager> manager;
    return manager;
}

}  // namespace

ITutoManager& ITutoManager::current() {
    if (!slot()) slot() = std::make_shared<NoTutorials>();
    return *slot();
}

void ITutoManager::install(std::shared_ptr<ITutoManager> manager) {
    slot() = std::move(manager);
}

}  // namespace app
