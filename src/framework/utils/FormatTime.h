#pragma once

#include <string>

namespace framework {

/// A duration in seconds as the game prints it: 45'' , 1' 30'', 1' 05'', 5'' 25
/// (minutes only above 60 s; hundredths after a space when there is a fraction).
std::string formatTime(double time);

}  // namespace framework
