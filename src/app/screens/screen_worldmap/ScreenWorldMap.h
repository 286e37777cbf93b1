#pragma once

#include "framework/display/KelvoScreen.h"

namespace app {

class ScreenWorldMap : public framework::KelvoScreen {};

}  // namespace app
