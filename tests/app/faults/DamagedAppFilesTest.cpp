// Files of the application directory damaged, replaced or out of reach, each row a run of the real
// game binary (hard-linked into an application directory of its own, where the one file is spoilt):
// the level catalogue, without which the game cannot run, stops the start with one line naming it
// and exit code 2; a picture, a sound, an atlas or a font descriptor gives one warning naming it and
// the game goes on, drawing an empty picture or playing nothing. Never a crash or a hang.
#include "GameProcess.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

enum class Outcome {
    Stops,   ///< one line naming the file, exit code 2
    GoesOn,  ///< one warning naming the file, the title and the world map (or the level) still show
    Refuses  ///< the file reads, but what it holds is refused where it is used, with `said`
};

struct Row {
    const char* name;
    const char* file;  ///< relative to the application directory
    /// The new bytes from the file's own; empty with `place`.
    std::function<std::string(const std::string&)> damage = {};
    /// Puts something else in the file's place (a directory, an unreadable copy).
    std::function<void(const fs::path& at, const fs::path& original)> place = {};
    Outcome outcome = Outcome::GoesOn;
    const char* said = "";  ///< part of the line that names the file
    bool unprivileged = false;
    std::vector<std::string> arguments = {};  ///< e.g. a level that shows the file
    int lines = 1;  ///< lines naming the file (a font's page is named by its own warning and the font's)
};

std::string noise(std::size_t n) {
    std::string bytes;
    std::uint32_t v = 2463534242u;
    for (std::size_t i = 0; i < n; ++i) {
        v ^= v << 13;
        v ^= v >> 17;
        v ^= v << 5;
        bytes += static_cast<char>(v);
    }
    return bytes;
}
std::string empty(const std::string&) {
    return {};
}
std::string binary(const std::string&) {
    return noise(8192);
}
std::string truncated(const std::string& s) {
    return s.substr(0, s.size() / 3);
}
std::string fiftyMegabytes(const std::string&) {
    return noise(std::size_t{50} << 20);
}
std::string overTheCap(const std::string& s) {
    return s + std::string(std::size_t{65} << 20, ' ');
}
std::string nestedXml(const std::string&) {
    std::string text = "<TextureAtlas imagePath=\"title.png\">";
    for (int i = 0; i < 100000; ++i) text += "<a>";
    for (int i = 0; i < 100000; ++i) text += "</a>";
    return text + "</TextureAtlas>";
}
std::string nestedJson(const std::string&) {
    return "{\"levels\": " + std::string(100000, '[') + std::string(100000, ']') + "}";
}
// Every number of the text made enormous: widths, heights, positions, glyph boxes.
std::string hugeNumbers(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        out += s[i];
        if (s[i] == '=' && i + 2 < s.size() && (s[i + 1] == '"' || (s[i + 1] >= '0' && s[i + 1] <= '9'))) {
            if (s[i + 1] == '"') out += '"', ++i;
            out += "99999999999999999999";
        }
    }
    return out;
}
std::string negativeNumbers(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        out += s[i];
        if (s[i] == '=' && i + 2 < s.size() && s[i + 1] == '"' && s[i + 2] >= '0' && s[i + 2] <= '9') {
            out += "\"-";
            ++i;
        }
    }
    return out;
}
// Regions far beyond the page: a descriptor that does not match its picture.
std::string regionsOutside(const std::string& s) {
    std::string out = s;
    for (std::size_t at = 0; (at = out.find(" x=\"", at)) != std::string::npos; at += 4)
        out.insert(at + 4, "9");
    return out;
}
// A PNG whose header claims 60000 x 60000 pixels (14 GB decoded), the rest of it cut.
std::string hugePng(const std::string& s) {
    std::string out = s.substr(0, 33);
    if (out.size() == 33) {
        const unsigned char size[8] = {0, 0, 0xEA, 0x60, 0, 0, 0xEA, 0x60};
        for (int i = 0; i < 8; ++i) out[16 + i] = static_cast<char>(size[i]);
    }
    return out + s.substr(33, 4096);
}
// A JPEG whose frame header claims 65000 x 65000 pixels.
std::string hugeJpeg(const std::string& s) {
    std::string out = s;
    for (std::size_t at = 2; at + 9 < out.size(); ++at) {
        const auto marker = static_cast<unsigned char>(out[at + 1]);
        if (static_cast<unsigned char>(out[at]) == 0xFF && (marker == 0xC0 || marker == 0xC2)) {
            for (std::size_t i : {at + 5, at + 7}) {
                out[i] = static_cast<char>(0xFD);
                out[i + 1] = static_cast<char>(0xE8);
            }
            break;
        }
    }
    return out;
}
std::string wrongTypes(const std::string&) {
    return R"({"levels": [1, "two", null, {"gameplay": 5, "nbQuestions": "ten"}, []]})";
}
void directory(const fs::path& at, const fs::path&) {
    fs::create_directories(at / "inside");
}
void unreadable(const fs::path& at, const fs::path& original) {
    fs::copy_file(original, at);
    fs::permissions(at, fs::perms::owner_write);
}

