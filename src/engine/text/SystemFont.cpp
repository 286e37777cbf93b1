/*
 * Finds an installed font for a family name through fontconfig, opens it with SDL_ttf, and
 * measures and draws text with it. SystemFont::get first asks for the name itself; if the answer
 * has another family, a table of known names leads to a search by language and weight instead.
 * Results, including failures to find or open a font, are cached by lower-case family and
 * boldness, and one mutex guards that cache and the fontconfig configuration. Each SystemFont has
 * a single TTF_Font whose size changes on demand, so the methods that depend on size set it first.
 */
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
// covers the same script, at the weight the name gives (the UI faces without one are Medium).
struct Alias {
    const char* lang;
    int weight;
};

// Compares in lower case, so the table's names must be lower case too. The result points into a
// static table and stays valid.
const Alias* aliasFor(const std::string& family) {
    static const std::pair<const char*, Alias> ALIASES[] = {
        {"heiti sc", {"zh-cn", FC_WEIGHT_MEDIUM}},
        {"heiti sc medium", {"zh-cn", FC_WEIGHT_MEDIUM}},
        {"heiti sc light", {"zh-cn", FC_WEIGHT_LIGHT}},
        {"stheiti", {"zh-cn", FC_WEIGHT_MEDIUM}},
        {"pingfang sc", {"zh-cn", FC_WEIGHT_MEDIUM}},
        {"microsoft yahei", {"zh-cn", FC_WEIGHT_MEDIUM}},
        {"simhei", {"zh-cn", FC_WEIGHT_MEDIUM}},
        {"heiti tc", {"zh-tw", FC_WEIGHT_MEDIUM}},
        {"heiti tc medium", {"zh-tw", FC_WEIGHT_MEDIUM}},
        {"pingfang tc", {"zh-tw", FC_WEIGHT_MEDIUM}},
    };
    const std::string l = lower(family);
    for (const auto& [name, alias] : ALIASES)
        if (l == name) return &alias;
    return nullptr;
}

// An empty path means nothing was found. exact tells whether the face really carries the requested
// family name, as fontconfig otherwise answers with a near substitute.
struct Match {
    std::string path;
    int index = 0;
    std::string family;
    int weight = FC_WEIGHT_REGULAR;
    bool bold = false;
    bool exact = false;
};

// The fonts looked in: the system's (null), or only the files a test gave.
FcConfig* g_config = nullptr;

Match match(const std::string& family, const char* lang, int weight) {
    Match out;
    FcPattern* p = FcPatternCreate();
    // With a language the family name is dropped for the generic sans-serif, because get() has
    // already found that the name is not installed.
    FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>(lang ? "sans-serif" : family.c_str()));
    if (lang) FcPatternAddString(p, FC_LANG, reinterpret_cast<const FcChar8*>(lang));
    FcPatternAddInteger(p, FC_WEIGHT, weight);
    FcPatternAddBool(p, FC_SCALABLE, FcTrue);
    // Both substitutions must come before FcFontMatch, which expects a pattern completed by the
    // configuration's rules and the defaults.
    FcConfigSubstitute(g_config, p, FcMatchPattern);
    FcDefaultSubstitute(p);
    FcResult result;
    FcPattern* m = FcFontMatch(g_config, p, &result);
    FcPatternDestroy(p);
    if (!m) return out;
    FcChar8* file = nullptr;
    if (FcPatternGetString(m, FC_FILE, 0, &file) == FcResultMatch)
        out.path = reinterpret_cast<const char*>(file);
    FcPatternGetInteger(m, FC_INDEX, 0, &out.index);
    if (FcPatternGetInteger(m, FC_WEIGHT, 0, &out.weight) == FcResultMatch)
        out.bold = out.weight >= FC_WEIGHT_DEMIBOLD;
    FcChar8* name = nullptr;
    // A face can list several family names, often one per language; the first is reported, but any
    // of them counts as an exact match.
    for (int i = 0; FcPatternGetString(m, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
        if (i == 0) out.family = reinterpret_cast<const char*>(name);
        if (lower(reinterpret_cast<const char*>(name)) == lower(family)) out.exact = true;
    }
    FcPatternDestroy(m);
    return out;
}

