#pragma once

#include <cstdint>

namespace geo {

/// The look shared by the silhouettes and the flags (the game's art guide: Ink outlines, soft
/// vertical gradients, a flat Ink shadow under the picture).
namespace PictureStyle {
/// Longest side of a picture in logical units (pixels at scale 1); the game fits clues to 130.
constexpr double PICTURE_SIZE = 256;
constexpr std::uint32_t INK = 0x2B2A4C;
constexpr std::uint32_t CREAM = 0xFFF8E7;
constexpr std::uint32_t LAND = 0x5DCB5B;
constexpr std::uint32_t LAND_DARK = 0x2F9A46;
constexpr double OUTLINE = 8;
constexpr double SHADOW_OFFSET = 6;
constexpr double SHADOW_ALPHA = 0.3;
/// Room left round a picture for its outline and shadow.
constexpr double MARGIN = 8;
constexpr double FLAG_CORNER = 18;
}  // namespace PictureStyle

}  // namespace geo
