/*
 * Turns a list of texts into levelled Ogg Vorbis recordings, running an external synthesiser for
 * those the cache does not hold. In make(), worker threads share a counter over the jobs. A job
 * missing from the cache is spoken to a WAV file, read by readWav(), trimmed and levelled by
 * finish(), encoded and renamed into place under its cacheKey(). The cached file is then copied to
 * the output if its bytes differ, and stale recordings go once the workers have joined without
 * error.
 */
#include "SpeechMaker.h"

#include "OggFile.h"
#include "Renderer.h"
#include "WavFile.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace fs = std::filesystem;

namespace speech {

namespace {

// Raised whenever the way a recording is cut, levelled or encoded changes, so that every cached
// file is made again.
constexpr const char* ENCODING_REVISION = "speech-ogg-2";
// Neither this nor OUTPUT_RATE enters cacheKey(), so a changed value reaches recordings already
// cached only when ENCODING_REVISION is raised with it.
constexpr float VORBIS_QUALITY = 0.3f;
constexpr int OUTPUT_RATE = 44100;

uint64_t fnv1a(const std::string& data, uint64_t basis) {
    uint64_t h = basis;
    for (unsigned char c : data) {
        h ^= c;
        h *= 0x100000001b3ULL;
    }
    return h;
}

std::string hex(uint64_t v) {
    static const char* digits = "0123456789abcdef";
    std::string s(16, '0');
    for (int i = 15; i >= 0; --i, v >>= 4) s[static_cast<size_t>(i)] = digits[v & 15];
    return s;
}

bool sameBytes(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    if (!fs::exists(b, ec) || fs::file_size(a, ec) != fs::file_size(b, ec)) return false;
    std::ifstream fa(a, std::ios::binary), fb(b, std::ios::binary);
    return std::equal(std::istreambuf_iterator<char>(fa), std::istreambuf_iterator<char>(),
                      std::istreambuf_iterator<char>(fb), std::istreambuf_iterator<char>());
}

/// A name unique to this process and thread, for files that land elsewhere by rename.
std::string uniqueSuffix() {
    std::ostringstream s;
    s << ::getpid() << "-" << std::hash<std::thread::id>{}(std::this_thread::get_id());
    return s.str();
}

/// Cuts the silence around the voice (keeping a short breath on each side), brings it to the
/// game's rate in stereo and levels it like the game's other voices.
synth::StereoBuffer finish(const MonoSound& mono) {
    const auto& in = mono.samples;
    const float threshold = 0.004f;
    size_t first = 0, last = in.size();
    while (first < in.size() && std::fabs(in[first]) < threshold) ++first;
    while (last > first && std::fabs(in[last - 1]) < threshold) --last;
    const size_t pad = static_cast<size_t>(mono.rate / 40);  // 25 ms
    first = first > pad ? first - pad : 0;
    last = std::min(in.size(), last + pad);

    synth::StereoBuffer out;
    // A recording without samples becomes a tenth of a second of silence, 4410 stereo frames,
    // instead of an empty buffer.
    if (last <= first || mono.rate <= 0) {
        out.samples.assign(static_cast<size_t>(OUTPUT_RATE / 10) * 2, 0.0f);
        return out;
    }
    // At 22050 Hz the step is 0.5, so each input sample yields two frames. With first at 100,
    // frame 3 sits at 101.5 and takes the mean of samples 101 and 102.
    const double step = static_cast<double>(mono.rate) / OUTPUT_RATE;
    const auto frames = static_cast<size_t>(static_cast<double>(last - first) / step);
    out.samples.resize(frames * 2);
    for (size_t i = 0; i < frames; ++i) {
        const double at = static_cast<double>(first) + static_cast<double>(i) * step;
        const auto i0 = static_cast<size_t>(at);
        const size_t i1 = std::min(i0 + 1, last - 1);
        const double t = at - static_cast<double>(i0);
        const auto v = static_cast<float>(in[i0] * (1 - t) + in[i1] * t);
        out.samples[2 * i] = out.samples[2 * i + 1] = v;
    }
    // Short fades so the cut never clicks.
    const size_t ramp = std::min(frames / 2, static_cast<size_t>(OUTPUT_RATE / 200));
    // The ramp lasts 220 frames (5 ms), or half of a shorter sound, so that the two fades never
    // overlap.
    for (size_t i = 0; i < ramp; ++i) {
        const float g = static_cast<float>(i) / static_cast<float>(ramp);
        for (int c = 0; c < 2; ++c) {
            out.samples[2 * i + static_cast<size_t>(c)] *= g;
            out.samples[2 * (frames - 1 - i) + static_cast<size_t>(c)] *= g;
        }
    }
    const auto target = synth::Renderer::target("voice");
    const double rms = synth::Renderer::activeRms(out), peak = synth::Renderer::peak(out);
    // Silence is skipped, since both measures are divisors. The smaller gain wins, so the peak
    // target is not exceeded: with targets of -20 and -6 dB, an rms of 0.05 asks for 2, but a peak
    // of 0.4 allows only about 1.25.
    if (rms > 0 && peak > 0) {
        const double gain =
            std::min(std::pow(10.0, target.rmsDb / 20) / rms, std::pow(10.0, target.peakDb / 20) / peak);
        for (auto& s : out.samples) s = static_cast<float>(s * gain);
    }
    return out;
}

}  // namespace

std::string fileNameOf(const std::string& key) {
    std::string name = "say_";
    for (char c : key) name += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return name + ".ogg";
}

// The zero bytes keep fields apart, so "ab" + "c" and "a" + "bc" give different inputs. Two 64-bit
// hashes from different bases are joined into 32 digits. Language and key stay out, so jobs with
// equal voice and text share one recording.
std::string cacheKey(const Job& job, const Settings& settings) {
    std::string input = std::string(ENCODING_REVISION) + '\0' + settings.version + '\0' + job.voice + '\0' +
                        std::to_string(settings.speed) + '\0' + job.text;
    return hex(fnv1a(input, 0xcbf29ce484222325ULL)) + hex(fnv1a(input, 0x84222325cbf29ce4ULL));
}

// argv must hold at least the program, which is looked up on PATH when its name has no slash. A
// program ended by a signal also gives -1.
int runProgram(const std::vector<std::string>& argv, std::string* out) {
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    int pipeFds[2] = {-1, -1};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (out) {
        if (::pipe(pipeFds) != 0) return -1;
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
        posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
        posix_spawn_file_actions_addclose(&actions, pipeFds[1]);
    }
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes its own write end first, or read() would never see the end of the output.
    // Reading comes before waitpid(), because a child that fills the pipe would block and never
    // exit.
    if (out) {
        ::close(pipeFds[1]);
        if (spawned == 0) {
            char buf[4096];
            ssize_t n;
            while ((n = ::read(pipeFds[0], buf, sizeof buf)) > 0) out->append(buf, static_cast<size_t>(n));
        }
        ::close(pipeFds[0]);
    }
    if (spawned != 0) return -1;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// "X 1.0  Data at: /p" becomes "X 1.0". The result enters the cache keys, so a path left in would
// make the same synthesiser miss the cache elsewhere.
std::string synthesiserVersion(const std::string& program) {
    std::string out;
    if (runProgram({program, "--version"}, &out) != 0) return "";
    std::string line = out.substr(0, out.find('\n'));
    // The line goes on with the data directory, which says nothing about the voice.
    if (auto at = line.find("Data at"); at != std::string::npos) line = line.substr(0, at);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r'))
        line.pop_back();
    return line;
}

Report make(const std::vector<Job>& jobs, const Settings& settings, const fs::path& cacheDir,
            const fs::path& outDir) {
    fs::create_directories(cacheDir);
    // Unfinished files stay under the cache directory because a rename cannot cross file systems.
    const fs::path scratch = cacheDir / "tmp";
    fs::create_directories(scratch);

    std::atomic<size_t> next{0};
    std::atomic<int> synthesised{0}, fromCache{0}, installed{0};
    std::mutex errorMutex;
    std::string error;

    auto work = [&] {
        for (size_t i = next++; i < jobs.size(); i = next++) {
            {
                std::lock_guard lock(errorMutex);
                if (!error.empty()) return;
            }
            const Job& job = jobs[i];
            try {
                const fs::path cached = cacheDir / (cacheKey(job, settings) + ".ogg");
                if (fs::exists(cached)) {
                    ++fromCache;
                } else {
                    // Two builds may make the same recording at once: the suffix gives each its
                    // own scratch files, and the later rename replaces the earlier result.
                    const std::string tag = cacheKey(job, settings) + "." + uniqueSuffix();
                    const fs::path wav = scratch / (tag + ".wav");
                    const fs::path ogg = scratch / (tag + ".ogg");
                    // The "--" ends the options, so a text that starts with a dash is still taken
                    // as text.
                    const int status =
                        runProgram({settings.program, "-v", job.voice, "-s", std::to_string(settings.speed),
                                    "-w", wav.string(), "--", job.text});
                    if (status != 0) {
                        std::error_code ec;
                        fs::remove(wav, ec);
                        throw std::runtime_error(settings.program + " failed (status " +
                                                 std::to_string(status) + ") on \"" + job.text + "\" (" +
                                                 job.voice + ")");
                    }
                    const auto mono = readWav(wav.string());
                    fs::remove(wav);
                    synth::OggFile::write(ogg.string(), finish(mono), VORBIS_QUALITY);
                    fs::rename(ogg, cached);
                    ++synthesised;
                }
                const fs::path target = outDir / job.lang / fileNameOf(job.key);
                if (!sameBytes(cached, target)) {
                    fs::create_directories(target.parent_path());
                    // The copy is made beside the target and then renamed, so a half-written file
                    // never bears the final name.
                    const fs::path part = target.string() + "." + uniqueSuffix() + ".part";
                    fs::copy_file(cached, part, fs::copy_options::overwrite_existing);
                    fs::rename(part, target);
                    ++installed;
                }
            } catch (const std::exception& e) {
                // An exception leaving a thread's function would end the program, so the first one
                // is kept as text. The other workers finish their current job, then stop at the
                // check above.
                std::lock_guard lock(errorMutex);
                if (error.empty()) error = job.lang + " " + job.key + ": " + e.what();
            }
        }
    };
    // The calling thread works too: with 8 threads allowed and 5 jobs, 4 are started beside it.
    // Without jobs it finds nothing and returns.
    const int count = std::max(1, std::min<int>(settings.threads, static_cast<int>(jobs.size())));
    std::vector<std::thread> pool;
    for (int t = 1; t < count; ++t) pool.emplace_back(work);
    work();
    for (auto& t : pool) t.join();
    // After the joins no worker can touch error, so no lock is needed. Throwing here skips the
    // removal of old recordings.
    if (!error.empty()) throw std::runtime_error(error);

    Report report;
    report.synthesised = synthesised;
    report.fromCache = fromCache;
    report.installed = installed;
    // Names no longer in the tables leave the output.
    std::map<std::string, std::set<std::string>> wanted;
    for (const auto& job : jobs) wanted[job.lang].insert(fileNameOf(job.key));
    // Only languages that have a job are scanned. A directory that cannot be opened gives an empty
    // range through ec.
    for (const auto& [lang, names] : wanted) {
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(outDir / lang, ec)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("say_", 0) == 0 && entry.path().extension() == ".ogg" && !names.count(name)) {
                fs::remove(entry.path(), ec);
                ++report.removed;
            }
        }
    }
    return report;
}

}  // namespace speech