// The installed face for a family of another system. A Medium family prefers the Medium face, then
// the Bold one (both read well beside the game's heavy Latin fonts); the Regular face, thin beside
// them, is the last resort and says so.
Match matchAlias(const std::string& family, const Alias& alias, bool bold) {
    if (bold || alias.weight != FC_WEIGHT_MEDIUM) return match(family, alias.lang, bold ? FC_WEIGHT_BOLD : alias.weight);
    Match medium = match(family, alias.lang, FC_WEIGHT_MEDIUM);
    // FC_WEIGHT_REGULAR is 80 and FC_WEIGHT_MEDIUM is 100: when the Medium search returns a face
    // of 80, the Bold search follows, and its result is used if it reaches 100.
    if (medium.path.empty() || medium.weight >= FC_WEIGHT_MEDIUM) return medium;
    Match heavier = match(family, alias.lang, FC_WEIGHT_BOLD);
    if (!heavier.path.empty() && heavier.weight >= FC_WEIGHT_MEDIUM) {
        Log::info("SystemFont: no Medium face for \"" + family + "\"; using the Bold one");
        return heavier;
    }
    Log::warning("SystemFont: no Medium or Bold face for \"" + family + "\"; using \"" + medium.family +
                 "\" Regular, which looks thin (Debian's fonts-noto-cjk-extra has the Medium face)");
    return medium;
}

std::mutex g_mutex;

std::map<std::pair<std::string, bool>, std::shared_ptr<SystemFont>>& fontCache() {
    static std::map<std::pair<std::string, bool>, std::shared_ptr<SystemFont>> cache;
    return cache;
}

}  // namespace

SystemFont::SystemFont(TTF_Font* font, std::string family, std::string path, bool syntheticBold)
    : _font(font), _family(std::move(family)), _path(std::move(path)) {
    TTF_SetFontStyle(_font, syntheticBold ? TTF_STYLE_BOLD : TTF_STYLE_NORMAL);
    TTF_SetFontKerning(_font, 1);
}

SystemFont::~SystemFont() {
    // After TTF_Quit the library's state is gone, so the font is then left alone.
    if (_font && TTF_WasInit()) TTF_CloseFont(_font);
}

std::shared_ptr<SystemFont> SystemFont::get(const std::string& family, bool bold) {
    std::lock_guard lock(g_mutex);
    auto& cache = fontCache();
    auto key = std::make_pair(lower(family), bold);
    // A cached nullptr is a hit as well: a family that failed is not searched again until
    // useFontFiles() clears the cache.
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    // This failure is not cached, so the next call tries to start SDL_ttf again.
    if (!TTF_WasInit() && TTF_Init() != 0) {
        Log::error(std::string("SystemFont: SDL_ttf cannot start: ") + TTF_GetError());
        return nullptr;
    }
    static bool fontconfig = [] {
        FcInit();
        // Frees fontconfig's configurations and caches at exit.
        std::atexit([] {
            if (g_config) FcConfigDestroy(g_config);
            g_config = nullptr;
            FcFini();
        });
        return true;
    }();
    (void)fontconfig;
    Match m = match(family, nullptr, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_MEDIUM);
    if (!m.exact) {
        if (const Alias* alias = aliasFor(family)) {
            // If no alias face is found, the substitute from the first search stays in m.
            Match installed = matchAlias(family, *alias, bold);
            if (!installed.path.empty()) m = installed;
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
    // 32 is only a starting size: _pixelSize begins at 0 and _size() never asks for less than 1,
    // so the first measurement sets the real one.
    TTF_Font* font = TTF_OpenFontIndex(m.path.c_str(), 32, m.index);
    if (!font) {
        Log::error("SystemFont: cannot open " + m.path + ": " + TTF_GetError());
        cache[key] = nullptr;
        return nullptr;
    }
    // Bold is drawn artificially only when it was asked for and the face is lighter than DemiBold.
    auto out = std::make_shared<SystemFont>(font, m.family, m.path, bold && !m.bold);
    cache[key] = out;
    return out;
}

void SystemFont::useFontFiles(const std::vector<std::string>& files) {
    std::lock_guard lock(g_mutex);
    // Fonts held elsewhere through shared_ptr stay alive; only new lookups see the change.
    fontCache().clear();
    if (g_config) FcConfigDestroy(g_config);
    g_config = nullptr;
    if (files.empty()) return;
    FcInit();
    g_config = FcConfigCreate();
    for (const std::string& f : files)
        FcConfigAppFontAddFile(g_config, reinterpret_cast<const FcChar8*>(f.c_str()));
}

void SystemFont::_size(int pixelSize) const {
    pixelSize = std::clamp(pixelSize, 1, 1000);
    // Setting a size discards SDL_ttf's cached glyphs, so an unchanged size is skipped.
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
    // When the conversion makes a new surface or fails, s is freed below; otherwise out owns s
    // itself, and freeing it there would release it twice.
    SurfacePtr out(s->format->format == SDL_PIXELFORMAT_RGBA32
                       ? s
                       : SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0));
    if (out.get() != s) SDL_FreeSurface(s);
    return out;
}

}  // namespace engine
