/*
 * Turns a level's answers into the end popup's columns and announces when they have all appeared.
 * The constructor takes the figures from the level once, so the columns don't follow later changes
 * to it. fadeIn then builds a header and a score line per column and starts their staggered fades
 * on the game clock. The end of the last fade dispatches the panel's end. The stamp depends on the
 * same figures through perfect(), but runs on its own and doesn't delay that dispatch.
 */
#include "app/game/levels/drag_level/DragLevelEndPanelTop.h"

#include "app/display/UiTexture.h"
#include "app/game/levels/drag_level/DragLevel.h"
#include "app/game/levels/drag_level/DragPerfectStamp.h"
#include "app/utils/Fonts.h"
#include "app/utils/TextFields.h"

#include "framework/display/GameClock.h"
#include "framework/display/Half.h"
#include "framework/utils/T.h"

#include "engine/animation/AnimationClock.h"
#include "engine/animation/Transitions.h"
#include "engine/display/Image.h"
#include "engine/display/Quad.h"
#include "engine/render/Texture.h"
#include "engine/text/TextField.h"

#include <nlohmann/json.hpp>

namespace app {

namespace {

// The number of names of the first element list of region `index` of a level record.
int elementsOf(const nlohmann::json& record, int index) {
    // Any gap in the record gives 0 instead of an exception, and a column whose total is 0 never
    // counts as perfect.
    if (!record.is_object()) return 0;
    const auto regions = record.find("regions");
    if (regions == record.end() || !regions->is_array() || index >= static_cast<int>(regions->size()))
        return 0;
    const auto& region = (*regions)[static_cast<std::size_t>(index)];
    if (!region.is_object()) return 0;
    const auto lists = region.find("elements");
    if (lists == region.end() || !lists->is_array() || lists->empty() || !lists->front().is_array()) return 0;
    return static_cast<int>(lists->front().size());
}

std::shared_ptr<engine::TextField> autoSizedText(const std::string& content, const char* font, float size,
                                                 const std::string& name) {
    auto field =
        std::dynamic_pointer_cast<engine::TextField>(makeText(1, 1, content, font, size, 0xFFFFFF, name));
    // The field starts as a 1 by 1 box and takes its size from the text, which fadeIn relies on
    // when it reads width() and height().
    field->setAutoSize(engine::AutoSize::Both);
    return field;
}

}  // namespace

DragLevelEndPanelTop::DragLevelEndPanelTop(Level& level) {
    setName("dragLevelEndPanelTop");
    const nlohmann::json& record = level.configuration();
    const int regions = record.is_object() ? record.value("nbRegions", record.value("nbQuestions", 0)) : 0;
    // Another kind of level gives null here, and its columns keep 0 right answers. A region the
    // player never started has no answers record either, so it shows as "0 / 6" and rules out the
    // stamp.
    const auto* drag = dynamic_cast<const DragLevel*>(&level);
    for (int r = 0; r < regions; ++r) {
        Column column;
        column.total = elementsOf(record, r);
        if (drag && r < static_cast<int>(drag->regionsAnswers().size()))
            column.right = drag->regionsAnswers()[static_cast<std::size_t>(r)].rightCount();
        _columns.push_back(column);
    }
}

DragLevelEndPanelTop::~DragLevelEndPanelTop() = default;

bool DragLevelEndPanelTop::perfect() const {
    // Without this test the loop would find nothing wrong in an empty list and report a perfect
    // level.
    if (_columns.empty()) return false;
    for (const auto& column : _columns)
        if (!column.perfect()) return false;
    return true;
}

void DragLevelEndPanelTop::fadeIn() {
    // A second call would add every column again and dispatch the end twice.
    if (_built) return;
    _built = true;
    auto& clock = framework::GameClock::get();

    // 1. The panel's size.
    auto size = std::make_shared<engine::Quad>(WIDTH, HEIGHT, SIZE_COLOR);
    size->setName("panelSize");
    size->setAlpha(0);
    addChild(size);

    // 2. One column per region.
    auto& t = framework::T::instance();
    const float lineY = static_cast<float>(framework::half(HEIGHT) - LINE_ABOVE_MIDDLE);
    for (std::size_t r = 0; r < _columns.size(); ++r) {
        // With three columns the fades start at 0, 0.5 and 1 s, at x 0, 200 and 400.
        const double delay = DELAY_BETWEEN_ELEMENTS * static_cast<double>(r);
        const float x = SPACE_COLUMN * static_cast<float>(r);

        auto header = autoSizedText(t.trans(ROUND_KEY) + " " + std::to_string(r + 1), Fonts::simplyfont_title,
                                    HEADER_SIZE, "round" + std::to_string(r));
        // A long word for "Round" never runs into the next column.
        if (header->width() > HEADER_MAX_WIDTH) header->setScale(HEADER_MAX_WIDTH / header->width());
        header->setPosition(x, HEADER_Y);
        header->setAlpha(0);
        addChild(header);
        clock.tween(*header, FADE_DURATION, {.delay = delay, .alpha = 1.0f});

        auto line = std::make_shared<engine::Sprite>();
        line->setName("score" + std::to_string(r));
        auto mark = std::make_shared<engine::Image>(uiTexture(MARK_TEXTURE));
        mark->setScale(MARK_SCALE);
        // The pivot is in unscaled units, so it comes from the texture's height and not from the
        // scaled mark's.
        mark->setPivotY(static_cast<float>(framework::half(mark->texture() ? mark->texture()->height() : 0)));
        mark->setY(MARK_Y);
        line->addChild(mark);
        const Column& column = _columns[r];
        auto score = autoSizedText(std::to_string(column.right) + " / " + std::to_string(column.total),
                                   Fonts::simply_font, SCORE_SIZE, "value");
        score->setHAlign(engine::HAlign::Right);
        // Scores of different lengths end at the same x, 90 right of the mark, and share the
        // mark's middle line.
        score->setPosition(mark->width() + SCORE_RIGHT - score->width(),
                           MARK_Y - static_cast<float>(framework::half(score->height())));
        line->addChild(score);
        line->setPosition(x + LINE_X, lineY);
        line->flatten();
        line->setAlpha(0);
        addChild(line);
        // The last column has the longest delay, so its completion means the others are done: 1.5
        // s after the start for three columns.
        const bool last = r + 1 == _columns.size();
        clock.tween(*line, FADE_DURATION, {.delay = delay, .alpha = 1.0f, .onComplete = [this, last] {
                                               if (last) _dispatchEnd();
                                           }});
    }
    // No tween will ever complete here, so the end is dispatched before fadeIn returns; listeners
    // must already be in place.
    if (_columns.empty()) _dispatchEnd();

    // 3. Every region all right.
    if (perfect()) {
        // Added last, the stamp lies over the columns. It starts at once, so with three columns it
        // has landed before the third begins to show.
        _stamp = std::make_shared<DragPerfectStamp>();
        _stamp->setPosition(STAMP_X, STAMP_Y);
        addChild(_stamp);
        _stamp->comeIn(engine::Transitions::EASE_IN_OUT_BACK);
    }
}

}  // namespace app
