#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace atlas {
class Image;
}

namespace cvd {

/// Kinds of colour vision a picture is looked at with: normal, or one of the three dichromacies
/// (one kind of cone missing: long, medium or short wavelengths).
enum class Deficiency { None, Protanopia, Deuteranopia, Tritanopia };

/// The three dichromacies, in this order: deuteranopia (the most common), protanopia, tritanopia.
const std::vector<Deficiency>& dichromacies();
/// "normal", "protanopia", "deuteranopia", "tritanopia".
std::string name(Deficiency d);
/// The kind named by `name` (as `name` writes it); none for anything else.
std::optional<Deficiency> parseDeficiency(std::string_view text);

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
};

/// CIELAB (D65 white).
struct Lab {
    double L = 0, a = 0, b = 0;
};

/// What a viewer with `d` sees of an sRGB colour.
Rgb simulate(Deficiency d, Rgb colour);
/// The picture as a viewer with `d` sees it; alpha is kept.
atlas::Image simulate(Deficiency d, const atlas::Image& picture);

/// CIELAB of an sRGB colour; L is the CIE lightness L*, 0 (black) to 100 (white).
Lab toLab(Rgb colour);
double lightness(Rgb colour);
/// Euclidean distance in CIELAB (CIE 1976).
double deltaE(const Lab& a, const Lab& b);

}  // namespace cvd
