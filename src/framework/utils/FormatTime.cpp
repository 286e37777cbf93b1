/*
 * Builds the text left to right, taking off whole minutes, then whole seconds, and appending the
 * rest as hundredths: 90.5 gives 1' 30'' 50.
 */
#include "framework/utils/FormatTime.h"

#include <cmath>

namespace framework {

std::string formatTime(double time) {
    std::string text;
    bool hasMinutes = false;
    // Exactly 60 stays in seconds and prints 60''.
    if (time > 60) {
        const double minutes = std::floor(time / 60);
        time -= minutes * 60;
        text = std::to_string(static_cast<long long>(minutes)) + "' ";
        hasMinutes = true;
    }
    const double seconds = std::floor(time);
    if (hasMinutes && seconds < 10) text += "0";
    text += std::to_string(static_cast<long long>(seconds)) + "''";
    // Hundredths, rounded so that 5.25 (stored as 5.2499...) still reads 25.
    const long long hundredths = std::llround((time - seconds) * 100);
    if (hundredths > 0 && hundredths < 100) {
        text += " ";
        // Keeps two digits, so 5.05 reads 5'' 05 and not 5'' 5.
        if (hundredths < 10) text += "0";
        text += std::to_string(hundredths);
    }
    return text;
}

}  // namespace framework
