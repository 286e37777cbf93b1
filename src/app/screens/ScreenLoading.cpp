/*
 * Builds the loading screen and shows progress by uncovering a lit picture laid exactly over an
 * unlit one. `initialize()` stacks background, texts, pictures and a black cover that fades out;
 * `update()` then sets the uncovered share from the load's ratio. Pictures that the assets lack
 * are left out, and the texts still appear.
 */
#include "app/screens/ScreenLoading.h"

#include "app/game/GameContext.h"
#include "app/game/IGameAssets.h"
#include "app/game/ILevelCatalogue.h"
#include "app/utils/Fonts.h"
#include "app/utils/TextFields.h"

#include "framework/display/BackgroundImage.h"
#include "framework/utils/T.h"

#include "engine/animation/AnimationClock.h"
#include "engine/core/Rng.h"
#include "engine/display/Image.h"
#include "engine/display/Quad.h"
#include "engine/display/Stage.h"
#include "engine/render/Texture.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace app {

namespace {

// A level counts as timed when its data has a "duration" that is not null, so even 0 counts.
// Without assets the catalogue is not asked.
bool currentLevelTimed() {
    if (!GameContext::assets()) return false;
    auto data = GameContext::levels().getLevelData(GameContext::levels().currentLevel());
    return data && data->is_object() && data->contains("duration") && !(*data)["duration"].is_null();
}

// Null without assets or without the texture, so callers test the result.
std::shared_ptr<engine::Image> imageOf(const std::string& name) {
    auto texture = GameContext::assets() ? GameContext::assets()->getTexture(name) : nullptr;
    if (!texture) return nullptr;
    auto image = std::make_shared<engine::Image>(texture);
    image->setName(name);
    return image;
}

}  // namespace

int ScreenLoading::chooseTip(bool timed) {
    // With two tips the product runs from 0 to 1: 0.3 rounds to tip 0, 0.7 to tip 1. An untimed
    // level draws again until it gets 0.
    int index = static_cast<int>(std::lround(engine::Rng::random() * (NUM_TIPS - 1)));
    while (index == 1 && !timed)
        index = static_cast<int>(std::lround(engine::Rng::random() * (NUM_TIPS - 1)));
    return index;
}

void ScreenLoading::initialize() {
    swallowBackKey();
    const auto W = static_cast<float>(GameContext::stage().width);
    const auto H = static_cast<float>(GameContext::stage().height);

    if (auto texture = GameContext::assets() ? GameContext::assets()->getTexture(BACKGROUND) : nullptr) {
        auto background = std::make_shared<framework::BackgroundImage>(texture, W, H);
        background->setName(BACKGROUND);
        addChild(background);
    }

    const auto& t = framework::T::instance();
    addChild(makeText(W, 300, t.trans("LOADING"), Fonts::simplyfont_title, 80, 0xFFFFFF, "loadingText"));

    _off = imageOf(OFF);
    _on = imageOf(ON);
    // The bar needs both pictures, since the lit one takes its place from the unlit one.
    if (_off && _on) {
        // 65% of the free height lies above the picture: a height of 200 on a stage of 1000 gives
        // y 520.
        const float y = 0.65f * (H - _off->height());
        _off->setPosition(std::floor((W - _off->width()) / 2), y);
        _on->setPosition(_off->x(), y);
        _onWidth = _on->width();
        addChild(_off);
        addChild(_on);
        update(0);
    }

    const int tip = chooseTip(currentLevelTimed());
    _tipKey = "TIPS_" + std::to_string(tip);
    auto tipText = makeText(W, H / 5, t.trans(_tipKey), Fonts::simplyfont_title, 40, 0xFFFFFF, "tipText");
    tipText->setY(H - H / 5 - 10);
    addChild(tipText);

    // Added last to cover everything else, and not touchable so that it takes no touches while it
    // fades.
    _fade = std::make_shared<engine::Quad>(W, H, 0x000000);
    _fade->setName("loadingFade");
    _fade->setTouchable(false);
    addChild(_fade);
    if (engine::Stage* s = stage()) {
        engine::TweenOptions fadeIn;
        fadeIn.alpha = 0.0f;
        s->clock().tween(*_fade, FADE_SECONDS, fadeIn);
    }
}

void ScreenLoading::update(double ratio) {
    if (!_on) return;
    const float r = static_cast<float>(std::clamp(ratio, 0.0, 1.0));
    // Vertices 1 and 3 are the right-hand corners. Cutting the texture and the width by the same
    // ratio uncovers the picture without squeezing it: at 0.25 the left quarter is drawn a quarter
    // as wide.
    _on->setTexCoords(1, r, 0);
    _on->setTexCoords(3, r, 1);
    _on->setScaleX(r);
}

}  // namespace app
