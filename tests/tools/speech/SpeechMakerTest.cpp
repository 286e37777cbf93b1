// The recording tool: its cache (the same input does no work, a changed text, voice or synthesiser
// version makes a new recording, a second output directory is filled from the cache), the files it
// installs and removes, and a synthesiser that is missing or fails. A fake synthesiser (a shell
// script that logs its arguments and copies a prepared WAVE file) stands in for espeak-ng; one test
// runs the real one when it is installed.
#include "OggFile.h"
#include "SpeechMaker.h"
#include "WavFile.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Writes mono 16-bit PCM behind a 44-byte header. Numbers go out in the machine's own byte order,
// which matches RIFF on a little-endian machine.
void writeWav(const fs::path& path, int rate, const std::vector<int16_t>& samples) {
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    const auto bytes = static_cast<uint32_t>(samples.size() * 2);
    out.write("RIFF", 4);
    // The RIFF size counts what follows its own field: 36 header bytes and the data. Three samples
    // give 6 bytes of data and a size of 42.
    u32(36 + bytes);
    out.write("WAVEfmt ", 8);
    // Length of the format fields that follow: 2 + 2 + 4 + 4 + 2 + 2 bytes.
    u32(16);
    u16(1);
    u16(1);
    u32(static_cast<uint32_t>(rate));
    // Bytes per second, for one channel of two bytes: 44100 at a rate of 22050.
    u32(static_cast<uint32_t>(rate * 2));
    u16(2);
    u16(16);
    // This tag starts at byte 36 and the data size at byte 40, the offset that the test of a wrong
    // data size overwrites.
    out.write("data", 4);
    u32(bytes);
    out.write(reinterpret_cast<const char*>(samples.data()), bytes);
}

/// A 0.3 s tone between 0.1 s of silence on each side, at 22050 Hz as espeak-ng writes.
std::vector<int16_t> voice() {
    // 11025 samples in all: silence up to 2205, the tone of 6615 samples up to 8820, then 2205
    // samples of silence again.
    std::vector<int16_t> s(static_cast<size_t>(22050 * 0.5), 0);
    for (size_t i = 2205; i < 2205 + 6615; ++i)
        s[i] = static_cast<int16_t>(8000 * std::sin(2 * M_PI * 220 * static_cast<double>(i) / 22050));
    return s;
}

// A file that cannot be opened gives an empty list. On the call log, the size of the result is the
// number of synthesiser runs.
std::vector<std::string> lines(const fs::path& path) {
    std::vector<std::string> r;
    std::ifstream in(path);
    for (std::string l; std::getline(in, l);) r.push_back(l);
    return r;
}

// Gives each test its own directory with an empty cache and output, a prepared voice file and a
// fake synthesiser that logs its runs. Tests compare that log with the report that speech::make
// returns and with the files on disk.
class SpeechMakerTest : public ::testing::Test {
protected:
    fs::path root, cache, out, calls, fake;
    speech::Settings settings;

