#include "framework/utils/ScreenLoader.h"

#include "framework/utils/ILoaderAssets.h"
#include "framework/utils/ILoading.h"
#include "framework/utils/ISoundManager.h"
#include "framework/utils/StageDescription.h"

#include "engine/animation/AnimationClock.h"
#include "engine/core/Event.h"
#include "engine/core/Log.h"
#include "engine/display/Stage.h"
#include "engine/ui/ScreenNavigator.h"

#include <stdexcept>

namespace framework {

ScreenLoader::ScreenLoader()
    : SingleInstance<ScreenLoader>("Instantiation failed: Use ScreenLoader.instance instead of new.") {}

ScreenLoader::~ScreenLoader() {
    _lifetime.end();
    _pendingShow.cancel();
}

void ScreenLoader::init(const std::shared_ptr<engine::ScreenNavigator>& navigator,
                        std::shared_ptr<ILoaderAssets> assets, const AssetManifest& assetsByScreen,
                        const std::string& loaderScreen, Callback onProgress, Callback onComplete) {
    _navigator = navigator;
    _assets = std::move(assets);
    _assetsByScreen = assetsByScreen;  // our own copy: later changes never reach the caller's manifest
    if (!loaderScreen.empty()) loaderScreenID = loaderScreen;
    if (onProgress) _onLoadProgress = std::move(onProgress);
    if (onComplete) _onLoadComplete = std::move(onComplete);
}

const AssetList* ScreenLoader::assetsFor(const std::string& screenID) const {
    auto it = _assetsByScreen.find(screenID);
    return it == _assetsByScreen.end() ? nullptr : &it->second;
}

void ScreenLoader::setAssetsForScreen(const std::string& screenID, AssetList assetsForScreen) {
    _assetsByScreen[screenID] = std::move(assetsForScreen);
}

void ScreenLoader::show(const std::string& id) {
    auto nav = _navigator.lock();
    if (!nav) throw std::logic_error("ScreenLoader: no screen navigator, call init first");
    nav->showScreen(id);
}

ILoading* ScreenLoader::loaderScreen() {
    auto nav = _navigator.lock();
    if (!nav || loaderScreenID.empty() || nav->activeScreenID() != loaderScreenID || !nav->activeScreen())
        return nullptr;
    auto* loading = dynamic_cast<ILoading*>(nav->activeScreen());
    if (!loading) throw std::logic_error("The loaderScreen must implement ILoading");
    return loading;
}

void ScreenLoader::loadScreen(const engine::Event* e, const std::string& screenToShow) {
    const std::string target = e ? e->type() : screenToShow;
    if (target.empty()) throw std::logic_error("No screen to load");
    auto nav = _navigator.lock();
    if (!nav || !_assets) throw std::logic_error("ScreenLoader: call init before loading a screen");

    if (_loading) {
        // A timer, a tween or a quick second tap may ask while a load runs; the store takes one queue
        // at a time, so the newest request waits for the running load's files.
        _next = target == _target ? std::string() : target;
        if (!_next.empty() && _filesLoaded) loadNext();
        return;
    }
    start(target, assetsFor(nav->activeScreenID()));
}

void ScreenLoader::start(const std::string& target, const AssetList* heldList) {
    if (!active || target == _lastLoadedScreen) {
        show(target);
        return;
    }

    const AssetList* targetList = assetsFor(target);
    const AssetList toUnload = assetListDifference(heldList, targetList);
    const AssetList toLoad = assetListDifference(targetList, heldList);

    unloadAssets(toUnload);

    if (!loaderScreenID.empty()) {
        show(loaderScreenID);
        loaderScreen();  // checks the contract when the switch happened at once
    }

    _lastUnloadedScreen = _lastLoadedScreen;
    _lastLoadedScreen = target;

    if (toLoad.empty()) {
        _loading = false;
        show(target);
        return;
    }

    _target = target;
    _loading = true;
    _filesLoaded = false;
    // Texture paths name the device's texture scale, the run's one stage description.
    const std::string scale = StageDescription::current().scaleDirectory();
    for (const auto& entry : toLoad) {
        if (entry.isNull) throw std::logic_error("You have a null asset, check your _assetsByScreen");
        const std::string name = entry.assetName();
        if (entry.isAudio()) {
            if (!_assets->hasSound(name)) _assets->enqueue(entry.soundPath(soundAssetsPath), entry.mipmap);
        } else if (entry.atlas) {
            if (!_assets->hasTextureAtlas(name)) {
                _assets->enqueue(entry.texturePath(textureAtlasAssetsPath, scale), entry.mipmap);
                _assets->enqueue(entry.atlasDescriptorPath(textureAtlasAssetsPath, scale), entry.mipmap);
            }
        } else if (!_assets->hasTexture(name)) {
            _assets->enqueue(entry.texturePath(textureAssetsPath, scale), entry.mipmap);
        }
    }
    // The store is shared and may report after this loader is gone.
    _assets->loadQueue([this, owner = _lifetime.token()](double ratio) {
        if (owner.alive()) onProgress(ratio);
    });
}

void ScreenLoader::loadNext() {
    // The running load's files are in and a newer request replaces its screen, which never shows.
    // Its sounds are registered (not played), so that the store and the sound manager hold that
    // screen's assets as if it had shown; the newest screen then loads from there.
    _pendingShow.cancel();
    registerSounds(false);
    const std::string replaced = _target;
    const std::string next = std::move(_next);
    _next.clear();
    _loading = false;
    _filesLoaded = false;
    start(next, assetsFor(replaced));
}

void ScreenLoader::onProgress(double ratio) {
    if (!_loading || _filesLoaded) return;
    if (auto* loading = loaderScreen()) loading->update(ratio);
    if (_onLoadProgress) {
        auto cb = _onLoadProgress;
        cb();
    }
    if (ratio < 1) return;
    _filesLoaded = true;
    if (!_next.empty()) {
        loadNext();
        return;
    }
    std::shared_ptr<engine::AnimationClock> clock = _clock.lock();
    if (!clock) {
        auto nav = _navigator.lock();
        if (nav && nav->stage()) clock = nav->stage()->clockPtr();
    }
    if (!clock) {
        complete();
        return;
    }
    _pendingShow = clock->delayCall([this] { complete(); }, delayBeforeScreen, _lifetime.token());
}

void ScreenLoader::complete() {
    if (!_loading) return;
    // A request made by the callback waits like any other, and is taken up below.
    _filesLoaded = false;
    // The callback may replace or clear itself: run a copy.
    if (_onLoadComplete) {
        auto cb = _onLoadComplete;
        cb();
    }
    if (!_next.empty()) {
        _filesLoaded = true;
        loadNext();
        return;
    }
    registerSounds(true);
    _loading = false;
    show(_target);
}

void ScreenLoader::registerSounds(bool play) {
    if (!soundManager) return;
    const AssetList* targetList = assetsFor(_target);
    const AssetList toRegister = _lastUnloadedScreen.empty()
                                     ? (targetList ? *targetList : AssetList())
                                     : assetListDifference(targetList, assetsFor(_lastUnloadedScreen));
    for (const auto& entry : toRegister) {
        if (!entry.isAudio()) continue;
        const std::string tag = entry.soundTag();
        SoundRef sound = _assets->getSound(entry.assetName());
        if (!sound) {
            // The store has logged the file that failed; the screen goes on without this sound.
            engine::Log::warning("ScreenLoader: sound " + entry.assetName() +
                                 " is not loaded, not registered");
            continue;
        }
        soundManager->registerSound(tag, sound, entry.joinsFamily());
        if (play && entry.play) {
            if (entry.music)
                soundManager->playMusic(tag, 0.5);
            else
                soundManager->playSound(tag, 0.5);
        }
    }
}

void ScreenLoader::unloadAssets(const AssetList& assets) {
    for (const auto& entry : assets) {
        if (entry.isNull) throw std::logic_error("You have a null asset, check your _assetsByScreen");
        const std::string name = entry.assetName();
        if (entry.isAudio()) {
            const std::string tag = entry.soundTag();
            if (soundManager && entry.opensFamily() && soundManager->hasSoundRegistered(tag))
                soundManager->unregisterSound(tag);
            _assets->removeSound(name);
        } else if (entry.atlas) {
            _assets->removeTextureAtlas(name);
        } else {
            _assets->removeTexture(name);
        }
    }
}

void ScreenLoader::unloadScreen(const std::string& screenToUnload) {
    if (!_assets) return;
    if (const AssetList* list = assetsFor(screenToUnload)) unloadAssets(*list);
}

void ScreenLoader::unloadLastLoadedScreen() {
    unloadScreen(_lastLoadedScreen);
    _lastLoadedScreen.clear();
}

}  // namespace framework
