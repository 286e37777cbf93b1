// speech_make: records every name the game can speak with the speech synthesiser, one Ogg Vorbis
// file a name and language, through a cache kept across builds.
//
//   speech_make --out DIR --cache DIR [--program espeak-ng] [--speed N] [--jobs N] [--stamp FILE]
//               --lang CODE VOICE (--table FILE | --keys FILE KEY,KEY...)... [--lang ...]
//
// --table takes every key of a translation table, --keys the named keys of one.
#include "SpeechMaker.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

int usage(const std::string& why) {
    std::cerr
        << "speech_make: " << why << "\n"
        << "usage: speech_make --out DIR --cache DIR [--program P] [--speed N] [--jobs N] [--stamp FILE]\n"
           "                   --lang CODE VOICE (--table FILE | --keys FILE K1,K2)...\n";
    return 2;
}

nlohmann::json readTable(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error(path + ": cannot read");
    auto table = nlohmann::json::parse(in);
    if (!table.is_object()) throw std::runtime_error(path + ": not a JSON object");
    return table;
}

void addJob(std::vector<speech::Job>& jobs, const std::string& lang, const std::string& voice,
            const std::string& key, const nlohmann::json& value, const std::string& file) {
    if (!value.is_string()) throw std::runtime_error(file + ": " + key + " is not a text");
    std::string text = value.get<std::string>();
    for (auto& c : text)
        if (c == '\n') c = ' ';
    if (text.find_first_not_of(" \t") == std::string::npos) return;
    // A key named by two tables is recorded once, from the first.
    for (const auto& job : jobs)
        if (job.lang == lang && job.key == key) {
            if (job.text != text)
                std::cerr << "speech_make: " << file << ": " << key << " already read as \"" << job.text
                          << "\"; \"" << text << "\" is left out\n";
            return;
        }
    jobs.push_back({lang, voice, key, text});
}

bool writable(const fs::path& dir) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (!fs::is_directory(dir, ec)) return false;
    const fs::path probe = dir / (".probe-" + std::to_string(::getpid()));
    { std::ofstream(probe) << "x"; }
    const bool ok = fs::exists(probe, ec);
    fs::remove(probe, ec);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string out, cache, stamp;
    speech::Settings settings;
    // The synthesiser spends much of its time starting up and waiting, not computing: three runs a
    // core keep the cores busy.
    settings.threads = static_cast<int>(std::min(16u, 3 * std::max(1u, std::thread::hardware_concurrency())));
    std::vector<speech::Job> jobs;
    std::string lang, voice;
    try {
        for (size_t i = 0; i < args.size(); ++i) {
            const std::string& a = args[i];
            auto need = [&](size_t n) {
                if (i + n >= args.size())
                    throw std::invalid_argument(a + " needs " + std::to_string(n) + " value(s)");
            };
            if (a == "--out") {
                need(1);
                out = args[++i];
            } else if (a == "--cache") {
                need(1);
                cache = args[++i];
            } else if (a == "--stamp") {
                need(1);
                stamp = args[++i];
            } else if (a == "--program") {
                need(1);
                settings.program = args[++i];
            } else if (a == "--speed") {
                need(1);
                settings.speed = std::stoi(args[++i]);
            } else if (a == "--jobs") {
                need(1);
                settings.threads = std::max(1, std::stoi(args[++i]));
            } else if (a == "--lang") {
                need(2);
                lang = args[++i];
                voice = args[++i];
            } else if (a == "--table" || a == "--keys") {
                if (lang.empty()) throw std::invalid_argument(a + " before any --lang");
                need(a == "--keys" ? 2 : 1);
                const std::string file = args[++i];
                const auto table = readTable(file);
                if (a == "--table") {
                    for (const auto& [key, value] : table.items())
                        addJob(jobs, lang, voice, key, value, file);
                } else {
                    std::stringstream keys(args[++i]);
                    std::string key;
                    while (std::getline(keys, key, ',')) {
                        if (!table.contains(key)) throw std::runtime_error(file + ": no key " + key);
                        addJob(jobs, lang, voice, key, table[key], file);
                    }
                }
            } else {
                return usage("unknown argument " + a);
            }
        }
    } catch (const std::invalid_argument& e) {
        return usage(e.what());
    } catch (const std::exception& e) {
        std::cerr << "speech_make: " << e.what() << "\n";
        return 1;
    }
    if (out.empty() || cache.empty()) return usage("--out and --cache are needed");

    settings.version = speech::synthesiserVersion(settings.program);
    if (settings.version.empty()) {
        std::cerr << "speech_make: " << settings.program << " does not run: no spoken names are made\n";
        return 1;
    }
    // A cache that cannot be written (a read-only home on a build machine) gives way to one in the
    // build tree: the build still works, it only records again next time.
    if (!writable(cache)) {
        const fs::path fallback = fs::path(out).parent_path().parent_path() / "speech-cache";
        std::cerr << "speech_make: cannot write the cache " << cache << ": using " << fallback.string()
                  << "\n";
        cache = fallback.string();
    }
    const auto start = std::chrono::steady_clock::now();
    try {
        const auto report = speech::make(jobs, settings, cache, out);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::cout << "speech_make: " << jobs.size() << " recordings (" << settings.version
                  << "): " << report.synthesised << " synthesised, " << report.fromCache << " from the cache "
                  << cache << ", " << report.installed << " installed, " << report.removed << " removed, in "
                  << static_cast<int>(seconds * 10) / 10.0 << " s\n";
    } catch (const std::exception& e) {
        std::cerr << "speech_make: " << e.what() << "\n";
        return 1;
    }
    if (!stamp.empty()) std::ofstream(stamp) << settings.version << "\n";
    return 0;
}
