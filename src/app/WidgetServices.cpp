/*
 * Readies the run-wide widget services for a new run. It first drops the instances and queued
 * banners of an earlier run, then hands out the host and stage, and last registers the flow's
 * achievement hooks and the state providers. Hooks and providers look the single instances up at
 * each call instead of keeping pointers to them.
 */
#include "app/WidgetServices.h"

#include "app/Game.h"
#include "app/display/EndLevelPopup.h"
#include "app/display/GlobalAnimationManager.h"
#include "app/embedded/EmbeddedData.h"
#include "app/game/GameContext.h"
#include "app/game/LevelManager.h"
#include "app/game/achievements/AchievementsManager.h"
#include "app/game/achievements/Notification.h"
#include "app/speech/Speech.h"
#include "app/utils/StateParts.h"

#include "framework/display/FX.h"

#include "engine/display/Stage.h"
#include "engine/host/Host.h"

#include <nlohmann/json.hpp>

namespace app {

void installWidgetServices(engine::Host& host) {
    // These resets come before any instance() call below, so that the stage set further down lands
    // on the new animation manager and not on one about to be destroyed.
    LevelManager::destroyInstance();
    AchievementsManager::destroyInstance();
    Notification::clearQueue();
    GlobalAnimationManager::destroyInstance();

    StateParts::setHost(&host);
    auto stage = host.stage().sharedAs<engine::Stage>();
    framework::FX::instance().setStage(stage);
    Notification::setStage(stage);
    GlobalAnimationManager::instance().setStage(stage);

    // A service of the whole run: the context holds it without owning it.
    GameContext::setLevelCatalogueFactory(
        [] { return std::shared_ptr<ILevelCatalogue>(std::shared_ptr<void>(), &LevelManager::instance()); });
    auto& s = Game::services();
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
    // The parts read the single instances when asked, so they hold nothing of a run.
    host.addStateProvider("progress", []() -> nlohmann::json {
        // Asking hasInstance first keeps a state dump from creating the manager as a side effect;
        // null stands for no manager yet.
        if (!LevelManager::hasInstance()) return nullptr;
        return LevelManager::instance().progress();
    });
    host.addStateProvider("finishedLevel", []() -> nlohmann::json {
        // Null also covers a manager that has no finished level to report, which must be ruled out
        // before the dereference below.
        if (!LevelManager::hasInstance() || !LevelManager::instance().lastFinishedLevelData()) return nullptr;
        return *LevelManager::instance().lastFinishedLevelData();
    });
    EndLevelPopup::installState(host);
    // The callback answers true while no LevelManager exists, and otherwise passes on the
    // manager's own speaking flag.
    Speech::installState(host,
                         [] { return !LevelManager::hasInstance() || LevelManager::instance().speaking(); });
    host.addStateProvider("achievements", []() -> nlohmann::json {
        if (!AchievementsManager::hasInstance()) return nullptr;
        return AchievementsManager::instance().propertyValues();
    });
}

}  // namespace app