    void SetUp() override {
        // Process id and test name keep tests that run at the same time out of each other's files.
        root = fs::path(::testing::TempDir()) /
               ("mundora-speech-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root);
        cache = root / "cache";
        out = root / "out";
        calls = root / "calls.txt";
        writeWav(root / "voice.wav", 22050, voice());
        fake = root / "fake-espeak";
        {
            // The stream lives in its own block so that the script is closed before it is run:
            // Linux refuses to execute a file that is still open for writing.
            std::ofstream script(fake);
            // A version query is answered before anything is logged, so it does not count as a
            // run. Otherwise each argument is logged with a '|' after it and the run ends its
            // entry with one newline; even if two parallel runs mix their arguments, the number of
            // lines stays right. The loop copies the voice file to the path after -w and stops at
            // "--", where the text "fail" leads to exit status 3.
            script
                << "#!/bin/sh\n"
                   "if [ \"$1\" = --version ]; then echo 'Fake speech 1.0  Data at: /nowhere'; exit 0; fi\n"
                   "printf '%s|' \"$@\" >> '"
                << calls.string() << "'\necho >> '" << calls.string()
                << "'\n"
                   "while [ $# -gt 0 ]; do\n"
                   "  case \"$1\" in -w) shift; cp '"
                << (root / "voice.wav").string()
                << "' \"$1\";; --) shift; [ \"$1\" = fail ] && exit 3; break;; esac\n"
                   "  shift\n"
                   "done\n";
        }
        fs::permissions(fake, fs::perms::owner_all);
        settings.program = fake.string();
        // Runs the script, so it has to come after the permissions are set.
        settings.version = speech::synthesiserVersion(settings.program);
        settings.threads = 2;
    }
    void TearDown() override { fs::remove_all(root); }

    std::vector<speech::Job> jobs() const {
        // A job gives the output directory, voice, key and text: the third one becomes
        // fr/say_france.ogg. It shares its key and text with the first and differs from it in
        // language and voice.
        return {{"en", "en-us", "FRANCE", "France"},
                {"en", "en-us", "JAPAN", "Japan"},
                {"fr", "fr-fr", "FRANCE", "France"},
                {"zh", "cmn", "SPEAK_QUIZZ_QUESTION", "这是哪个国家？"}};
    }
    // Counts only recordings directly in the cache, not those in subdirectories such as tmp. The
    // iterator throws if the cache directory does not exist, so a call of speech::make must come
    // first.
    size_t cached() const {
        size_t n = 0;
        for (const auto& e : fs::directory_iterator(cache))
            if (e.path().extension() == ".ogg") ++n;
        return n;
    }
};

TEST_F(SpeechMakerTest, TheVersionLineLeavesOutTheDataDirectory) {
    // The script also prints "  Data at: /nowhere". The version is part of the cache key, so
    // leaving the path in would make new recordings when only the data directory moves.
    EXPECT_EQ(settings.version, "Fake speech 1.0");
}

TEST_F(SpeechMakerTest, AFirstRunRecordsEachTextAndInstallsEveryKey) {
    const auto report = speech::make(jobs(), settings, cache, out);
    // "France" in en-us and in fr-fr are two recordings: the voice is part of the input.
    EXPECT_EQ(report.synthesised, 4);
    EXPECT_EQ(report.installed, 4);
    EXPECT_EQ(lines(calls).size(), 4u);
    for (const char* f :
         {"en/say_france.ogg", "en/say_japan.ogg", "fr/say_france.ogg", "zh/say_speak_quizz_question.ogg"})
        EXPECT_TRUE(fs::exists(out / f)) << f;
    EXPECT_EQ(cached(), 4u);
    EXPECT_FALSE(fs::exists(cache / "tmp") && !fs::is_empty(cache / "tmp")) << "no scratch file left";

    // The source is 0.5 s of mono at 22050 Hz, the result stereo at 44100 Hz. The length check
    // accepts 0.32 to 0.38 s, so a recording with its silence uncut would fail.
    const auto decoded = synth::OggFile::read((out / "en/say_france.ogg").string());
    EXPECT_EQ(decoded.rate, 44100);
    EXPECT_EQ(decoded.channels, 2);
    // The silence around the voice is cut to a short breath: 0.3 s of tone and 2 x 25 ms.
    EXPECT_NEAR(static_cast<double>(decoded.frames()) / 44100, 0.35, 0.03);
}

TEST_F(SpeechMakerTest, TheSameInputAgainDoesNoWork) {
    speech::make(jobs(), settings, cache, out);
    // The time is compared as well as the count, since writing the same bytes again would leave
    // the content equal but change the time, and anything that depends on the file would be
    // rebuilt.
    const auto before = fs::last_write_time(out / "en/say_france.ogg");
    const auto report = speech::make(jobs(), settings, cache, out);
    EXPECT_EQ(report.synthesised, 0);
    EXPECT_EQ(report.fromCache, 4);
    EXPECT_EQ(report.installed, 0) << "installed files that are already right stay untouched";
    EXPECT_EQ(lines(calls).size(), 4u) << "the synthesiser did not run again";
    EXPECT_EQ(fs::last_write_time(out / "en/say_france.ogg"), before);
}

TEST_F(SpeechMakerTest, ASecondBuildDirectoryIsFilledFromTheSharedCache) {
    speech::make(jobs(), settings, cache, out);
    // The cache is the same and only the output directory is new, so all four files must be
    // installed without a run of the synthesiser.
    const auto report = speech::make(jobs(), settings, cache, root / "other-build");
    EXPECT_EQ(report.synthesised, 0);
    EXPECT_EQ(report.installed, 4);
    EXPECT_EQ(lines(calls).size(), 4u);
    EXPECT_TRUE(fs::exists(root / "other-build/zh/say_speak_quizz_question.ogg"));
}

TEST_F(SpeechMakerTest, WhatChangesTheSoundMakesANewRecording) {
    speech::make(jobs(), settings, cache, out);
    // One change to a copy of the jobs or the settings. Changes to a job are made to entry 1,
    // whose key is compared below.
    struct Change {
        const char* what;
        std::function<void(std::vector<speech::Job>&, speech::Settings&)> apply;
    };
    const std::vector<Change> changes = {
        {"text", [](auto& j, auto&) { j[1].text = "Japan!"; }},
        {"voice", [](auto& j, auto&) { j[1].voice = "en-gb"; }},
        {"speed", [](auto&, auto& s) { s.speed = 120; }},
        {"synthesiser version", [](auto&, auto& s) { s.version = "Fake speech 2.0"; }},
    };
    for (const auto& change : changes) {
        // Starts from the unchanged input each time, so that each change is tested alone.
        auto j = jobs();
        auto s = settings;
        change.apply(j, s);
        const auto key = speech::cacheKey(j[1], s);
        EXPECT_NE(key, speech::cacheKey(jobs()[1], settings)) << change.what;
        const size_t before = cached();
        const auto report = speech::make(j, s, cache, out);
        // A changed text or voice concerns one job, while speed and version are settings shared by
        // all four; hence at least one.
        EXPECT_GE(report.synthesised, 1) << change.what;
        EXPECT_TRUE(fs::exists(cache / (key + ".ogg"))) << change.what;
        EXPECT_GT(cached(), before) << change.what << ": a new file beside the old ones";
    }
    // Back to the first input: all of it is still in the cache.
    const auto report = speech::make(jobs(), settings, cache, out);
    EXPECT_EQ(report.synthesised, 0);
}

TEST_F(SpeechMakerTest, TextsReachTheSynthesiserAsOneArgumentAfterTheOptions) {
    // The text starts like an option and holds a command substitution and both kinds of quotes. It
    // would be misread without the "--" before it, or if a shell put the command line together.
    std::vector<speech::Job> j = {{"en", "en-us", "ODD", "-v fr; $(touch pwned) \"quoted\" 'x'"}};
    speech::make(j, settings, cache, out);
    const auto log = lines(calls);
    ASSERT_EQ(log.size(), 1u);
    // Because the script logs a '|' after each argument, this match shows that the whole text
    // arrived as a single argument directly after "--".
    EXPECT_NE(log[0].find("|--|-v fr; $(touch pwned) \"quoted\" 'x'|"), std::string::npos) << log[0];
    EXPECT_NE(log[0].find("-v|en-us|"), std::string::npos) << log[0];
    // A shell would have created the file in its working directory; both that of the test and the
    // test's root are looked at.
    EXPECT_FALSE(fs::exists("pwned"));
    EXPECT_FALSE(fs::exists(root / "pwned"));
}

TEST_F(SpeechMakerTest, NamesNoLongerAskedForLeaveTheOutput) {
    speech::make(jobs(), settings, cache, out);
    // A file that is not a recording, in a directory that is about to be tidied.
    std::ofstream(out / "en" / "notes.txt") << "kept";
    auto j = jobs();
    j.erase(j.begin() + 1);  // JAPAN
    const auto report = speech::make(j, settings, cache, out);
    EXPECT_EQ(report.removed, 1);
    EXPECT_FALSE(fs::exists(out / "en/say_japan.ogg"));
    EXPECT_TRUE(fs::exists(out / "en/say_france.ogg"));
    EXPECT_TRUE(fs::exists(out / "en/notes.txt")) << "only recordings are taken away";
}

TEST_F(SpeechMakerTest, AMissingOrFailingSynthesiserIsReportedAndCachesNothing) {
    EXPECT_EQ(speech::synthesiserVersion((root / "no-such-program").string()), "");
    // -1 tells a program that could not be started from one that ran and returned a status of its
    // own, such as the 3 further down.
    EXPECT_EQ(speech::runProgram({(root / "no-such-program").string()}), -1);

    // Keeps the version of the fake, so that only the program's path is wrong.
    auto s = settings;
    s.program = (root / "no-such-program").string();
    try {
        speech::make(jobs(), s, cache, out);
        FAIL() << "made recordings without a synthesiser";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("no-such-program"), std::string::npos) << e.what();
    }
    // The script has already copied the voice file when it meets this text after "--", so a file
    // exists although the run failed. Only the exit status tells, and the message must give it
    // together with the key.
    std::vector<speech::Job> j = {{"en", "en-us", "BAD", "fail"}};
    try {
        speech::make(j, settings, cache, out);
        FAIL() << "a failing synthesiser went unnoticed";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("status 3"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("BAD"), std::string::npos) << e.what();
    }
    // Checked after both failures: a recording cached here would be taken for a good one by the
    // next run.
    EXPECT_EQ(cached(), 0u);
    EXPECT_FALSE(fs::exists(out / "en/say_bad.ogg"));
}

