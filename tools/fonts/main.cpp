// font_bake: bakes one bitmap font of the configuration at one texture scale.
//   font_bake --config assets/fonts/fonts.json --font NAME --scale 1|0.5 --out DIR [--preview FILE.png]
// The preview is a sample of the font over the game's colours, for a person to look at.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>

#include "FontBaker.h"
#include "FontPreview.h"

// Returns 2 for a bad command line, 1 when loading, baking or writing throws, and 0 on success.
// The font is written before the preview is drawn, so a failing preview still leaves the baked
// files in place.
int main(int argc, char** argv) {
    std::string config, name, out, preview;
    double scale = 0;
    // Options come as pairs of key and value in any order, and a repeated option keeps its last
    // value.
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string key = argv[i], value = argv[i + 1];
        if (key == "--config")
            config = value;
        else if (key == "--font")
            name = value;
        else if (key == "--out")
            out = value;
        else if (key == "--preview")
            preview = value;
        else if (key == "--scale")
            scale = std::atof(value.c_str());
        else {
            std::cerr << "font_bake: unknown option " << key << "\n";
            return 2;
        }
    }
    // atof yields 0 for text that is not a number, which fails the range test. The condition is
    // written as a negation so that NaN, for which both comparisons are false, is rejected too.
    if (config.empty() || name.empty() || out.empty() || !(scale > 0 && scale <= 4)) {
        std::cerr << "usage: font_bake --config FILE --font NAME --scale S --out DIR\n";
        return 2;
    }
    try {
        auto cfg = fonts::BakeConfig::load(config);
        auto baked = fonts::FontBaker::bake(cfg, cfg.font(name), scale);
        fonts::FontBaker::write(baked, out);
        if (!preview.empty()) {
            // The sample mixes capitals, digits, accented letters, typographic quotes and pairs
            // such as AV and To, where kerning shows. Characters the font lacks simply do not
            // appear in the picture.
            std::vector<std::string> sample = {"Mundora: READY? GO! HURRY UP! TIME'S UP!",
                                               "Perfect! Super! Great! 0123456789 / : %",
                                               "¡Vamos! ¿Dónde está España? Niño, corazón",
                                               "« Où est la Côte d’Ivoire ? » Œuvre, garçon, Noël",
                                               "São Tomé e Príncipe, Coração, Ação, Pão…",
                                               "Łódź, Kraków, Zürich, Ærø, Øresund, İstanbul, Škoda",
                                               "Čačak, Brașov, Győr, Ağrı, Ēriks, Nukuʻalofa, Ŵŷ ĳ ſ",
                                               "AVATAR Toyota WAVE Yo fly tea — “quotes” ‘single’ ·"};
            fonts::Image img =
                fonts::FontPreview::draw(baked.descriptor, baked.pages, sample, {0x43, 0xB3, 0xF0, 255});
            std::filesystem::create_directories(std::filesystem::path(preview).parent_path());
            fonts::PngFile::write(preview, img);
        }
        // Face 0 is the font's main face and -1 marks a synthesised blank, so only glyphs from
        // later faces are listed. Grouping them in a map gives one line per face, in face order.
        std::map<int, std::string> byFace;
        for (const auto& [id, face] : baked.faceOfChar)
            if (face > 0) {
                // The longest Unicode value, U+10FFFF, takes 9 characters with its leading space,
                // so 16 bytes leave room for the terminator.
                char buf[16];
                std::snprintf(buf, sizeof buf, " U+%04X", static_cast<unsigned>(id));
                byFace[face] += buf;
            }
        for (const auto& [face, list] : byFace)
            std::fprintf(stderr, "font_bake: %s: from fallback face %d:%s\n", name.c_str(), face,
                         list.c_str());
        // A missing optional character is only reported and does not change the exit status.
        for (char32_t c : baked.skippedOptional)
            std::fprintf(stderr, "font_bake: %s: optional U+%04X is in no face\n", name.c_str(),
                         static_cast<unsigned>(c));
        // What the pages hold decoded (RGBA), the figure the packing and the character set keep low.
        std::size_t bytes = 0;
        std::string sizes;
        for (const auto& page : baked.pages) {
            // The cast comes first so that the product is computed in size_t; a page of 256x128
            // counts as 131072 bytes.
            bytes += static_cast<std::size_t>(page.width) * page.height * 4;
            sizes += " " + std::to_string(page.width) + "x" + std::to_string(page.height);
        }
        // The temporary string behind the last argument lives until the whole call has finished,
        // so its c_str pointer is valid while it is printed.
        std::fprintf(
            stdout, "font_bake: %s at %gx: %zu glyphs on%s (%zu bytes decoded)%s\n", name.c_str(), scale,
            baked.descriptor.chars.size(), sizes.c_str(), bytes,
            baked.skippedTextCharacters
                ? (", " + std::to_string(baked.skippedTextCharacters) + " text characters in no face").c_str()
                : "");
    } catch (const std::exception& e) {
        std::cerr << "font_bake: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
