/*
 * Lays out the banner and its parts from the banner's size, then runs the panel as two event
 * chains. `fadeIn` starts the list and waits for its completion event, whose verdict decides
 * whether the stamp, built in the constructor but left off the display tree, is added. The next
 * button works independently of that chain: its click raises the panel's event and then silences
 * the list.
 */
#include "app/game/levels/drag_level/EndRegionPanel.h"

#include "app/display/ButtonNext.h"
#include "app/display/UiTexture.h"
#include "app/game/GameContext.h"
#include "app/game/levels/drag_level/DragPerfectStamp.h"
#include "app/game/levels/drag_level/RegionAnswerList.h"

#include "framework/display/Half.h"
#include "framework/sound/SoundEngine.h"

#include "engine/animation/Transitions.h"
#include "engine/core/Event.h"
#include "engine/display/Image.h"
#include "engine/text/TextField.h"

namespace app {

EndRegionPanel::EndRegionPanel(const std::string& regionName, const RegionAnswers& answers) {
    setName(NAME);
    _banner = std::make_shared<engine::Image>(uiTexture(BANNER_TEXTURE));
    _banner->setName("banner");
    _banner->setScale(BANNER_SCALE);
    _banner->setTouchable(false);
    addChild(_banner);
    // Taken once the scale is set; the list, the button, the stamp and the pivot are all placed
    // from these sizes.
    _width = _banner->width();
    _height = _banner->height();

    _list = std::make_shared<RegionAnswerList>(regionName, answers, _width - 2 * PADDING_LEFT);
    // Centred on its lines; the title then moves left of them.
    const engine::Rectangle lines = _list->getBounds(_list.get());
    _list->setPivotX(static_cast<float>(framework::half(lines.x + lines.right())));
    _list->setPosition(static_cast<float>(framework::half(_width)) + LIST_OFFSET_X, PADDING_TOP);
    // Shifted after the bounds were taken, so these 25 units do not change the list's centring.
    _list->title()->setX(_list->title()->x() - TITLE_SHIFT_X);
    addChild(_list);

    _next = std::make_shared<ButtonNext>();
    _next->setName(NEXT_BUTTON_NAME);
    _next->centerPivot();
    _next->setPosition(_width - NEXT_BUTTON_INSET, _height - NEXT_BUTTON_INSET);
    addChild(_next);
    _next->addEventListener(
        engine::Event::TRIGGERED, [this](engine::Event&) { _onNext(); }, _nextListening.token());

    // Made now, added only when every element was right.
    _stamp = std::make_shared<DragPerfectStamp>();
    _stamp->setPosition(_width - STAMP_RIGHT, STAMP_Y);

    setPivotX(static_cast<float>(framework::half(_width)));
    setPivotY(static_cast<float>(framework::half(_height)));
}

EndRegionPanel::~EndRegionPanel() = default;

void EndRegionPanel::fadeIn() {
    // A repeated `fadeIn` must not leave two listeners on the list.
    _listListening.end();
    _list->addEventListener(
        RegionAnswerList::FADE_IN_COMPLETE,
        [this](engine::Event& e) {
            // A missing payload counts as not perfect.
            const auto* result = e.dataAs<RegionAnswerList::FadeInResult>();
            _onListShown(result && result->perfect);
        },
        _listListening.token());
    _list->fadeIn();
}

void EndRegionPanel::_onListShown(bool perfect) {
    _listListening.end();
    // `fadeIn` may run again, but the stamp comes in once.
    if (!perfect || _stampShown) return;
    _stampShown = true;
    addChild(_stamp);
    _stamp->comeIn(engine::Transitions::EASE_IN);
    auto& sound = GameContext::sound();
    if (sound.hasSoundRegistered(STAMP_SOUND)) sound.playSound(STAMP_SOUND);
}

void EndRegionPanel::_onNext() {
    // Ended before the event goes out, so a second click raises nothing.
    _nextListening.end();
    // The listener may dispose the panel.
    const auto self = sharedAs<EndRegionPanel>();
    dispatchEventWith(PANEL_BUTTON_NEXT_TOUCHED);
    // Lines still due stay hidden and the completion event is not raised, so no stamp follows the
    // click.
    _list->setNextClicked(true);
}

}  // namespace app