const char* const LEVELS = "data/game/levels/levels.json";

std::vector<Row> rows() {
    using O = Outcome;
    const char* stop = "Start-up stopped: ";
    return {
        {"LevelsEmpty", LEVELS, empty, {}, O::Stops, stop},
        {"LevelsBinary", LEVELS, binary, {}, O::Stops, stop},
        {"LevelsTruncated", LEVELS, truncated, {}, O::Stops, stop},
        {"LevelsFiftyMegabytes", LEVELS, fiftyMegabytes, {}, O::Stops, stop},
        {"LevelsOverTheSizeCap", LEVELS, overTheCap, {}, O::Stops, stop},
        {"LevelsNestedBrackets", LEVELS, nestedJson, {}, O::Stops, stop},
        {"LevelsDirectory", LEVELS, {}, directory, O::Stops, stop},
        {"LevelsUnreadable", LEVELS, {}, unreadable, O::Stops, stop, true},
        // Entries that are no level records: the world map shows, and such a level is refused.
        {"LevelsWrongTypes", LEVELS, wrongTypes, {}, O::Refuses, "Level 0 names no known gameplay"},

        {"AtlasEmpty", "textures/1x/title/title.xml", empty, {}, O::GoesOn, "cannot load"},
        {"AtlasBinary", "textures/1x/title/title.xml", binary, {}, O::GoesOn, "cannot load"},
        {"AtlasTruncated", "textures/1x/title/title.xml", truncated, {}, O::GoesOn, ""},
        {"AtlasNestedElements", "textures/1x/title/title.xml", nestedXml, {}, O::GoesOn, "cannot load"},
        {"AtlasHugeNumbers", "textures/1x/title/title.xml", hugeNumbers, {}, O::GoesOn, "cannot load"},
        {"AtlasNegativeNumbers",
         "textures/1x/title/title.xml",
         negativeNumbers,
         {},
         O::GoesOn,
         "cannot load"},
        {"AtlasRegionsOutsideThePage", "textures/1x/title/title.xml", regionsOutside, {}, O::GoesOn, ""},
        {"AtlasDirectory", "textures/1x/title/title.xml", {}, directory, O::GoesOn, "cannot load"},
        {"AtlasUnreadable", "textures/1x/title/title.xml", {}, unreadable, O::GoesOn, "cannot load", true},

        {"FontEmpty", "fonts/1x/simply_font.fnt", empty, {}, O::GoesOn, "cannot load"},
        {"FontBinary", "fonts/1x/simply_font.fnt", binary, {}, O::GoesOn, "cannot load"},
        {"FontHugeNumbers", "fonts/1x/simply_font.fnt", hugeNumbers, {}, O::GoesOn, "cannot load"},
        {"FontFiftyMegabytes", "fonts/1x/simply_font.fnt", fiftyMegabytes, {}, O::GoesOn, ""},
        {"FontDirectory", "fonts/1x/simply_font.fnt", {}, directory, O::GoesOn, "not a regular file"},
        {"FontUnreadable", "fonts/1x/simply_font.fnt", {}, unreadable, O::GoesOn, "", true},
        {"FontPageBinary", "fonts/1x/simply_font_0.png", binary, {}, O::GoesOn, "", false, {}, 2},

        {"PictureEmpty", "textures/1x/title/title_background.jpg", empty, {}, O::GoesOn, "cannot load"},
        {"PictureBinary", "textures/1x/title/title.png", binary, {}, O::GoesOn, "cannot load"},
        {"PictureTruncated", "textures/1x/title/title.png", truncated, {}, O::GoesOn, ""},
        {"PictureClaimsHugeSize",
         "textures/1x/title/title.png",
         hugePng,
         {},
         O::GoesOn,
         "more than 8192 on a side"},
        {"JpegClaimsHugeSize",
         "textures/1x/title/title_background.jpg",
         hugeJpeg,
         {},
         O::GoesOn,
         "65000 x 65000 pixels, more than 8192 on a side"},
        {"PictureDirectory", "textures/1x/title/title_background.jpg", {}, directory, O::GoesOn, ""},
        {"PictureUnreadable", "textures/1x/title/title_background.jpg", {}, unreadable, O::GoesOn, "", true},

        {"SoundEmpty", "audio/title/title_music.ogg", empty, {}, O::GoesOn, "cannot load"},
        {"SoundBinary", "audio/title/title_music.ogg", binary, {}, O::GoesOn, "cannot load"},
        {"SoundDirectory", "audio/title/title_music.ogg", {}, directory, O::GoesOn, ""},
        {"SoundUnreadable", "audio/title/title_music.ogg", {}, unreadable, O::GoesOn, "", true},

        // The map picture the levels draw.
        {"MapPictureBinary",
         "textures/1x/game/mappemonde_0.jpg",
         binary,
         {},
         O::GoesOn,
         "cannot load",
         false,
         {"--level", "0"}},
        {"MapPictureTruncated",
         "textures/1x/game/mappemonde_1.jpg",
         truncated,
         {},
         O::GoesOn,
         "",
         false,
         {"--level", "0"}},
        {"MapPictureDirectory",
         "textures/1x/game/mappemonde_2.jpg",
         {},
         directory,
         O::GoesOn,
         "",
         false,
         {"--level", "0"}},
        {"MapAtlasNestedElements",
         "textures/1x/game/game.xml",
         nestedXml,
         {},
         O::GoesOn,
         "cannot load",
         false,
         {"--level", "0"}},
    };
}

