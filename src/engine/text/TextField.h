#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/display/DisplayObject.h"
#include "engine/display/DropShadowFilter.h"

namespace engine {

class BitmapFont;
class ConcreteTexture;
class SystemFont;
class Texture;

enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Center, Bottom };
/// Which sides of the field follow the text: none (fixed box), width (one line per paragraph),
/// height (wrapped at the width), or both.
enum class AutoSize { None, Horizontal, Vertical, Both };

/// How a text field's text looks.
struct TextFormat {
    std::string font = "Verdana";  ///< a registered bitmap font's name, else a system font family
    float size = 12;               ///< stage units
    std::uint32_t color = 0x000000;
    bool bold = false;  ///< system fonts only
    HAlign hAlign = HAlign::Center;
    VAlign vAlign = VAlign::Center;
};

/// A box of text: a bitmap font (registered by the asset store under its face name) or a system
/// font. Lines break at "\n" and wrap at spaces (and between Chinese characters); a word longer than
/// the box is cut, unless auto-scaling, which shrinks the size until the whole text fits.
/// The box is (0, 0) .. (fieldWidth, fieldHeight); the text is aligned in it.
class TextField : public DisplayObject {
public:
    TextField(float width, float height, std::string text = "", TextFormat format = {});
    ~TextField() override;

    const std::string& text() const { return _text; }
    void setText(std::string text);
    const TextFormat& format() const { return _format; }
    void setFormat(TextFormat format);
    const std::string& fontName() const { return _format.font; }
    void setFontName(std::string font);
    float fontSize() const { return _format.size; }
    void setFontSize(float size);
    std::uint32_t color() const { return _format.color; }
    void setColor(std::uint32_t color);
    bool bold() const { return _format.bold; }
    void setBold(bool bold);
    HAlign hAlign() const { return _format.hAlign; }
    void setHAlign(HAlign a);
    VAlign vAlign() const { return _format.vAlign; }
    void setVAlign(VAlign a);
    AutoSize autoSize() const { return _autoSize; }
    void setAutoSize(AutoSize a);
    bool autoScale() const { return _autoScale; }
    /// Shrinks the font size until the text fits the box without cutting a word.
    void setAutoScale(bool on);

    /// The box (changed by auto-size).
    float fieldWidth() const;
    float fieldHeight() const;
    void setFieldSize(float width, float height);
    /// Where the text is drawn in the box, local units.
    Rectangle textBounds() const;
    /// The size in use after auto-scaling.
    float effectiveFontSize() const;
    /// The laid-out lines, as drawn.
    std::vector<std::string> lines() const;
    /// True when the field draws with a system font.
    bool usesSystemFont() const;

    /// The system-font text shadow (black, opacity 1, distance 0, strength 1.5, blur 6 x 6 by
    /// default), replacing an earlier filter. The shadowed picture is cached: blurring it again every
    /// frame would cost far more than the text itself. Any change of text, size, colour, font or
    /// layout redraws it.
    void setDropShadow(DropShadowOptions options = {});

    /// Code points of `text` that the named font cannot draw (spaces and line breaks aside), each once,
    /// in order of appearance. The font is resolved like a field's: bitmap font first, else system.
    static std::u32string missingGlyphs(const std::string& text, const std::string& fontName,
                                        bool bold = false);
    /// Device pixels per stage unit used to lay out and render system-font text. Unset, text is laid
    /// out at 1 and rendered at its stage's device scale (in steps of 0.5, at most 4).
    static void setContentScale(float scale);
    static float contentScale();

    Rectangle getBounds(const DisplayObject* targetSpace) const override;
    DisplayObject* hitTest(Point localPoint) override;
    void render(RenderSupport& support) override;
    void dispose() override;

private:
    struct Line {
        std::u32string chars;
        float x = 0, y = 0, width = 0;
    };
    /// Lays the text out again and redraws the cached filter picture.
    void _invalidate();
    /// Only the filter picture is stale (the layout still holds, e.g. a new colour).
    void _invalidateFilter();
    void _layout() const;
    bool _layoutAt(float size, float maxWidth, bool wrap, bool cutWords, std::vector<Line>& out,
                   float& lineHeight) const;
    void _buildSystemTexture(float renderScale) const;

    std::string _text;
    TextFormat _format;
    float _width, _height;
    AutoSize _autoSize = AutoSize::None;
    bool _autoScale = false;

    mutable bool _dirty = true;
    mutable std::vector<Line> _lines;
    mutable float _usedSize = 0;
    mutable float _lineHeight = 0;
    mutable float _boxW = 0, _boxH = 0;
    mutable std::shared_ptr<BitmapFont> _bitmapFont;
    mutable std::shared_ptr<SystemFont> _systemFont;
    mutable std::shared_ptr<ConcreteTexture> _systemTexture;
    mutable Rectangle _systemTextureRect;
    mutable float _systemTextureScale = 0;
};

}  // namespace engine