TEST_F(SpeechMakerTest, AWaveFileOfAnotherKindIsRefused) {
    // The RIFF and WAVE tags are in their places, so the reader has to notice that no usable
    // chunks follow.
    std::ofstream(root / "junk.wav") << "RIFF....WAVEjunk";
    EXPECT_THROW(speech::readWav((root / "junk.wav").string()), std::runtime_error);
    EXPECT_THROW(speech::readWav((root / "absent.wav").string()), std::runtime_error);
    // A data size larger than the file (a writer that never went back to patch it) reads to the end.
    writeWav(root / "short.wav", 22050, {1000, -1000, 1000});
    {
        // Opening for reading and writing keeps the content; writing alone would empty the file.
        std::fstream f(root / "short.wav", std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(40);
        // Claims 2147483647 bytes where 6 follow, so the reader has to stop at the end of the file
        // with the three samples it found.
        const uint32_t huge = 0x7FFFFFFF;
        f.write(reinterpret_cast<const char*>(&huge), 4);
    }
    EXPECT_EQ(speech::readWav((root / "short.wav").string()).samples.size(), 3u);
}

TEST_F(SpeechMakerTest, TheRealSynthesiserSpeaksEachLanguage) {
    // Only the version is filled in; the program and the other settings keep their defaults.
    speech::Settings real;
    real.version = speech::synthesiserVersion("espeak-ng");
    // An empty version means that the program could not be asked, and the test is then skipped
    // rather than failed.
    if (real.version.empty()) GTEST_SKIP() << "espeak-ng is not installed";
    const std::vector<speech::Job> j = {{"en", "en-us", "FRANCE", "France"},
                                        {"es", "es", "FRANCE", "Francia"},
                                        {"fr", "fr-fr", "FRANCE", "France"},
                                        {"pt", "pt-br", "FRANCE", "França"},
                                        {"zh", "cmn", "FRANCE", "法国"}};
    speech::make(j, real, cache, out);
    for (const char* lang : {"en", "es", "fr", "pt", "zh"}) {
        const auto decoded = synth::OggFile::read((out / lang / "say_france.ogg").string());
        const double seconds = static_cast<double>(decoded.frames()) / static_cast<double>(decoded.rate);
        EXPECT_GT(seconds, 0.2) << lang;
        EXPECT_LT(seconds, 3.0) << lang;
        float peak = 0;
        // Samples of both channels lie in one vector, so this is the peak over the two.
        for (float v : decoded.samples) peak = std::max(peak, std::fabs(v));
        EXPECT_GT(peak, 0.3f) << lang << ": levelled like the game's voices";
        EXPECT_LT(peak, 1.0f) << lang;
    }
}

}  // namespace