std::string rowName(const ::testing::TestParamInfo<Row>& info) {
    return info.param.name;
}
void PrintTo(const Row& row, std::ostream* os) {
    *os << row.name;
}

class DamagedAppFilesTest : public ::testing::TestWithParam<Row> {
protected:
    void SetUp() override {
        // Inside the build directory: the binary is hard-linked, so it must be the same file system.
        _root = fs::path(MUNDORA_BUILD_DIR) / "faults-tmp" /
                (std::to_string(static_cast<long>(::getpid())) + "-" + GetParam().name);
        fs::remove_all(_root);
        fs::create_directories(_root / "data");
        for (fs::path p = _root; p != fs::path(MUNDORA_BUILD_DIR); p = p.parent_path())
            fs::permissions(p, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                   fs::perms::others_read | fs::perms::others_exec);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(_root, ec);
        fs::remove(_root.parent_path(), ec);  // only when empty: other rows may run beside
    }

    /// An application directory whose file `rel` is the row's: the directories on its way are real,
    /// everything else links to the build's.
    fs::path appDirWith(const Row& row) {
        const fs::path build = MUNDORA_BUILD_DIR, app = _root / "app";
        fs::create_directories(app);
        std::error_code ec;
        fs::create_hard_link(build / "mundora", app / "mundora", ec);
        if (ec) fs::copy_file(build / "mundora", app / "mundora");
        fs::path from = build, to = app;
        const fs::path rel = row.file;
        for (auto part = rel.begin(); part != rel.end(); ++part) {
            for (const auto& entry : fs::directory_iterator(from)) {
                const auto name = entry.path().filename();
                if (name == *part) continue;
                if (from == build && name != "textures" && name != "audio" && name != "fonts" &&
                    name != "data" && name != "licences" && name != "icons")
                    continue;
                fs::create_symlink(entry.path(), to / name);
            }
            from /= *part;
            to /= *part;
            if (std::next(part) != rel.end()) fs::create_directory(to);
        }
        if (row.damage) std::ofstream(to, std::ios::binary) << row.damage(readAll(from));
        if (row.place) row.place(to, from);
        _damaged = to;
        return app;
    }

