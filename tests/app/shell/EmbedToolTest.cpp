/*
 * Runs the built mundora_embed program through the shell on small list files, then checks its exit
 * status, its error output and the files it wrote. embed() prepares a directory, writes the list
 * there, starts the tool and hands back a Run. The directory outlives the call, so a test can open
 * out.cpp and the merged folder through Run::out afterwards.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

const fs::path DATA = fs::path(MUNDORA_TEST_DATA_DIR) / "embed";
const fs::path TOOL = fs::path(MUNDORA_BUILD_DIR) / "tools-bin" / "mundora_embed";

struct Run {
    // The raw value of std::system, so the tests compare it with zero and not with a particular
    // exit code.
    int status;
    std::string errors;
    fs::path out;
};

// Runs the embedding step on a list of its own.
Run embed(const std::string& name, const std::string& list) {
    const fs::path dir = fs::path(::testing::TempDir()) / ("embed-" + name);
    // A directory left by an earlier run of the same name would let stale output pass for new
    // output.
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The temporary stream closes at the end of the statement, so the list is on disk before the
    // tool starts.
    std::ofstream(dir / "list.txt") << list;
    const std::string cmd = std::string("'") + TOOL.string() + "' '" + (dir / "list.txt").string() + "' '" +
                            (dir / "out.cpp").string() + "' '" + (dir / "merged").string() + "' 2> '" +
                            (dir / "err.txt").string() + "'";
    const int status = std::system(cmd.c_str());
    std::ifstream err(dir / "err.txt");
    std::stringstream s;
    s << err.rdbuf();
    return {status, s.str(), dir};
}

TEST(EmbedTool, MergedTablesKeepTheFirstTextAndReportADifferentOne) {
    ASSERT_TRUE(fs::exists(TOOL)) << TOOL;
    // A list line is separated by tabs: the kind, the embedded name, then the source paths, whose
    // order decides which text wins.
    const auto run = embed("merge", "merge\ttranslations_en\t" + (DATA / "fixed.json").string() + "\t" +
                                        (DATA / "geo.json").string() + "\n");
    ASSERT_EQ(run.status, 0) << run.errors;
    // A text that differs between the sources is reported by its key, yet the status above stays
    // zero.
    EXPECT_NE(run.errors.find("WORLD"), std::string::npos) << run.errors;
    std::ifstream merged(run.out / "merged" / "translations_en.json");
    const auto table = nlohmann::json::parse(merged);
    EXPECT_EQ(table["WORLD"], "World");
    EXPECT_EQ(table["FRANCE"], "France");
    EXPECT_EQ(table["LOADING"], "Loading");
    std::ifstream src(run.out / "out.cpp");
    std::stringstream code;
    code << src.rdbuf();
    EXPECT_NE(code.str().find("{\"translations_en\", mundora_embedded_0,"), std::string::npos);
}

TEST(EmbedTool, BadInputStopsTheBuildNamingTheFile) {
    ASSERT_TRUE(fs::exists(TOOL)) << TOOL;
    struct Case {
        const char* what;
        std::string list;
        std::string named;
    };
    const Case cases[] = {
        {"broken table", "merge\tt\t" + (DATA / "broken.json").string() + "\n", "broken.json"},
        {"text not a string", "merge\tt\t" + (DATA / "number.json").string() + "\n", "LOADING"},
        {"broken embedded JSON", "file\tx.json\t" + (DATA / "broken.json").string() + "\n", "broken.json"},
        {"missing file", "file\tx\t" + (DATA / "absent.bin").string() + "\n", "absent.bin"},
        {"name twice",
         "file\ta\t" + (DATA / "fixed.json").string() + "\nfile\ta\t" + (DATA / "geo.json").string() + "\n",
         "listed twice"},
    };
    for (const auto& c : cases) {
        // The cases share one directory, which embed() empties each time, so err.txt holds the
        // messages of the current case.
        const auto run = embed("bad", c.list);
        EXPECT_NE(run.status, 0) << c.what;
        EXPECT_NE(run.errors.find(c.named), std::string::npos) << c.what << ": " << run.errors;
    }
}

}  // namespace
