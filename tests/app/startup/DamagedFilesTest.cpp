// Files of the application directory missing or damaged: every one the game names gives one warning
// naming it and the game goes on with an empty picture or no sound; a missing or broken level
// catalogue stops the start with one line naming it and exit code 2. Each case is this build's own
// application directory with one file taken away or spoilt.
#include "app/support/GameFixture.h"

#include "engine/assets/FileCompleteness.h"
#include "engine/runtime/Runtime.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

namespace fs = std::filesystem;
using app::Game;

namespace {

std::string readAll(const fs::path& p) {
    std::stringstream s;
    s << std::ifstream(p, std::ios::binary).rdbuf();
    return s.str();
}

class DamagedFilesTest : public GameFixture {
protected:
    DamagedFilesTest() : GameFixture("mundora-damaged-data", DataDir::FreshPerTest) {}

    void TearDown() override {
        GameFixture::TearDown();
        if (!_app.empty()) fs::remove_all(_app);
    }

    /// This build's application directory with the file at `rel` replaced by `damage(original bytes)`,
    /// by a FIFO, or left out when `damage` is empty. Only the directories on the file's way are
    /// copied; the rest links to the build's.
    std::string appDirWith(const std::string& rel,
                           const std::function<std::string(const std::string&)>& damage, bool fifo = false) {
        _app = fs::path(::testing::TempDir()) /
               ("mundora-damaged-app-" + std::to_string(static_cast<long>(::getpid())) + "-" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(_app);
        fs::create_directories(_app);
        const fs::path build = MUNDORA_BUILD_DIR;
        fs::path from = build, to = _app;
        const fs::path relPath = rel;
        for (auto part = relPath.begin(); part != relPath.end(); ++part) {
            for (const auto& entry : fs::directory_iterator(from)) {
                const auto name = entry.path().filename();
                if (name == *part) continue;
                if (from == build && name != "textures" && name != "audio" && name != "fonts" &&
                    name != "data")
                    continue;
                fs::create_symlink(entry.path(), to / name);
            }
            from /= *part;
            to /= *part;
            if (std::next(part) != relPath.end()) fs::create_directory(to);
        }
        if (damage) std::ofstream(to, std::ios::binary) << damage(readAll(from));
        if (fifo) {
            EXPECT_EQ(::mkfifo(to.c_str(), 0644), 0);
        }
        _damaged = to;
        return _app.string() + "/";
    }

    /// Log lines that name the damaged file.
    int linesNamingIt() const {
        int n = 0;
        for (const auto& line : engine::Log::lines())
            if (line.find(_damaged.string()) != std::string::npos) ++n;
        return n;
    }

    fs::path _app, _damaged;
};

std::string garbage(const std::string&) {
    return "not what it should be";
}
std::string firstHalf(const std::string& bytes) {
    return bytes.substr(0, bytes.size() / 2);
}
// A font descriptor cut in the middle of a glyph's line, wherever its glyph and kerning tables end.
std::string cutInsideAGlyph(const std::string& bytes) {
    std::size_t at = 0;
    for (int i = 0; i < 10 && at != std::string::npos; ++i) at = bytes.find("\nchar id=", at + 1);
    return at == std::string::npos ? firstHalf(bytes) : bytes.substr(0, at + 14);
}

TEST_F(DamagedFilesTest, EachMissingOrDamagedFileGivesOneWarningNamingItAndTheGameGoesOn) {
    struct Case {
        const char* file;
        std::function<std::string(const std::string&)> damage;  // empty: the file is missing
        const char* said;
        bool fifo = false;  // a FIFO in the file's place, which must not block the start
    };
    const Case cases[] = {
        {"textures/1x/title/title.png", garbage, "cannot load"},
        {"textures/1x/title/title.xml", garbage, "cannot load"},
        {"textures/1x/title/title.png", {}, "cannot load"},
        {"textures/1x/title/title_background.jpg", firstHalf, "is incomplete"},
        {"textures/1x/title/title_background.jpg", garbage, "cannot load"},
        {"textures/1x/title/title_background.jpg", {}, "cannot load"},
        {"textures/1x/global/interfaces.png", garbage, "cannot load"},
        {"audio/title/title_music.ogg", firstHalf, "is incomplete"},
        {"audio/title/title_music.ogg", {}, "cannot load"},
        {"textures/1x/loading/loading_on.png", {}, "is missing"},
        {"textures/1x/loading/loading_background.jpg", {}, "is missing"},
        {"textures/1x/loading/loading_off.png", firstHalf, "cannot load"},
        {"fonts/1x/mini.fnt", {}, "is missing"},
        {"fonts/1x/simply_font_0.png", {}, "simply_font_0.png is not loaded"},
        {"fonts/1x/simply_font.fnt", cutInsideAGlyph, "cannot load"},
        {"fonts/1x/simply_font.fnt", {}, "is not a regular file", true},
        {"textures/1x/loading/loading_off.png", {}, "is not a regular file", true},
        {"textures/1x/title/title_background.jpg", {}, "not a regular file", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + (c.fifo ? " a FIFO" : c.damage ? " damaged" : " missing"));
        const std::string app = appDirWith(c.file, c.damage, c.fifo);
        boot(1024, 768, "en", app);
        // The title shows, drawn with what there is, and its play button still leads on.
        ASSERT_TRUE(waitForScreen(Game::SCREEN_TITLE, 30));
        host->advanceTime(2);
        EXPECT_EQ(linesNamingIt(), 1) << "one warning naming " << c.file;
        EXPECT_TRUE(engine::Log::contains(c.said)) << c.said;
        std::ostringstream out, err;
        EXPECT_EQ(host->runScriptText("tap-object playButton\nwait-for screen screenWorldMap 30\n", out, err),
                  0)
            << err.str();
        TearDown();
    }
}

TEST_F(DamagedFilesTest, AMissingOrBrokenLevelCatalogueStopsTheStartWithExitCodeTwo) {
    const std::string nested = "{\"levels\": " + std::string(100000, '[') + std::string(100000, ']') + "}";
    struct Case {
        const char* what;
        std::function<std::string(const std::string&)> damage;
        const char* said;
    };
    const Case cases[] = {
        {"missing", {}, "is missing or not valid JSON"},
        {"cut short", firstHalf, "is missing or not valid JSON"},
        {"100,000 nested brackets", [&](const std::string&) { return nested; },
         "is missing or not valid JSON"},
        {"not an object", [](const std::string&) { return std::string("[1, 2]"); },
         "has no \"levels\" array"},
        {"levels not a list", [](const std::string&) { return std::string("{\"levels\": 3}"); },
         "has no \"levels\" array"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string app = appDirWith(Game::LEVELS_FILE, c.damage);
        boot(1024, 768, "en", app);
        std::ostringstream out, err;
        EXPECT_EQ(host->runScriptText("wait-for screen screenTitle 30\n", out, err), 2) << err.str();
        EXPECT_TRUE(engine::Log::contains("Start-up stopped: " + _damaged.string() + " " + c.said));
        EXPECT_NE(screen(), Game::SCREEN_TITLE);
        TearDown();
    }
}

TEST_F(DamagedFilesTest, EveryShippedPictureAndSoundIsWhole) {
    // The check that tells cut files apart must never speak of a good one.
    int checked = 0;
    for (const char* dir : {"textures", "audio", "fonts"}) {
        for (const auto& entry : fs::recursive_directory_iterator(fs::path(MUNDORA_BUILD_DIR) / dir)) {
            if (!entry.is_regular_file()) continue;
            std::string ext = entry.path().extension().string();
            if (ext != ".png" && ext != ".jpg" && ext != ".ogg") continue;
            ++checked;
            const std::string bytes = readAll(entry.path());
            EXPECT_EQ(engine::incompleteFileReason(ext, bytes), "") << entry.path();
            EXPECT_EQ(engine::oversizedPictureReason(bytes), "") << entry.path();
        }
    }
    EXPECT_GT(checked, 50);
}

}  // namespace
