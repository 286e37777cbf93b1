/*
 * Lays out text in a box and draws it with either a registered bitmap font or a system font.
 * Setters that affect the layout only mark it dirty; getters, bounds, hit tests and render() call
 * _layout(), which picks the font, breaks the text, shrinks it if asked and places the lines.
 * Bitmap text is then batched glyph by glyph, while system text is drawn into a texture that is
 * kept until the layout or the scale changes. Both are tinted through vertex colours. The content
 * scale is shared by all fields.
 */
#include "engine/text/TextField.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

#include "engine/core/Redraw.h"
#include "engine/core/Utf8.h"
#include "engine/display/RenderSupport.h"
#include "engine/display/Stage.h"
#include "engine/render/ConcreteTexture.h"
#include "engine/render/Texture.h"
#include "engine/text/BitmapFont.h"
#include "engine/text/SystemFont.h"

namespace engine {

namespace {

float g_contentScale = 1;
// Once set by hand, the scale also fixes the texture resolution, and render() no longer asks the
// stage.
bool g_contentScaleSet = false;
// System-font text is rendered at the stage's device scale in these steps, so zooms and tweens of
// the scale never make it rebuild its texture.
constexpr float RENDER_SCALE_STEP = 0.5f;
constexpr float MAX_RENDER_SCALE = 4;
// Auto-scaling never goes below this size.
constexpr float MIN_AUTO_SCALE_SIZE = 1;

// _layoutAt() allows a line break on either side of these characters, with no space needed.
bool isCjk(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x2FFFF);
}

bool isBlank(char32_t c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

}  // namespace

TextField::TextField(float width, float height, std::string text, TextFormat format)
    : _text(std::move(text)), _format(std::move(format)), _width(width), _height(height) {}

TextField::~TextField() = default;

void TextField::setText(std::string text) {
    if (text != _text) {
        _text = std::move(text);
        _invalidate();
    }
}
void TextField::setFormat(TextFormat format) {
    _format = std::move(format);
    _invalidate();
}
void TextField::setFontName(std::string font) {
    _format.font = std::move(font);
    _invalidate();
}
void TextField::setFontSize(float size) {
    _format.size = size;
    _invalidate();
}
void TextField::setColor(std::uint32_t color) {
    if (color == _format.color) return;
    _format.color = color;
    Redraw::request();
    // The colour is applied per vertex: only a cached filter picture holds the old one.
    _invalidateFilter();
}
void TextField::setBold(bool bold) {
    _format.bold = bold;
    _invalidate();
}
void TextField::setHAlign(HAlign a) {
    _format.hAlign = a;
    _invalidate();
}
void TextField::setVAlign(VAlign a) {
    _format.vAlign = a;
    _invalidate();
}
void TextField::setAutoSize(AutoSize a) {
    _autoSize = a;
    _invalidate();
}
void TextField::setAutoScale(bool on) {
    _autoScale = on;
    _invalidate();
}
// Work is put off until something reads the layout, so several setters in a row cost one layout.
void TextField::_invalidate() {
    _dirty = true;
    Redraw::request();
    _invalidateFilter();
}

void TextField::_invalidateFilter() {
    if (const auto& f = filter()) f->invalidate();
}

void TextField::setFieldSize(float width, float height) {
    _width = width;
    _height = height;
    _invalidate();
}

float TextField::fieldWidth() const {
    _layout();
    return _boxW;
}
float TextField::fieldHeight() const {
    _layout();
    return _boxH;
}
float TextField::effectiveFontSize() const {
    _layout();
    return _usedSize;
}
bool TextField::usesSystemFont() const {
    _layout();
    return _systemFont != nullptr;
}

// Lines keep the blank they were broken after, since only measuring and drawing ignore trailing
// blanks.
std::vector<std::string> TextField::lines() const {
    _layout();
    std::vector<std::string> out;
    for (const auto& l : _lines) out.push_back(utf8Encode(l.chars));
    return out;
}

Rectangle TextField::textBounds() const {
    _layout();
    Rectangle r;
    bool first = true;
    for (const auto& l : _lines) {
        Rectangle lr{l.x, l.y, l.width, _lineHeight};
        // The first line replaces the empty default, which could otherwise pull the origin into
        // the bounds of text that starts at, say, x 40.
        r = first ? lr : r.united(lr);
        first = false;
    }
    return r;
}

void TextField::setDropShadow(DropShadowOptions options) {
    auto shadow = std::make_shared<DropShadowFilter>(options);
    // Cached so that the filter's result is reused across frames; _invalidateFilter() makes it
    // redraw after a text or colour change.
    shadow->setCached(true);
    setFilter(std::move(shadow));
}

void TextField::setContentScale(float scale) {
    // Zero, negative and NaN scales become 1, as the layout divides by this value.
    g_contentScale = scale > 0 ? scale : 1;
    g_contentScaleSet = true;
    Redraw::request();
}
float TextField::contentScale() {
    return g_contentScale;
}

std::u32string TextField::missingGlyphs(const std::string& text, const std::string& fontName, bool bold) {
    // Chooses the font in the same order as _layout(). With no font at all, each non-blank
    // character is reported, once, in order of first appearance.
    auto bitmap = BitmapFont::registered(fontName);
    auto system = bitmap ? nullptr : SystemFont::get(fontName, bold);
    std::u32string missing;
    std::set<char32_t> seen;
    for (char32_t c : utf8Decode(text)) {
        if (isBlank(c) || seen.count(c)) continue;
        bool ok = bitmap ? bitmap->hasGlyph(c) : (system && system->hasGlyph(c));
        if (!ok) {
            missing.push_back(c);
            seen.insert(c);
        }
    }
    return missing;
}

// Breaks _text into out at one font size and returns whether the lines fit maxWidth; the height is
// left to the caller. With cutWords a word too long for a line is split; without it the word runs
// over and the result is false, which tells _layout() to try a smaller size.
bool TextField::_layoutAt(float size, float maxWidth, bool wrap, bool cutWords, std::vector<Line>& out,
                          float& lineHeight) const {
    out.clear();
    const float c = g_contentScale;
    // System fonts are measured at whole pixel sizes and divided back by c: size 18 at scale 1.5
    // is measured at 27 pixels, where an advance of 15 gives 10 units.
    const int px = std::max(1, static_cast<int>(std::lround(size * c)));
    // Size 24 of a font baked at 32 gives 0.75; render() must use the same factor or glyphs would
    // leave their measured places.
    const float bitmapScale = _bitmapFont && _bitmapFont->size() > 0 ? size / _bitmapFont->size() : 1;
    auto adv = [&](char32_t prev, char32_t cp) -> float {
        if (_bitmapFont) {
            const auto* g = _bitmapFont->glyph(cp);
            if (!g) return 0;
            return (g->xAdvance + (prev ? _bitmapFont->kerning(prev, cp) : 0)) * bitmapScale;
        }
        if (!_systemFont) return 0;
        return (_systemFont->advance(cp, px) + (prev ? _systemFont->kerning(prev, cp, px) : 0)) / c;
    };
    auto measure = [&](const std::u32string& s) {
        // Trailing blanks are left out so that they do not shift centred or right-aligned lines.
        size_t end = s.size();
        while (end > 0 && isBlank(s[end - 1])) --end;
        float w = 0;
        char32_t prev = 0;
        for (size_t i = 0; i < end; ++i) {
            w += adv(prev, s[i]);
            prev = s[i];
        }
        return w;
    };
    lineHeight = _bitmapFont   ? _bitmapFont->lineHeight() * bitmapScale
                 : _systemFont ? _systemFont->lineSkip(px) / c
                               : size;

    bool overflow = false;
    const std::u32string all = utf8Decode(_text);
    std::u32string paragraph;
    auto flushParagraph = [&] {
        Line cur;
        float w = 0;
        // Index of the last character that may end the line, or -1 when there is none.
        int lastBreak = -1;
        char32_t prev = 0;
        auto push = [&](Line&& l) {
            l.width = measure(l.chars);
            out.push_back(std::move(l));
        };
        for (char32_t cp : paragraph) {
            if (isCjk(cp) && !cur.chars.empty()) lastBreak = static_cast<int>(cur.chars.size()) - 1;
            float a = adv(prev, cp);
            // A blank never starts a wrap; it hangs over the edge, and measure() ignores it at the
            // end of a line. The 0.01 absorbs rounding errors.
            if (wrap && !cur.chars.empty() && !isBlank(cp) && w + a > maxWidth + 0.01f) {
                if (lastBreak >= 0) {
                    // Example with letters and spaces 10 wide and maxWidth 45: in "aa bb" the
                    // second b would reach 50, so "aa " is pushed with width 20 and "b" moves to
                    // the new line with w 10. The advance is computed again below, as its kerning
                    // partner may have changed.
                    std::u32string rest = cur.chars.substr(lastBreak + 1);
                    cur.chars.resize(lastBreak + 1);
                    push(std::move(cur));
                    cur = Line{};
                    cur.chars = rest;
                    w = measure(rest);
                    prev = rest.empty() ? 0 : rest.back();
                    lastBreak = -1;
                    a = adv(prev, cp);
                }
                // Reached with no break point, or when the moved rest is still too long together
                // with cp. The empty check lets a character wider than the box have a line to
                // itself.
                if (!cur.chars.empty() && w + a > maxWidth + 0.01f) {
                    if (cutWords) {
                        push(std::move(cur));
                        cur = Line{};
                        w = 0;
                        prev = 0;
                        a = adv(0, cp);
                    } else {
                        overflow = true;
                    }
                }
            }
            cur.chars.push_back(cp);
            w += a;
            prev = cp;
            if (cp == ' ' || cp == '\t' || isCjk(cp)) lastBreak = static_cast<int>(cur.chars.size()) - 1;
        }
        // Pushed even when empty: empty text still has one line, and a final newline adds another.
        push(std::move(cur));
        paragraph.clear();
    };
    for (char32_t cp : all) {
        if (cp == '\r') continue;
        if (cp == '\n')
            flushParagraph();
        else
            paragraph.push_back(cp);
    }
    flushParagraph();
    if (!wrap) return true;
    for (const auto& l : out)
        if (l.width > maxWidth + 0.01f) overflow = true;
    return !overflow;
}

void TextField::_layout() const {
    if (!_dirty) return;
    _dirty = false;
    _systemTexture.reset();
    // Fonts are looked up by name only here, so one registered later is noticed at the next
    // layout. A bitmap font hides a system font of the same name.
    _bitmapFont = BitmapFont::registered(_format.font);
    _systemFont = _bitmapFont ? nullptr : SystemFont::get(_format.font, _format.bold);

    const bool wrap = _autoSize == AutoSize::None || _autoSize == AutoSize::Vertical;
    const float maxWidth = wrap ? std::max(0.0f, _width) : std::numeric_limits<float>::infinity();
    float size = std::max(0.0f, _format.size);
    if (_autoScale && _autoSize == AutoSize::None) {
        // Shrinks in steps of 1, so 20.5 goes to 19.5 and on down to 1.5, then 1. Both width and
        // height must fit. At the smallest size words are cut and any remaining overflow is
        // accepted.
        for (;;) {
            bool fits = _layoutAt(size, maxWidth, wrap, false, _lines, _lineHeight);
            if (fits && _lines.size() * _lineHeight <= _height + 0.01f) break;
            if (size <= MIN_AUTO_SCALE_SIZE) {
                _layoutAt(size, maxWidth, wrap, true, _lines, _lineHeight);
                break;
            }
            size = std::max(MIN_AUTO_SCALE_SIZE, size - 1);
        }
    } else {
        _layoutAt(size, maxWidth, wrap, true, _lines, _lineHeight);
    }
    _usedSize = size;

    float textW = 0;
    for (const auto& l : _lines) textW = std::max(textW, l.width);
    const float textH = _lines.size() * _lineHeight;
    _boxW = (_autoSize == AutoSize::Horizontal || _autoSize == AutoSize::Both) ? textW : _width;
    _boxH = (_autoSize == AutoSize::Vertical || _autoSize == AutoSize::Both) ? textH : _height;
    // Text of height 40 in a box of 100 starts at 30 when centred and at 60 for the bottom; text
    // of height 120 starts at -10 when centred, running over evenly on both sides.
    float y = _format.vAlign == VAlign::Top      ? 0
              : _format.vAlign == VAlign::Bottom ? _boxH - textH
                                                 : (_boxH - textH) / 2;
    for (auto& l : _lines) {
        l.x = _format.hAlign == HAlign::Left    ? 0
              : _format.hAlign == HAlign::Right ? _boxW - l.width
                                                : (_boxW - l.width) / 2;
        l.y = y;
        y += _lineHeight;
    }
}

void TextField::_buildSystemTexture(float c) const {
    if (!_systemFont || (_systemTexture && _systemTextureScale == c)) return;
    _systemTexture.reset();
    _systemTextureScale = c;
    const int px = std::max(1, static_cast<int>(std::lround(_usedSize * c)));
    std::vector<std::pair<const Line*, SurfacePtr>> rendered;
    float left = std::numeric_limits<float>::max(), top = left, right = -left, bottom = -left;
    for (const auto& l : _lines) {
        std::u32string trimmed = l.chars;
        while (!trimmed.empty() && isBlank(trimmed.back())) trimmed.pop_back();
        auto s = _systemFont->render(utf8Encode(trimmed), px);
        if (!s) continue;
        left = std::min(left, l.x);
        top = std::min(top, l.y);
        right = std::max(right, l.x + s->w / c);
        bottom = std::max(bottom, l.y + s->h / c);
        rendered.emplace_back(&l, std::move(s));
    }
    if (rendered.empty()) return;
    // Rounded up to whole pixels, and the rectangle below is derived from w and h again, so texels
    // keep their size: 100.3 units at scale 2 need 201 pixels, drawn 100.5 units wide.
    const int w = std::max(1, static_cast<int>(std::ceil((right - left) * c)));
    const int h = std::max(1, static_cast<int>(std::ceil((bottom - top) * c)));
    SurfacePtr canvas(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32));
    if (!canvas) return;
    SDL_FillRect(canvas.get(), nullptr, 0);
    for (auto& [line, s] : rendered) {
        SDL_SetSurfaceBlendMode(s.get(), SDL_BLENDMODE_NONE);  // straight alpha, as rendered
        SDL_Rect dst{static_cast<int>(std::lround((line->x - left) * c)),
                     static_cast<int>(std::lround((line->y - top) * c)), s->w, s->h};
        SDL_BlitSurface(s.get(), nullptr, canvas.get(), &dst);
    }
    _systemTexture = std::make_shared<ConcreteTexture>(std::move(canvas), TextureOptions{.scale = c});
    _systemTextureRect = {left, top, w / c, h / c};
}

