/*
 * Lists the directories where the application's files may lie and picks one by looking at the
 * disk. find() passes the list from candidates() to choose(), which walks it up to three times
 * with a weaker test each time. Nothing is cached, so each call looks again.
 */
#include "engine/runtime/AppDirectory.h"

#include <filesystem>
#include <system_error>

// The build gives both (src/engine/CMakeLists.txt); these are for a build without it.
#ifndef MUNDORA_RELATIVE_DATA_DIR
#define MUNDORA_RELATIVE_DATA_DIR "../share/mundora"
#endif
#ifndef MUNDORA_DATA_DIR
#define MUNDORA_DATA_DIR "/usr/local/share/mundora"
#endif

namespace engine {

namespace fs = std::filesystem;

namespace {

std::string withSlash(std::string s) {
    if (!s.empty() && s.back() != '/') s += '/';
    return s;
}

bool isFile(const fs::path& p) {
    // With an error code, a path that cannot be examined counts as no file instead of throwing.
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

bool isDirectory(const fs::path& p) {
    std::error_code ec;
    return fs::is_directory(p, ec);
}

}  // namespace

std::vector<std::string> AppDirectory::candidates(const std::string& exeDir) {
    std::vector<std::string> out;
    if (!exeDir.empty()) {
        out.push_back(withSlash(exeDir));
        const std::string relative = MUNDORA_RELATIVE_DATA_DIR;
        // The join is tidied as text, without asking the disk: "/opt/bin/" with "../share/mundora"
        // gives "/opt/share/mundora/".
        if (!relative.empty()) out.push_back(withSlash((fs::path(exeDir) / relative).lexically_normal().string()));
    }
    const std::string compiled = MUNDORA_DATA_DIR;
    if (!compiled.empty()) out.push_back(withSlash(compiled));
    return out;
}

std::string AppDirectory::choose(const std::vector<std::string>& places) {
    for (const std::string& p : places)
        if (!p.empty() && isFile(fs::path(p) / MARKER)) return withSlash(p);
    // A separate pass, so that a later place with MARKER beats an earlier one with only data/.
    for (const std::string& p : places)
        if (!p.empty() && isDirectory(fs::path(p) / "data")) return withSlash(p);
    for (const std::string& p : places)
        if (!p.empty()) return withSlash(p);
    return "./";
}

std::string AppDirectory::find(const std::string& exeDir) {
    return choose(candidates(exeDir));
}

}  // namespace engine
