// Renders the game's UI pictures from assets/art into the application directory:
//   atlas_pack --art-root DIR --out DIR --atlas assets/art/atlases/X.json [--contact DIR] [--contact-only 1]
//   atlas_pack --art-root DIR --out DIR --singles assets/art/singles.json --only NAME
//   atlas_pack --art-root DIR --preview SVG OUT.png [SCALE]   (one picture, for a person to look at)
//   atlas_pack --art-root DIR --preview ATLAS.json NAME OUT.png [SCALE]
//   atlas_pack --art-root DIR --expand ATLAS.json NAME OUT.svg   (the picture as one plain SVG file)
#include <filesystem>
#include <iostream>
#include <map>
#include <stdexcept>
#include <string>

#include "ArtCatalog.h"
#include "AtlasBuilder.h"
#include "ContactSheet.h"
#include "ImageFile.h"
#include "SvgTemplate.h"

namespace fs = std::filesystem;
using namespace atlas;

namespace {

void writeFile(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) throw std::runtime_error(path + ": cannot write");
    const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    if (std::fclose(f) != 0 || !ok) throw std::runtime_error(path + ": cannot write");
}

void saveImage(const Image& image, const std::string& path, const std::string& format) {
    fs::create_directories(fs::path(path).parent_path());
    if (format == "jpg")
        ImageFile::writeJpeg(image, path, 90);
    else
        ImageFile::writePng(image, path);
}

int run(int argc, char** argv) {
    std::map<std::string, std::string> opt;
    std::vector<std::string> preview;
    std::vector<std::string> expand;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--preview" || a == "--expand") {
            auto& rest = a == "--preview" ? preview : expand;
            for (++i; i < argc; ++i) rest.push_back(argv[i]);
            break;
        }
        if (a.rfind("--", 0) != 0 || i + 1 >= argc) throw std::runtime_error("bad argument " + a);
        opt[a.substr(2)] = argv[++i];
    }
    if (!opt.count("art-root")) throw std::runtime_error("--art-root is required");
    const SvgTemplate templates(opt["art-root"]);
    const AtlasBuilder builder(templates);

    if (!expand.empty()) {
        // --expand ATLAS.json NAME OUT.svg: the template filled in, for programs that read SVG files
        // themselves (the desktop's scalable icon).
        if (expand.size() != 3) throw std::runtime_error("--expand ATLAS.json NAME OUT.svg");
        const AtlasJob job = ArtCatalog::readAtlas(expand[0]);
        for (const ArtEntry& e : job.images)
            if (e.name == expand[1]) {
                writeFile(expand[2], templates.expandFile(e.svg, e.params));
                return 0;
            }
        throw std::runtime_error(expand[0] + ": no picture named " + expand[1]);
    }
    if (!preview.empty()) {
        // --preview SVG OUT.png [SCALE], or --preview ATLAS.json NAME OUT.png [SCALE] for a picture
        // of an atlas description with its parameters.
        if (preview.size() >= 3 && preview[0].size() > 5 &&
            preview[0].substr(preview[0].size() - 5) == ".json") {
            const AtlasJob job = ArtCatalog::readAtlas(preview[0]);
            const double scale = preview.size() > 3 ? std::stod(preview[3]) : 1.0;
            for (const ArtEntry& e : job.images)
                if (e.name == preview[1]) {
                    saveImage(builder.render(e, scale), preview[2], "png");
                    return 0;
                }
            throw std::runtime_error(preview[0] + ": no picture named " + preview[1]);
        }
        if (preview.size() < 2) throw std::runtime_error("--preview SVG OUT.png [SCALE]");
        const double scale = preview.size() > 2 ? std::stod(preview[2]) : 1.0;
        saveImage(builder.render({"preview", preview[0], {}}, scale), preview[1], "png");
        return 0;
    }
    if (!opt.count("out")) throw std::runtime_error("--out is required");
    const std::string out = opt["out"];

    if (opt.count("atlas")) {
        const AtlasJob job = ArtCatalog::readAtlas(opt["atlas"]);
        const std::vector<double> scales =
            opt.count("contact-only") ? std::vector<double>{1.0} : std::vector<double>{1.0, 0.5};
        for (const double scale : scales) {
            const PackedAtlas packed = builder.build(job, scale);
            // A reference sheet (drawings for people, not shipped) only goes to the contact sheets.
            if (!opt.count("contact-only")) {
                const std::string base = out + "/textures/" + ArtCatalog::scaleDir(scale) + "/" + job.atlas;
                saveImage(packed.page, base + ".png", "png");
                writeFile(base + ".xml", AtlasXml::write(packed.descriptor));
            }
            if (opt.count("contact")) {
                std::string flat = job.atlas;
                for (char& c : flat)
                    if (c == '/') c = '_';
                fs::create_directories(opt["contact"]);
                ContactSheet::write(packed.page, packed.descriptor,
                                    job.atlas + " @" + ArtCatalog::scaleDir(scale),
                                    opt["contact"] + "/" + flat + "_" + ArtCatalog::scaleDir(scale) + ".png");
            }
        }
        return 0;
    }
    if (opt.count("singles")) {
        const auto jobs = ArtCatalog::readSingles(opt["singles"]);
        const std::string only = opt.count("only") ? opt["only"] : "";
        bool found = false;
        for (const SingleJob& s : jobs) {
            if (!only.empty() && s.entry.name != only) continue;
            found = true;
            if (s.out == "embedded") {
                saveImage(builder.render(s.entry, s.scales.front()),
                          out + "/embedded/" + s.entry.name + "." + s.format, s.format);
                continue;
            }
            for (const double scale : s.scales) {
                const Image image = builder.render(s.entry, scale);
                saveImage(
                    image,
                    out + "/textures/" + ArtCatalog::scaleDir(scale) + "/" + s.entry.name + "." + s.format,
                    s.format);
                // JPEG pictures also get a PNG copy on the contact sheets, for people and viewers.
                if (opt.count("contact") && scale == s.scales.back()) {
                    std::string flat = s.entry.name;
                    for (char& c : flat)
                        if (c == '/') c = '_';
                    saveImage(image,
                              opt["contact"] + "/single_" + flat + "_" + ArtCatalog::scaleDir(scale) + ".png",
                              "png");
                }
            }
        }
        if (!found) throw std::runtime_error(opt["singles"] + ": no picture named " + only);
        return 0;
    }
    throw std::runtime_error("nothing to do: give --atlas, --singles or --preview");
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const std::exception& e) {
        std::cerr << "atlas_pack: " << e.what() << "\n";
        return 1;
    }
}
