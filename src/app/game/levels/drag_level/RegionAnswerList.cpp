/*
 * Builds one hidden-or-shown sprite per judged element and plays them in on the game clock.
 * `fadeIn` resets the counters and schedules one call of `_showLine` per line; the call for the
 * last index also reports whether all lines were right. `setNextClicked` cancels nothing: the
 * pending calls still come, find the flag and return, and `fadeIn` does not clear that flag.
 */
#include "app/game/levels/drag_level/RegionAnswerList.h"

#include "app/display/UiTexture.h"
#include "app/game/GameContext.h"
#include "app/utils/Fonts.h"
#include "app/utils/TextFields.h"

#include "framework/display/GameClock.h"
#include "framework/sound/SoundEngine.h"
#include "framework/utils/T.h"

#include "engine/animation/AnimationClock.h"
#include "engine/display/Image.h"
#include "engine/text/TextField.h"

#include <algorithm>

namespace app {

namespace {

std::shared_ptr<engine::TextField> text(float width, float height, const std::string& content,
                                        const char* font, float size, const std::string& name) {
    return std::dynamic_pointer_cast<engine::TextField>(
        makeText(width, height, content, font, size, 0xFFFFFF, name));
}

// A sound that is not registered is skipped.
void chime() {
    auto& sound = GameContext::sound();
    if (sound.hasSoundRegistered(RegionAnswerList::CHIME)) sound.playSound(RegionAnswerList::CHIME);
}

}  // namespace

RegionAnswerList::RegionAnswerList(const std::string& regionName, const RegionAnswers& answers, float width) {
    setName("regionAnswerList");
    setTouchable(false);
    auto& t = framework::T::instance();
    // Made at the full width first; it is resized and added once the lines can be measured.
    _title =
        text(width, TITLE_HEIGHT, t.trans(regionName), Fonts::simplyfont_title, TITLE_SIZE, "regionTitle");

    float y = FIRST_LINE_Y;
    for (const auto& [element, right] : answers.entries()) {
        auto line = std::make_shared<engine::Sprite>();
        line->setName(element);
        auto mark = std::make_shared<engine::Image>(uiTexture(right ? RIGHT_TEXTURE : WRONG_TEXTURE));
        mark->setName("mark");
        mark->setScale(MARK_SCALE);
        line->addChild(mark);
        const float markWidth = mark->width();
        // The name gets what the mark and the margin leave, and at least 1: a width of 400 with a
        // mark of 30 gives 360.
        auto name = text(std::max(1.0f, width - markWidth - NAME_MARGIN), NAME_HEIGHT, t.trans(element),
                         Fonts::simply_font, NAME_SIZE, "name");
        name->setHAlign(engine::HAlign::Left);
        name->setAutoScale(true);
        name->setPosition(markWidth + NAME_GAP, NAME_Y);
        line->addChild(name);
        line->setY(y);
        addChild(line);
        _lines.push_back({line, right});
        // The lines' tops are at 40, 89, 138 and so on.
        y += LINE_SPACING;
    }

    // The title spans the lines and a little more, centred over them, on top.
    float linesWidth = 0;
    for (const auto& line : _lines) linesWidth = std::max(linesWidth, line.sprite->getBounds(this).right());
    // Without lines there is nothing to measure, so the given width stands in.
    if (_lines.empty()) linesWidth = width;
    _title->setFieldSize(linesWidth + TITLE_EXTRA_WIDTH, TITLE_HEIGHT);
    _title->setPosition(-TITLE_EXTRA_WIDTH / 2, TITLE_Y);
    addChild(_title);
}

RegionAnswerList::~RegionAnswerList() = default;

engine::Sprite* RegionAnswerList::line(int index) const {
    if (index < 0 || index >= lineCount()) return nullptr;
    return _lines[static_cast<std::size_t>(index)].sprite.get();
}

void RegionAnswerList::setNextClicked(bool clicked) {
    _nextClicked = clicked;
}

void RegionAnswerList::fadeIn() {
    for (auto& line : _lines) line.sprite->setVisible(false);
    _shown = 0;
    _rightShown = 0;
    _complete = false;
    auto& clock = framework::GameClock::get();
    // Calls left from an earlier `fadeIn` would show lines too early and count them twice.
    clock.removeDelayedCalls(lifetime());
    // The first after half the delay, the others one delay apart.
    for (std::size_t i = 0; i < _lines.size(); ++i)
        clock.delayCall([this, i] { _showLine(i); },
                        FADE_IN_LINE_APPEAR_DELAY / 2 + FADE_IN_LINE_APPEAR_DELAY * static_cast<double>(i),
                        lifetime());
    // Index 0 is past the end of an empty list: nothing is shown, yet completion is still
    // reported.
    if (_lines.empty()) clock.delayCall([this] { _showLine(0); }, FADE_IN_LINE_APPEAR_DELAY / 2, lifetime());
}

void RegionAnswerList::_showLine(std::size_t index) {
    if (_nextClicked || _complete) return;
    if (index < _lines.size()) {
        Line& line = _lines[index];
        line.sprite->setVisible(true);
        ++_shown;
        if (line.right) {
            ++_rightShown;
            chime();
        }
    }
    if (index + 1 < _lines.size()) return;
    // Set before the event, so a listener already reads `complete()` as true.
    _complete = true;
    // A region with nothing judged is not perfect.
    dispatchEventWith(
        FADE_IN_COMPLETE, false,
        FadeInResult{.perfect = !_lines.empty() && _rightShown == static_cast<int>(_lines.size())});
}

}  // namespace app
