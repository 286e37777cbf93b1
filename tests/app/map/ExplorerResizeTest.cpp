// A window resized under the map: the country map art follows the stage into its new place and size,
// so a tap still names the country under the finger.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

TEST(MapExplorerResize, TapsNameTheCountryUnderThemInAnyWindowSize) {
    const fs::path binary = fs::path(MUNDORA_BUILD_DIR) / "mundora";
    ASSERT_TRUE(fs::exists(binary)) << binary;
    struct Case {
        const char* window;
        const char* viewport;  // the stage's place in device pixels
    };
    for (const Case& c : {Case{"1920x1080", "expect state window.viewport.x 240"},
                          Case{"1080x1920", "expect state window.viewport.y 555"},
                          Case{"800x600", "expect state window.viewport.width 800"}}) {
        SCOPED_TRACE(c.window);
        const fs::path dir =
            fs::path(::testing::TempDir()) /
            ("mundora-explorer-resize-" + std::string(c.window) + "-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        // Stage point (560, 420) is Libya at the base view.
        std::ofstream(dir / "script.txt") << "wait-for screen screenExploreMap 60\n"
                                             "wait 2\n"
                                          << "window " << c.window << "\n"
                                          << c.viewport << "\n"
                                          << "tap 560 420\n"
                                             "wait 0.3\n"
                                             "expect state mapExplorer.lastTappedCountry libya\n"
                                             "wait-for log \"Map explorer: libya blinks\" 5\n";
        std::ostringstream cmd;
        cmd << "'" << binary.string() << "' --explore-map --headless --screen 1024x768 --data-dir '"
            << (dir / "data").string() << "' --script '" << (dir / "script.txt").string() << "' > '"
            << (dir / "out.txt").string() << "' 2> '" << (dir / "err.txt").string() << "'";
        const int status = std::system(cmd.str().c_str());
        std::ifstream err(dir / "err.txt");
        std::stringstream errors;
        errors << err.rdbuf();
        const std::string log = errors.str();
        EXPECT_EQ(status, 0) << log.substr(log.size() > 2000 ? log.size() - 2000 : 0);
    }
}

}  // namespace
