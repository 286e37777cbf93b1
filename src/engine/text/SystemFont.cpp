#include "engine/text/SystemFont.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <mutex>

#include "engine/core/Log.h"

namespace engine {

namespace {

std::string lower(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Families the game names that exist on other systems; here they become the installed face that
// covers the same script.
const char* languageFor(const std::string& family) {
    static const std::pair<const char*, const char*> ALIASES[] = {
        {"heiti sc", "zh-cn"},    {"heiti sc medium", "zh-cn"}, {"heiti sc light", "zh-cn"},
        {"stheiti", "zh-cn"},     {"pingfang sc", "zh-cn"},     {"microsoft yahei", "zh-cn"},
        {"simhei", "zh-cn"},      {"heiti tc", "zh-tw"},        {"heiti tc medium", "zh-tw"},
        {"pingfang tc", "zh-tw"},
    };
    const std::string l = lower(family);
    for (const auto& [name, lang] : ALIASES)
        if (l == name) return lang;
    return nullptr;
}

struct Match {
    std::string path;
    int index = 0;
    std::string family;
    bool bold = false;
    bool exact = false;
};

Match match(const std::string& family, const char* lang, bool bold) {
    Match out;
    FcPattern* p = FcPatternCreate();
    FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>(lang ? "sans-serif" : family.c_str()));
    if (lang) FcPatternAddString(p, FC_LANG, reinterpret_cast<const FcChar8*>(lang));
    FcPatternAddInteger(p, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_MEDIUM);
    FcPatternAddBool(p, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, p, FcMatchPattern);
    FcDefaultSubstitute(p);
    FcResult result;
    FcPattern* m = FcFontMatch(nullptr, p, &result);
    FcPatternDestroy(p);
    if (!m) return out;
    FcChar8* file = nullptr;
    if (FcPatternGetString(m, FC_FILE, 0, &file) == FcResultMatch)
        out.path = reinterpret_cast<const char*>(file);
    FcPatternGetInteger(m, FC_INDEX, 0, &out.index);
    int weight = 0;
    if (FcPatternGetInteger(m, FC_WEIGHT, 0, &weight) == FcResultMatch)
        out.bold = weight >= FC_WEIGHT_DEMIBOLD;
    FcChar8* name = nullptr;
    for (int i = 0; FcPatternGetString(m, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
        if (i == 0) out.family = reinterpret_cast<const char*>(name);
        if (lower(reinterpret_cast<const char*>(name)) == lower(family)) out.exact = true;
    }
    FcPatternDestroy(m);
    return out;
}

std::mutex g_mutex;

}  // namespace

SystemFont::SystemFont(TTF_Font* font, std::string family, std::string path, bool syntheticBold)
    : _font(font), _family(std::move(family)), _path(std::move(path)) {
    TTF_SetFontStyle(_font, syntheticBold ? TTF_STYLE_BOLD : TTF_STYLE_NORMAL);
    TTF_SetFontKerning(_font, 1);
}

SystemFont::~SystemFont() {
    if (_font && TTF_WasInit()) TTF_CloseFont(_font);
}

std::shared_ptr<SystemFont> SystemFont::get(const std::string& family, bool bold) {
    std::lock_guard lock(g_mutex);
    static std::map<std::pair<std::string, bool>, std::shared_ptr<SystemFont>> cache;
    auto key = std::make_pair(lower(family), bold);
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    if (!TTF_WasInit() && TTF_Init() != 0) {
        Log::error(std::string("SystemFont: SDL_ttf cannot start: ") + TTF_GetError());
        return nullptr;
    }
    static bool fontconfig = [] {
        FcInit();
        std::atexit([] { FcFini(); });  // frees fontconfig's configuration and caches at exit
        return true;
    }();
    (void)fontconfig;
    Match m = match(family, nullptr, bold);
    if (!m.exact) {
        if (const char* lang = languageFor(family)) {
            Match alias = match(family, lang, bold);
            if (!alias.path.empty()) m = alias;
        }
        if (!m.path.empty())
            Log::info("SystemFont: \"" + family + "\" is not installed; using \"" + m.family + "\" (" +
                      m.path + ")");
    }
    if (m.path.empty()) {
        Log::error("SystemFont: no font found for \"" + family + "\"");
        cache[key] = nullptr;
        return nullptr;
    }
    TTF_Font* font = TTF_OpenFontIndex(m.path.c_str(), 32, m.index);
    if (!font) {
        Log::error("SystemFont: cannot open " + m.path + ": " + TTF_GetError());
        cache[key] = nullptr;
        return nullptr;
    }
    auto out = std::make_shared<SystemFont>(font, m.family, m.path, bold && !m.bold);
    cache[key] = out;
    return out;
}

void SystemFont::_size(int pixelSize) const {
    pixelSize = std::clamp(pixelSize, 1, 1000);
    if (pixelSize != _pixelSize) {
        TTF_SetFontSize(_font, pixelSize);
        _pixelSize = pixelSize;
    }
}

bool SystemFont::hasGlyph(char32_t codePoint) const {
    return TTF_GlyphIsProvided32(_font, codePoint) != 0;
}

float SystemFont::advance(char32_t codePoint, int pixelSize) const {
    _size(pixelSize);
    int minx, maxx, miny, maxy, adv = 0;
    if (TTF_GlyphMetrics32(_font, codePoint, &minx, &maxx, &miny, &maxy, &adv) != 0) return 0;
    return static_cast<float>(adv);
}

float SystemFont::kerning(char32_t first, char32_t second, int pixelSize) const {
    _size(pixelSize);
    return static_cast<float>(TTF_GetFontKerningSizeGlyphs32(_font, first, second));
}

float SystemFont::lineSkip(int pixelSize) const {
    _size(pixelSize);
    return static_cast<float>(TTF_FontLineSkip(_font));
}

SurfacePtr SystemFont::render(const std::string& utf8, int pixelSize) const {
    if (utf8.empty()) return nullptr;
    _size(pixelSize);
    SDL_Surface* s = TTF_RenderUTF8_Blended(_font, utf8.c_str(), SDL_Color{255, 255, 255, 255});
    if (!s) return nullptr;
    SurfacePtr out(s->format->format == SDL_PIXELFORMAT_RGBA32
                       ? s
                       : SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0));
    if (out.get() != s) SDL_FreeSurface(s);
    return out;
}

}  // namespace engine
