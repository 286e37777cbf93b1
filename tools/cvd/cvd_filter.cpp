// Shows a picture as a viewer with a colour vision deficiency sees it, and compares two pictures that
// a player must tell apart:
//   cvd_filter [--type deuteranopia|protanopia|tritanopia|all] IN.png OUT.png
//       the picture (PNG or JPEG, a screenshot of the game) seen with that deficiency; with "all",
//       three files beside OUT named after each kind (OUT_deuteranopia.png ...). Default: deuteranopia.
//   cvd_filter --compare A.png B.png
//       for normal vision and each deficiency: the mean lightness of both pictures, the overlap of
//       their outlines, the share of their common area that shows a different figure, and whether
//       they read apart (exit 1 when they do not).
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "ColourVision.h"
#include "Image.h"
#include "ImageFile.h"
#include "PictureMeasure.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* USAGE =
    "usage: cvd_filter [--type deuteranopia|protanopia|tritanopia|all] IN.png OUT.png\n"
    "       cvd_filter --compare A.png B.png\n";

std::string besideOut(const std::string& out, cvd::Deficiency d) {
    const fs::path p(out);
    return (p.parent_path() / (p.stem().string() + "_" + cvd::name(d) + p.extension().string())).string();
}

int compare(const std::string& a, const std::string& b) {
    const atlas::Image ia = atlas::ImageFile::read(a), ib = atlas::ImageFile::read(b);
    const cvd::Distinctness rule;
    bool all = true;
    std::cout << std::fixed << std::setprecision(2);
    std::vector<cvd::Deficiency> kinds = {cvd::Deficiency::None};
    for (cvd::Deficiency d : cvd::dichromacies()) kinds.push_back(d);
    for (cvd::Deficiency d : kinds) {
        const cvd::PairMeasure m = cvd::measurePair(ia, ib, d);
        const bool ok = rule.distinct(m);
        all = all && ok;
        std::cout << std::left << std::setw(13) << cvd::name(d) << " L* " << m.lightnessA << " / "
                  << m.lightnessB << " (difference " << m.lightnessDifference() << ", needs "
                  << rule.minLightnessDifference << "), outline overlap " << m.silhouetteOverlap
                  << " (at most " << rule.maxOverlap << "), different figure " << m.patternDifference
                  << " (at least " << rule.minPatternDifference << "): " << (ok ? "apart" : "NOT APART")
                  << "\n";
    }
    return all ? 0 : 1;
}

int run(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 3 && args[0] == "--compare") return compare(args[1], args[2]);
    std::string type = "deuteranopia";
    if (args.size() == 4 && args[0] == "--type") {
        type = args[1];
        args.erase(args.begin(), args.begin() + 2);
    }
    if (args.size() != 2) {
        std::cerr << USAGE;
        return 2;
    }
    std::vector<cvd::Deficiency> kinds;
    std::vector<std::string> outs;
    if (type == "all") {
        for (cvd::Deficiency d : cvd::dichromacies()) {
            kinds.push_back(d);
            outs.push_back(besideOut(args[1], d));
        }
    } else {
        const auto d = cvd::parseDeficiency(type);
        if (!d || *d == cvd::Deficiency::None) {
            std::cerr << "cvd_filter: unknown deficiency " << type << "\n" << USAGE;
            return 2;
        }
        kinds.push_back(*d);
        outs.push_back(args[1]);
    }
    const atlas::Image in = atlas::ImageFile::read(args[0]);
    for (size_t i = 0; i < kinds.size(); ++i) {
        atlas::ImageFile::writePng(cvd::simulate(kinds[i], in), outs[i]);
        std::cout << outs[i] << "\n";
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const std::exception& e) {
        std::cerr << "cvd_filter: " << e.what() << "\n";
        return 2;
    }
}
