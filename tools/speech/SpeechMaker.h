#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace speech {

/// One recording to make: `text` spoken by `voice`, installed as <out>/<lang>/say_<key>.ogg.
struct Job {
    std::string lang;
    std::string voice;
    std::string key;  ///< the translation key, upper case ("FRANCE")
    std::string text;
};

/// How the recordings are made. `version` is the synthesiser's own version line: a new release
/// speaks differently, so it is part of every cache key.
struct Settings {
    std::string program = "espeak-ng";
    std::string version;
    int speed = 140;  ///< words a minute: a little slower than the default 175, for children
    int threads = 2;
};

struct Report {
    int synthesised = 0;  ///< recordings made by the synthesiser this run
    int fromCache = 0;    ///< recordings found in the cache
    int installed = 0;    ///< files written to the output (new or changed)
    int removed = 0;      ///< stale say_*.ogg files taken out of the output
};

/// The output file name of a key: "say_" + the key in lower case + ".ogg".
std::string fileNameOf(const std::string& key);

/// Hex digest of everything that decides a recording's sound: text, voice, speed, the
/// synthesiser's version and the encoding's own revision.
std::string cacheKey(const Job& job, const Settings& settings);

/// Makes every job's recording, from the cache when it holds one, and installs it under `outDir`.
/// The cache may be shared by several builds at once: files land there by rename only.
/// Throws std::runtime_error naming the text when the synthesiser fails.
Report make(const std::vector<Job>& jobs, const Settings& settings, const std::filesystem::path& cacheDir,
            const std::filesystem::path& outDir);

/// Runs a program with its arguments (no shell), waits for it and returns its exit status
/// (-1 when it could not start); its standard output goes to `out` when given.
int runProgram(const std::vector<std::string>& argv, std::string* out = nullptr);

/// The first line of `program --version`; empty when the program does not run.
std::string synthesiserVersion(const std::string& program);

}  // namespace speech
