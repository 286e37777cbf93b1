/*
 * Builds a panel with a centred title and a body text below it, sized from the current stage. The
 * layout is worked out once, in the constructor, so a later change of stage size does not move it.
 * The panel announces when it is shown and removed, and it answers hit tests for the whole stage
 * rather than just its texts.
 */
#include "app/screens/pause/Credits.h"

#include "app/game/GlobalContent.h"
#include "app/utils/Fonts.h"
#include "app/utils/TextFields.h"

#include "framework/display/Half.h"
#include "framework/utils/T.h"

#include "engine/core/Event.h"
#include "engine/text/TextField.h"

#include <algorithm>
#include "framework/utils/StageDescription.h"

namespace app {

namespace {

std::shared_ptr<engine::TextField> textField(float width, float height, const std::string& text,
                                             const std::string& font, float size, const std::string& name) {
    // Cast to the concrete text type, because the body needs setVAlign and setAutoScale.
    return std::dynamic_pointer_cast<engine::TextField>(
        makeText(width, height, text, font, size, 0xFFFFFF, name));
}

}  // namespace

Credits::Credits() {
    setName("creditsPanel");
    const auto W = static_cast<float>(framework::StageDescription::current().width);
    const auto H = static_cast<float>(framework::StageDescription::current().height);
    const auto centre = static_cast<float>(framework::half(W));

    _title = textField(TITLE_WIDTH, TITLE_HEIGHT, TITLE, Fonts::simplyfont_title, TITLE_SIZE, "creditsTitle");
    // The pivot is at half the width, so placing the field at the stage's middle centres it; the
    // body does the same.
    _title->setPivotX(static_cast<float>(framework::half(TITLE_WIDTH)));
    _title->setPosition(centre, 0);
    addChild(_title);

    // The body stops short of the stage's bottom edge; a text too long for it is drawn smaller.
    const float bodyWidth = BODY_WIDTH_RATIO * W;
    const float bodyHeight = std::min(BODY_MAX_HEIGHT, H - BODY_Y - BODY_BOTTOM_MARGIN);
    // The company part is put in front as it is; only the rest is translated.
    const std::string text = std::string(COMPANY) + framework::T::instance().trans(TEXT_KEY);
    _body = textField(bodyWidth, bodyHeight, text, BODY_FONT, BODY_SIZE, "creditsBody");
    _body->setVAlign(engine::VAlign::Top);
    _body->setAutoScale(true);
    _body->setPivotX(static_cast<float>(framework::half(bodyWidth)));
    _body->setPosition(centre, BODY_Y);
    addChild(_body);

    addEventListener(engine::Event::ADDED_TO_STAGE, [this](engine::Event& e) {
        // Only the panel's own arrival counts, not an event whose target is a child.
        if (e.target() == this) dispatchEventWith(CREDITS_DISPLAYED, true);
    }, lifetime());
    addEventListener(engine::Event::REMOVED_FROM_STAGE, [this](engine::Event& e) {
        if (e.target() == this) dispatchEventWith(CREDITS_REMOVED, true);
    }, lifetime());
}

Credits::~Credits() = default;

// Returns the panel itself, never a child, for a point within the stage, edges included. Touches
// beside the texts therefore land on the panel too. The point is converted to stage coordinates
// because the panel's own origin may lie elsewhere.
engine::DisplayObject* Credits::hitTest(engine::Point localPoint) {
    if (!hitTestable()) return nullptr;
    const auto W = static_cast<float>(framework::StageDescription::current().width);
    const auto H = static_cast<float>(framework::StageDescription::current().height);
    const engine::Point p = localToGlobal(localPoint);
    return p.x >= 0 && p.y >= 0 && p.x <= W && p.y <= H ? this : nullptr;
}

}  // namespace app
