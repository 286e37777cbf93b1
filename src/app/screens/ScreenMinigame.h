#pragma once

#include "framework/display/KelvoScreen.h"

namespace app {

class ScreenMinigame : public framework::KelvoScreen {};

}  // namespace app
