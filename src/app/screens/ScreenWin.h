#pragma once

#include "framework/display/KelvoScreen.h"

namespace app {

class ScreenWin : public framework::KelvoScreen {};

}  // namespace app
