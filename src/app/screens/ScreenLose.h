#pragma once

#include "framework/display/KelvoScreen.h"

namespace app {

class ScreenLose : public framework::KelvoScreen {};

}  // namespace app
