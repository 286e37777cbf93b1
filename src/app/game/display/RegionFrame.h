#pragma once

namespace app {

/// A view framed like a region's: its centre and the degrees of longitude shown either side of it.
struct RegionFrame {
    double longitude = 0;
    double latitude = 0;
    double longitudeWidth = 0;
};

}  // namespace app
