/*
 * Connects a new run to the single instances of the level manager and the achievements manager. It
 * first drops what an earlier run left, then hands the stage and clock to the widgets, fills the
 * hooks in the game's services and registers the state parts with the host. The hooks and state
 * parts call the managers by their static accessors when invoked, so replacing an instance needs
 * no new registration.
 */
#include "app/display/WidgetServices.h"

#include "app/Game.h"
#include "app/embedded/EmbeddedData.h"
#include "app/game/LevelManager.h"
#include "app/game/achievements/AchievementsManager.h"
#include "app/game/achievements/Notification.h"

#include "framework/display/FX.h"
#include "framework/display/GameClock.h"

#include "engine/display/Stage.h"
#include "engine/host/Host.h"

#include <nlohmann/json.hpp>

namespace app {

void installWidgetServices(engine::Host& host) {
    // This comes before the hooks are filled, so that the new run starts without the levels,
    // achievements and queued notifications of the last one.
    LevelManager::destroyInstance();
    AchievementsManager::destroyInstance();
    Notification::clearQueue();

    // Given as a function and not as a clock, so the clock is fetched from Game when it is needed.
    framework::GameClock::setSource([] { return Game::gameClockPtr(); });
    auto stage = host.stage().sharedAs<engine::Stage>();
    framework::FX::instance().setStage(stage);
    Notification::setStage(stage);

    auto& s = Game::services();
    // A service of the whole run: the flow holds it without owning it.
    s.createLevelCatalogue = [] {
        // The pointer shares ownership with an empty shared_ptr: it is not null, yet releasing its
        // last copy deletes nothing. The catalogue is therefore valid only until
        // LevelManager::destroyInstance().
        return std::shared_ptr<ILevelCatalogue>(std::shared_ptr<void>(), &LevelManager::instance());
    };
    s.loadAchievements = [](const EmbeddedData& data) { AchievementsManager::instance().load(data); };
    s.resetAchievements = [](const std::optional<std::string>& tag) {
        AchievementsManager::instance().resetAchievements(tag);
    };
    s.createAchievements = [](const std::optional<std::string>& tag) {
        AchievementsManager::instance().createAchievements(tag);
    };
    s.checkAchievements = [](const std::optional<std::string>& tag) {
        AchievementsManager::instance().checkAchievements(tag);
    };
    // A screen's own part of `dump state` goes with the screen.
    s.addStateProvider = [&host](const std::string& key, const std::function<nlohmann::json()>& provider,
                                 engine::LifetimeToken owner) {
        host.addStateProvider(key, provider, owner);
    };

    // The parts read the single instances when asked, so they hold nothing of a run.
    host.addStateProvider("progress", []() -> nlohmann::json {
        // Asking hasInstance() first makes a dump taken without a manager show null for this part.
        if (!LevelManager::hasInstance()) return nullptr;
        return LevelManager::instance().progress();
    });
    host.addStateProvider("finishedLevel", []() -> nlohmann::json {
        // The order matters: the level data is asked for only when there is an instance, and is
        // dereferenced below only when it is set.
        if (!LevelManager::hasInstance() || !LevelManager::instance().lastFinishedLevelData()) return nullptr;
        return *LevelManager::instance().lastFinishedLevelData();
    });
    host.addStateProvider("achievements", []() -> nlohmann::json {
        if (!AchievementsManager::hasInstance()) return nullptr;
        return AchievementsManager::instance().propertyValues();
    });
}

}  // namespace app
