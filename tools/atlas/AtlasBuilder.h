#pragma once

#include <string>
#include <vector>

#include "ArtCatalog.h"
#include "AtlasXml.h"
#include "Image.h"

namespace atlas {

class SvgTemplate;

/// A packed atlas page at one scale.
struct PackedAtlas {
    Image page;
    AtlasDescriptor descriptor;
};

/// Renders the pictures of an atlas and packs them.
class AtlasBuilder {
public:
    static constexpr int MAX_PAGE_SIZE = 2048;  // at 1x; the 0.5x page is at most half of it
    static constexpr int GAP = 2;

    explicit AtlasBuilder(const SvgTemplate& templates);

    /// Renders every picture at `scale`, trims it and packs the page. Throws std::runtime_error when
    /// a picture is missing, duplicated or the page overflows MAX_PAGE_SIZE x scale.
    PackedAtlas build(const AtlasJob& job, double scale) const;
    /// Renders one picture at `scale`, untrimmed.
    Image render(const ArtEntry& entry, double scale) const;

    /// Packs already rendered pictures (the core of `build`, also used by the tests). A fully
    /// transparent picture is an error.
    static PackedAtlas pack(const std::vector<std::string>& names, const std::vector<Image>& pictures,
                            const std::string& imagePath, int maxPageSize);

private:
    const SvgTemplate& _templates;
};

}  // namespace atlas