Rectangle TextField::getBounds(const DisplayObject* targetSpace) const {
    _layout();
    // The box counts, not the text, so lines that run over it are outside the bounds.
    Rectangle local{0, 0, _boxW, _boxH};
    if (targetSpace == this) return local;
    return getTransformationMatrix(targetSpace).transformRect(local);
}

DisplayObject* TextField::hitTest(Point localPoint) {
    if (!hitTestable()) return nullptr;
    _layout();
    return Rectangle{0, 0, _boxW, _boxH}.contains(localPoint) ? this : nullptr;
}

void TextField::render(RenderSupport& support) {
    _layout();
    const auto r = static_cast<std::uint8_t>((_format.color >> 16) & 0xff);
    const auto g = static_cast<std::uint8_t>((_format.color >> 8) & 0xff);
    const auto b = static_cast<std::uint8_t>(_format.color & 0xff);
    auto quad = [&](float x, float y, float w, float h, const Texture* texture) {
        Vertex v[4];
        // Corners go top left, top right, bottom left, bottom right, in positions and texture
        // coordinates alike.
        const float xs[4] = {x, x + w, x, x + w}, ys[4] = {y, y, y + h, y + h};
        const float us[4] = {0, 1, 0, 1}, vs[4] = {0, 0, 1, 1};
        for (int i = 0; i < 4; ++i) {
            v[i].x = xs[i];
            v[i].y = ys[i];
            v[i].r = r;
            v[i].g = g;
            v[i].b = b;
            v[i].u = us[i];
            v[i].v = vs[i];
        }
        support.batchQuad(v, texture);
    };
    if (_bitmapFont) {
        const float scale = _bitmapFont->size() > 0 ? _usedSize / _bitmapFont->size() : 1;
        for (const auto& l : _lines) {
            float x = l.x;
            char32_t prev = 0;
            for (char32_t cp : l.chars) {
                const auto* glyph = _bitmapFont->glyph(cp);
                if (!glyph) continue;
                const float kern = prev ? _bitmapFont->kerning(prev, cp) * scale : 0;
                if (glyph->texture)
                    quad(x + kern + glyph->xOffset * scale, l.y + glyph->yOffset * scale,
                         glyph->texture->width() * scale, glyph->texture->height() * scale,
                         glyph->texture.get());
                x += kern + glyph->xAdvance * scale;
                prev = cp;
            }
        }
        return;
    }
    float c = g_contentScale;
    if (!g_contentScaleSet) {
        if (Stage* s = stage()) {
            // Rounded to the nearest half and kept from 1 to 4: a factor of 1.3 becomes 1.5, and
            // 1.2 becomes 1. Line positions stay as _layout() set them at g_contentScale, so only
            // the texture is rebuilt.
            c = std::round(s->contentScaleFactor() / RENDER_SCALE_STEP) * RENDER_SCALE_STEP;
            c = std::clamp(c, 1.0f, MAX_RENDER_SCALE);
        }
    }
    _buildSystemTexture(c);
    if (_systemTexture)
        quad(_systemTextureRect.x, _systemTextureRect.y, _systemTextureRect.width, _systemTextureRect.height,
             _systemTexture.get());
}

void TextField::dispose() {
    // Gives up this field's shares only; the font registry and cache hold their own.
    _systemTexture.reset();
    _bitmapFont.reset();
    _systemFont.reset();
    DisplayObject::dispose();
}

}  // namespace engine
