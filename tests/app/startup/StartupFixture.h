#pragma once

#include "app/support/GameFixture.h"

#include "app/game/display/MapCountries.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

// The real game in the headless host on this build's application directory, with a say in what happens
// between the entry's creation of the root and the root's arrival on the stage (where Game starts).
class StartupFixture : public GameFixture {
protected:
    StartupFixture() : GameFixture("mundora-startup-data", DataDir::Shared) {}

    void boot(int width = 1024, int height = 768, const std::string& lang = "en",
              const std::function<void(app::Game&)>& beforeStart = {}) {
        TearDown();  // a test's own TearDown also clears what it set up for the previous boot
        GameFixture::boot(width, height, lang, appDir(), beforeStart);
    }

    app::MapCountries& art() { return app::MapCountries::instance(); }

    /// Advances frame by frame until the screen shows and its load is over (false after `seconds`);
    /// `eachFrame` sees every frame on the way.
    bool waitForScreen(const std::string& id, double seconds = 15,
                       const std::function<void()>& eachFrame = {}) {
        for (double t = 0; t < seconds; t += host->frameTime()) {
            if (eachFrame) eachFrame();
            if (screen() == id && !loader().loading()) return true;
            host->advanceFrame();
        }
        return screen() == id;
    }
};
