#pragma once

#include <string>

#include "AtlasXml.h"
#include "Image.h"

namespace atlas {

/// A picture for people: an atlas page on a checkerboard, each region framed and named, with the
/// atlas name and page size as a caption.
class ContactSheet {
public:
    static void write(const Image& page, const AtlasDescriptor& descriptor, const std::string& title,
                      const std::string& path);
};

}  // namespace atlas
