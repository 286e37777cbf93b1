// Builds the mascot characters' art from assets/mascots: renders the SVG parts of a rig at a
// texture scale and writes previews of its animations.
#include <exception>
#include <filesystem>
#include <iostream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "DescriptionWriter.h"
#include "PartImage.h"
#include "PreviewRenderer.h"
#include "Rig.h"

namespace fs = std::filesystem;
using namespace mascots;

namespace {

// Returns 2 so that a wrong command line can be told from a failed run, for which main returns 1.
int usage() {
    std::cerr << "usage: mascots build --rig FILE.json --scale S --out DIR\n"
                 "       mascots preview --rig FILE.json --out DIR [--frames N] [--animation NAME --times "
                 "T1,T2,...]\n";
    return 2;
}

// Reads name and value pairs. The loop condition keeps argv[i + 1] in range, so a last name
// without a value is left out. A name given twice keeps the later value.
std::map<std::string, std::string> options(int argc, char** argv, int from) {
    std::map<std::string, std::string> o;
    for (int i = from; i + 1 < argc; i += 2) o[argv[i]] = argv[i + 1];
    return o;
}

// The option must be present, which callers check first. stod stops at the first character it
// cannot use, so the whole text counts as a number only if used equals its length: "1.5x" gives 3
// of 4 and is refused.
double numberOption(const std::map<std::string, std::string>& o, const std::string& key) {
    const std::string& v = o.at(key);
    size_t used = 0;
    double d = 0;
    try {
        d = std::stod(v, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    if (used == 0 || used != v.size()) throw std::runtime_error(key + " needs a number, not \"" + v + "\"");
    return d;
}

// Only parts that some slot shows are rendered, each once even when several slots share it. The
// lookup in rig.parts cannot miss, because loading checks every display name.
std::map<std::string, PartImage> renderParts(const Rig& rig, double scale) {
    std::map<std::string, PartImage> parts;
    for (const auto& slot : rig.slots) {
        for (const auto& d : slot.displays) {
            if (!parts.count(d)) parts.emplace(d, PartImage::render(rig.parts.at(d), scale));
        }
    }
    return parts;
}

// The skeleton description and part pictures of one character at one texture scale.
int build(const std::map<std::string, std::string>& o) {
    if (!o.count("--rig") || !o.count("--scale") || !o.count("--out")) return usage();
    const double scale = numberOption(o, "--scale");
    // Exact comparison works here, as both values have an exact binary form.
    if (scale != 1 && scale != 0.5) throw std::runtime_error("--scale must be 1 or 0.5");
    const Rig rig = Rig::load(o.at("--rig"));
    const auto parts = renderParts(rig, scale);
    DescriptionWriter(rig, parts).write(o.at("--out"), fs::path(o.at("--rig")).stem().string());
    return 0;
}

int preview(const std::map<std::string, std::string>& o) {
    if (!o.count("--rig") || !o.count("--out")) return usage();
    const Rig rig = Rig::load(o.at("--rig"));
    const std::string stem = fs::path(o.at("--rig")).stem().string();
    const int frames = o.count("--frames") ? static_cast<int>(numberOption(o, "--frames")) : 10;
    fs::create_directories(o.at("--out"));
    const auto parts = renderParts(rig, 1.0);
    // The renderer keeps references to rig and parts, so both must outlive it.
    const PreviewRenderer renderer(rig, parts);
    // Both options are needed for this branch; with just one of them, the full set of previews is
    // written.
    if (o.count("--animation") && o.count("--times")) {
        // A close look at chosen moments of one animation.
        const int a = rig.animationIndex(o.at("--animation"));
        if (a < 0) throw std::runtime_error(o.at("--rig") + ": no animation \"" + o.at("--animation") + "\"");
        std::vector<double> times;
        // Each piece is wrapped in a small map to reuse the check in numberOption, so "0,0.25,0.5"
        // gives three times and a piece that is not a number stops the run.
        std::stringstream list(o.at("--times"));
        for (std::string t; std::getline(list, t, ',');)
            times.push_back(numberOption({{"--times", t}}, "--times"));
        // The "_at" ending keeps this picture from overwriting the animation's ordinary strip.
        renderer.writeStrip(
            rig.animations[a], times,
            (fs::path(o.at("--out")) / (stem + "_" + o.at("--animation") + "_at.png")).string());
        return 0;
    }
    renderer.writeRest((fs::path(o.at("--out")) / (stem + "_rest.png")).string());
    for (const auto& a : rig.animations) {
        renderer.writeStrip(a, frames, (fs::path(o.at("--out")) / (stem + "_" + a.name + ".png")).string());
    }
    return 0;
}

}  // namespace

// Errors from loading, rendering and option parsing arrive here as exceptions and become one line
// on stderr.
int main(int argc, char** argv) {
    if (argc < 2) return usage();
    try {
        const std::string command = argv[1];
        const auto o = options(argc, argv, 2);
        if (command == "build") return build(o);
        if (command == "preview") return preview(o);
        return usage();
    } catch (const std::exception& e) {
        std::cerr << "mascots: " << e.what() << "\n";
        return 1;
    }
}
