/*
 * Turns attribute text into numbers strictly. parseNumber() accepts a text only as a whole, and
 * xmlNumber() adds the lookup, the fallback, the range check and errors that name the context.
 */
#include "engine/core/XmlNumbers.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "engine/core/XmlElement.h"

namespace engine {

namespace {
// No descriptor needs more; larger values would overflow the integer and float conversions.
constexpr double MAX_MAGNITUDE = 1e9;
}  // namespace

std::optional<double> parseNumber(const std::string& text) {
    const char* begin = text.c_str();
    while (*begin == ' ' || *begin == '\t') ++begin;
    if (!*begin) return std::nullopt;
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it, so an old value would look like a
    // failure.
    errno = 0;
    double v = std::strtod(begin, &end);
    while (*end == ' ' || *end == '\t') ++end;
    // Leftover characters refuse "12px", and the finite check refuses "inf" and "nan", which
    // strtod accepts.
    if (*end || errno == ERANGE || !std::isfinite(v)) return std::nullopt;
    return v;
}

float xmlNumber(const XmlElement& element, const std::string& key, const std::string& context,
                std::optional<float> fallback) {
    const std::string* value = element.attribute(key);
    if (!value) {
        // The fallback covers only a missing attribute; a malformed one still throws.
        if (fallback) return *fallback;
        throw std::runtime_error(context + ": attribute " + key + " is missing");
    }
    auto n = parseNumber(*value);
    if (!n) throw std::runtime_error(context + ": attribute " + key + "=\"" + *value + "\" is not a number");
    if (std::fabs(*n) > MAX_MAGNITUDE)
        throw std::runtime_error(context + ": attribute " + key + " is out of range");
    return static_cast<float>(*n);
}

}  // namespace engine
