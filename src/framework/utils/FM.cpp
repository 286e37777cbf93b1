/*
 * Chooses a font by asking T for the language at each call, keeping no copy; only exactly "zh"
 * replaces the requested font.
 */
#include "framework/utils/FM.h"

#include "framework/utils/T.h"

namespace framework {

FM::FM() : SingleInstance<FM>("Instantiation failed: Use FM.instance instead of new.") {}

std::string FM::getFont(const std::string& fontName) const {
    return getLanguage() == "zh" ? std::string(SYSTEM_FONT_ZH) : fontName;
}

std::string FM::getLanguage() const {
    return T::instance().userLanguage();
}

}  // namespace framework