    fs::path _root, _damaged;
};

TEST_P(DamagedAppFilesTest, OneLineNamesTheFileAndTheGameStopsOrGoesOn) {
    const Row& row = GetParam();
    const fs::path app = appDirWith(row);
    if (row.unprivileged && ::geteuid() == 0) {
        ASSERT_EQ(::chown((_root / "data").c_str(), NOBODY, NOBODY), 0);
    }
    std::vector<std::string> arguments = {"--data-dir", (_root / "data").string()};
    arguments.insert(arguments.end(), row.arguments.begin(), row.arguments.end());
    std::string script;
    if (row.outcome == Outcome::Stops)
        script = "wait-for screen screenTitle 60\nquit\n";
    else if (row.outcome == Outcome::Refuses)
        script =
            "wait-for screen screenTitle 60\ntap-object playButton\nwait-for screen screenWorldMap 60\n"
            "wait 3\ntap-object levelButton0\nwait 2\ntap-object popupPlayButton\nwait 5\n"
            "expect screen screenWorldMap\ndump state\nquit\n";
    else if (!row.arguments.empty())
        script =
            "wait-for screen screenGame 60\nwait-for state level.phase \"playing\" 30\nwait 3\n"
            "tap 400 300\ndrag 500 700 300 300 0.3\nwait 1\ndump state\nquit\n";
    else
        script =
            "wait-for screen screenTitle 60\nwait 2\ntap-object playButton\n"
            "wait-for screen screenWorldMap 60\nwait 2\ndump state\nquit\n";

    const GameProcessOptions options{.unprivileged = row.unprivileged, .timeoutSeconds = 180};
    const GameRun run = runGame(app / "mundora", arguments, script, options);
    const std::string& log = run.err;
    const std::string tail = log.substr(log.size() > 4000 ? log.size() - 4000 : 0);
    ASSERT_TRUE(run.started);
    if (run.exitCode == CANNOT_DROP_PRIVILEGES && runsAsAnotherUser(options))
        GTEST_SKIP()
            << "this root process may not become nobody (no setuid here): the row needs another user";
    ASSERT_FALSE(run.hung) << "the game hung; its log ends:\n" << tail;
    EXPECT_EQ(log.find("Sanitizer"), std::string::npos) << log;
    EXPECT_EQ(log.find("runtime error:"), std::string::npos) << log;

    int naming = 0;
    std::istringstream lines(log);
    std::string namingLine;
    for (std::string line; std::getline(lines, line);) {
        if (line.find(_damaged.string()) != std::string::npos) {
            ++naming;
            namingLine = line;
        }
    }
    std::cout << "[ SAID     ] " << namingLine << "\n";
    if (row.outcome == Outcome::Stops) {
        EXPECT_EQ(run.exitCode, 2) << tail;
        EXPECT_GE(naming, 1) << "no line names " << _damaged << ":\n" << tail;
        EXPECT_NE(log.find(std::string(row.said) + _damaged.string()), std::string::npos) << tail;
        EXPECT_EQ(run.out.find("\"screen\":\"screenTitle\""), std::string::npos);
    } else if (row.outcome == Outcome::Refuses) {
        EXPECT_EQ(run.exitCode, 0) << tail;
        EXPECT_NE(log.find(row.said), std::string::npos) << tail;
    } else {
        EXPECT_EQ(run.exitCode, 0) << tail;
        EXPECT_EQ(naming, row.lines) << "one warning naming " << _damaged << ":\n" << tail;
        EXPECT_NE(namingLine.find(row.said), std::string::npos) << namingLine;
        EXPECT_NE(run.out.find(row.arguments.empty() ? "\"screen\":\"screenWorldMap\""
                                                     : "\"screen\":\"screenGame\""),
                  std::string::npos)
            << "the game did not go on:\n"
            << run.out.substr(0, 2000) << "\n"
            << tail;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, DamagedAppFilesTest, ::testing::ValuesIn(rows()), rowName);

}  // namespace
