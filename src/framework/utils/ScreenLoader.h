#pragma once

#include "framework/utils/AssetEntry.h"
#include "framework/utils/SingleInstance.h"

#include "engine/animation/DelayedCall.h"
#include "engine/core/Lifetime.h"

#include <functional>
#include <memory>
#include <string>

namespace engine {
class AnimationClock;
class Event;
class ScreenNavigator;
}  // namespace engine

namespace framework {

class ILoaderAssets;
class ILoading;
class ISoundManager;

/// Moves between screens: unloads what the target does not need, shows the loader
/// screen while it loads what is missing, registers the new sounds and shows the
/// target `delayBeforeScreen` seconds after the load.
///
/// Loads never overlap (the store loads one queue at a time): a screen asked for while
/// a load runs waits for that load's files, replacing any request that waited before
/// it, and is then loaded from there; the screen of the replaced load never shows.
class ScreenLoader : public SingleInstance<ScreenLoader> {
public:
    using Callback = std::function<void()>;

    bool active = true;
    double delayBeforeScreen = 0.4;
    std::string loaderScreenID;
    ISoundManager* soundManager = nullptr;
    std::string soundAssetsPath = "audio";
    std::string textureAssetsPath = "textures";
    std::string textureAtlasAssetsPath = "textures";

    /// Constructing it other than through `instance()` throws.
    ScreenLoader();
    ~ScreenLoader();

    /// Keeps the navigator (weakly) and the store, and a copy of the manifest; the
    /// loader screen and the callbacks are set only when given.
    void init(const std::shared_ptr<engine::ScreenNavigator>& navigator,
              std::shared_ptr<ILoaderAssets> assets, const AssetManifest& assetsByScreen,
              const std::string& loaderScreen = "", Callback onProgress = {}, Callback onComplete = {});
    /// The clock the delay before the screen runs on (the stage clock).
    void setClock(const std::shared_ptr<engine::AnimationClock>& clock) { _clock = clock; }

    /// Moves to the screen named by the event's type, else `screenToShow`. During a load the
    /// newest request waits for it (see above); asking again for the screen being loaded
    /// cancels the request that waited.
    void loadScreen(const engine::Event* e = nullptr, const std::string& screenToShow = "");
    void setAssetsForScreen(const std::string& screenID, AssetList assetsForScreen);
    void unloadScreen(const std::string& screenToUnload);
    void unloadLastLoadedScreen();

    const std::string& lastLoadedScreen() const { return _lastLoadedScreen; }
    const std::string& lastUnloadedScreen() const { return _lastUnloadedScreen; }
    /// True from the start of a load until its screen is shown (through every load that
    /// replaces it).
    bool loading() const { return _loading; }
    /// The screen asked for during the running load, waiting for it; empty when none.
    const std::string& waitingScreen() const { return _next; }
    void setOnLoadProgress(Callback cb) { _onLoadProgress = std::move(cb); }
    void setOnLoadComplete(Callback cb) { _onLoadComplete = std::move(cb); }
    const AssetList* assetsFor(const std::string& screenID) const;

private:
    std::weak_ptr<engine::ScreenNavigator> _navigator;
    std::shared_ptr<ILoaderAssets> _assets;
    std::weak_ptr<engine::AnimationClock> _clock;
    AssetManifest _assetsByScreen;
    std::string _lastLoadedScreen;
    std::string _lastUnloadedScreen;
    std::string _target;
    Callback _onLoadProgress;
    Callback _onLoadComplete;
    std::string _next;  // the newest request made during the running load
    bool _loading = false;
    bool _filesLoaded = false;  // the running load's files are in; its screen waits for the delay
    engine::DelayedCallHandle _pendingShow;
    engine::Lifetime _lifetime;  // ties the store's progress callback and the delayed show to this loader

    void start(const std::string& target, const AssetList* heldList);
    void loadNext();
    void unloadAssets(const AssetList& assets);
    void registerSounds(bool play);
    void onProgress(double ratio);
    void complete();
    void show(const std::string& id);
    ILoading* loaderScreen();
};

}  // namespace framework
