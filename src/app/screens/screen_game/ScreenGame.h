#pragma once

#include "framework/display/KelvoScreen.h"

namespace app {

class ScreenGame : public framework::KelvoScreen {};

}  // namespace app
