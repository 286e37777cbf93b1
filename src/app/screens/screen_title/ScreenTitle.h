#pragma once

#include "framework/display/KelvoScreen.h"

namespace app {

class ScreenTitle : public framework::KelvoScreen {};

}  // namespace app
