/*
 * Builds a banner from a background, two texts and an optional picture, and passes it through a
 * static queue that shares ownership of the banners in it. fadeIn queues a banner and, if it is
 * first, _show puts it on the stage. The end of the fade-in starts a timer, which like a touch
 * leads to _hide, and the end of the fade-out to _onHidden, which shows the next one. The stage
 * must be set before fadeIn, or the banner stays queued unshown. dispose also takes a banner out
 * of the queue.
 */
#include "app/game/achievements/Notification.h"

#include "app/game/GameContext.h"
#include "app/game/IGameAssets.h"
#include "app/utils/Fonts.h"
#include "app/utils/TextFields.h"

#include "framework/display/Half.h"
#include "framework/sound/SoundEngine.h"

#include "engine/animation/AnimationClock.h"
#include "engine/core/Utf8.h"
#include "engine/display/Image.h"
#include "engine/display/Stage.h"
#include "engine/input/TouchEvent.h"
#include "engine/render/Texture.h"
#include "engine/runtime/Timer.h"
#include "engine/text/TextField.h"

#include <algorithm>

namespace app {

namespace {

std::vector<std::shared_ptr<Notification>>& stack() {
    static std::vector<std::shared_ptr<Notification>> s;
    return s;
}

std::weak_ptr<engine::Stage>& stageRef() {
    static std::weak_ptr<engine::Stage> s;
    return s;
}

// Latin letters with their accents (the five languages' titles); other scripts have no case here.
std::string upper(const std::string& text) {
    // Works on code points, as accented letters take several bytes in UTF-8. Capitals lie 0x20
    // below their small letters in both ranges, so é (0xE9) becomes É (0xC9). 0xF7 is the division
    // sign, and ß (0xDF) and ÿ (0xFF) lie outside the ranges and stay unchanged.
    std::u32string chars = engine::utf8Decode(text);
    for (char32_t& c : chars) {
        if (c >= U'a' && c <= U'z')
            c -= 0x20;
        else if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
            c -= 0x20;
        else if (c == 0x153)  // oe ligature
            c = 0x152;
    }
    return engine::utf8Encode(chars);
}

std::shared_ptr<engine::TextField> field(float w, float h, const std::string& text, const char* font,
                                         float size) {
    auto f = std::dynamic_pointer_cast<engine::TextField>(makeText(w, h, text, font, size, 0xFFFFFF, ""));
    f->setAutoScale(true);
    return f;
}

}  // namespace

Notification::Notification(const std::string& title, const std::string& description,
                           const std::string& imagePath) {
    setName("notification");
    _content = std::make_shared<engine::Sprite>();
    addChild(_content);

    std::shared_ptr<engine::Texture> background;
    if (GameContext::assets()) background = GameContext::assets()->getTexture(TEXTURE);
    // The size used when there is no asset store or no background texture, so layout and hit
    // testing still work.
    float w = 512, h = 128;
    if (background) {
        _content->addChild(std::make_shared<engine::Image>(background));
        w = background->width();
        h = background->height();
    }
    _width = w;
    _height = h;
    _title = field(w, h / 2, upper(title), Fonts::simplyfont_title, 30);
    _title->setVAlign(engine::VAlign::Bottom);
    _title->setY(5);
    _content->addChild(_title);
    // With h = 128 the title box spans y 5 to 69 and this one 55 to 104; the title sits at the
    // bottom of its box.
    _description = field(w, h / 2 - 15, description, Fonts::simply_font, 20);
    _description->setY(55);
    _content->addChild(_description);
    if (!imagePath.empty() && GameContext::assets())
        if (auto picture = GameContext::assets()->getTexture(imagePath)) {
            auto image = std::make_shared<engine::Image>(picture);
            image->setPosition(static_cast<float>(framework::half(w - image->width())),
                               static_cast<float>(framework::half(h - image->height())));
            _content->addChild(image);
        }
    // The content turns about its centre; the banner's own origin stays top-left.
    _content->setPivotX(static_cast<float>(framework::half(w)));
    _content->setPivotY(static_cast<float>(framework::half(h)));
    // Placing the pivot at its own coordinates, (256, 64) for a 512 x 128 banner, keeps the
    // content's top-left corner at the banner's origin.
    _content->setPosition(_content->pivotX(), _content->pivotY());

    addEventListener(
        engine::TouchEvent::TOUCH,
        [this](engine::Event& e) {
            auto& touch = static_cast<engine::TouchEvent&>(e);
            if (_showing && touch.getTouch(this, engine::TouchPhase::Began)) _hide();
        },
        lifetime());
}

Notification::~Notification() = default;

// Gives the capitals made by upper(), not the text that was passed in.
const std::string& Notification::title() const {
    return _title->text();
}
void Notification::setTitle(const std::string& title) {
    _title->setText(upper(title));
}
const std::string& Notification::description() const {
    return _description->text();
}
void Notification::setDescription(const std::string& description) {
    _description->setText(description);
}

void Notification::setStage(const std::shared_ptr<engine::Stage>& stage) {
    stageRef() = stage;
}
const std::vector<std::shared_ptr<Notification>>& Notification::queue() {
    return stack();
}
void Notification::clearQueue() {
    // The queue is emptied before any banner is removed, so a dispose() that follows finds no
    // successor to show.
    auto old = std::move(stack());
    stack().clear();
    for (auto& n : old) n->removeFromParent(true);
}

engine::DisplayObject* Notification::hitTest(engine::Point localPoint) {
    if (!hitTestable()) return nullptr;
    // Right and bottom edges are outside: at a width of 512, x = 511.9 hits and x = 512 does not.
    return localPoint.x >= 0 && localPoint.y >= 0 && localPoint.x < _width && localPoint.y < _height
               ? this
               : nullptr;
}

void Notification::dispose() {
    if (isDisposed()) return;
    if (_timer) _timer->stop();  // a pending one-shot timer holds itself until it fires
    _timer.reset();
    // A banner still in the queue must leave it, or the queue keeps it (and stalls behind it).
    auto& s = stack();
    auto self = sharedAs<Notification>();
    const bool wasShowing = !s.empty() && s.front() == self;
    // False when _onHidden or clearQueue has already taken the banner out; the queue is then left
    // alone.
    if (std::find(s.begin(), s.end(), self) != s.end()) {
        std::erase(s, self);
        if (parent()) {
            // Disposed while still on its parent: the tree it shows on is going, and the banners
            // waiting behind it with it.
            auto waiting = std::move(s);
            s.clear();
            for (auto& n : waiting) n->dispose();
        } else if (wasShowing && !s.empty()) {
            s.front()->_show();
        }
    }
    engine::Sprite::dispose();
}

void Notification::fadeIn() {
    auto& s = stack();
    auto self = sharedAs<Notification>();
    if (std::find(s.begin(), s.end(), self) == s.end()) s.push_back(self);
    // If an earlier call found no stage, _showing is still false, so calling fadeIn again on the
    // first banner retries.
    if (s.front() == self && !_showing) _show();
}

void Notification::_show() {
    // The stage is held weakly, so this is null once it is gone as well as when none was set.
    auto stage = stageRef().lock();
    if (!stage) return;
    _showing = true;
    setAlpha(0);
    setX(static_cast<float>(framework::half(stage->stageWidth() - width())));
    setY(0.8f * stage->stageHeight());
    stage->addChild(sharedAs<Notification>());
    if (framework::SoundEngine::instance().hasSoundRegistered(SOUND))
        framework::SoundEngine::instance().playSound(SOUND);
    engine::TweenOptions options;
    options.alpha = 1.0f;
    // DISPLAY_TIME counts from the end of the fade-in, not from its start.
    options.onComplete = [this] {
        _timer = engine::Timer::once(
            DISPLAY_TIME, [this] { _hide(); }, lifetime());
    };
    GameContext::gameClock().tween(*this, FADE_DURATION, options);
}

void Notification::_hide() {
    // A touch and the timer can both ask for this; only the first request starts the fade-out.
    if (_hiding) return;
    _hiding = true;
    if (_timer) _timer->stop();
    _timer.reset();
    // A touch may come during the fade-in, whose tween would work against the fade-out and then
    // start a new timer on completion.
    GameContext::gameClock().removeTweens(this);
    engine::TweenOptions options;
    options.alpha = 0.0f;
    options.onComplete = [this] { _onHidden(); };
    GameContext::gameClock().tween(*this, FADE_DURATION, options);
}

void Notification::_onHidden() {
    auto self = sharedAs<Notification>();  // keeps this alive to the end of the call
    auto& s = stack();
    // Leaving the queue before the removal keeps dispose() from showing the next banner, which is
    // done once, below.
    std::erase(s, self);
    removeFromParent(true);
    if (!s.empty()) s.front()->_show();
}

}  // namespace app
