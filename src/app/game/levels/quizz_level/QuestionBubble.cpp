/*
 * Shows one question at a time over a background and a text field that stay in place between
 * questions. setQuestion clears the former question, adds a speaker button, then either writes the
 * country's name or has layoutSum place the clues and signs in a fresh row. clear undoes this and
 * is also what dispose runs first, so clue pictures are given back on either path.
 */
#include "app/game/levels/quizz_level/QuestionBubble.h"

#include "app/display/UiTexture.h"
#include "app/game/Question.h"
#include "app/game/display/Hint.h"
#include "app/game/geography/GeographyElement.h"
#include "app/speech/SpeakButton.h"
#include "app/utils/Fonts.h"
#include "app/utils/TextFields.h"

#include "framework/display/Half.h"
#include "framework/utils/T.h"

#include "engine/display/Image.h"
#include "engine/render/Texture.h"
#include "engine/text/TextField.h"

#include <algorithm>

namespace app {

namespace {

std::shared_ptr<engine::TextField> textField(float width, float height, const std::string& text, float size,
                                             const std::string& name) {
    return std::static_pointer_cast<engine::TextField>(
        makeText(width, height, text, Fonts::simplyfont_title, size, QuestionBubble::TEXT_COLOR, name));
}

}  // namespace

QuestionBubble::QuestionBubble() {
    setName("questionBubble");
    _bg = std::make_shared<engine::Image>(uiTexture(TEXTURE));
    _bg->setName("questionBubbleBg");
    _bg->setAlpha(BACKGROUND_ALPHA);
    _bg->setPivotX(static_cast<float>(framework::half(_bg->width())));
    addChild(_bg);

    _text = textField(_bg->width() - 2 * TEXT_SIDE_PADDING, TEXT_BOX_HEIGHT, "", TEXT_SIZE, "questionText");
    _text->setAutoScale(true);
    _text->setPivotX(static_cast<float>(framework::half(_text->width())));
    _text->setPivotY(static_cast<float>(framework::half(TEXT_BOX_HEIGHT)));
    _text->setPosition(0, bandMiddle());
    addChild(_text);
}

QuestionBubble::~QuestionBubble() = default;

float QuestionBubble::rowLine() const {
    // The shift works on whole units: a height of 200 gives 200 - 50 = 150, and 203 gives 203 - 50
    // = 153.
    const int h = static_cast<int>(_bg->height());
    return static_cast<float>(h - (h >> 2));
}

void QuestionBubble::setQuestion(std::shared_ptr<Question> question) {
    // Destroys the clues of the former question, so handing in the question already shown would
    // destroy the very clues about to be laid out.
    clear();
    _question = std::move(question);
    // A null question leaves the bubble bare, as clear does.
    if (!_question) return;
    // On the bubble's top right corner, clear of the clues' row and of the text.
    _speak = std::make_shared<SpeakButton>(speechKeys(*_question));
    _speak->setPosition(static_cast<float>(framework::half(_bg->width())) - SpeakButton::SIZE / 2 - 6,
                        SpeakButton::SIZE / 2 - 10);
    addChild(_speak);
    if (_question->type() == Question::TYPE_PLACE_COUNTRY) {
        const std::string name = _question->answer() ? _question->answer()->name : std::string();
        showText(framework::T::instance().trans(name) + " ?");
        return;
    }
    showText("");
    layoutSum();
}

std::vector<std::string> QuestionBubble::speechKeys(const Question& question) {
    if (question.type() == Question::TYPE_PLACE_COUNTRY)
        return {"SPEAK_PRECISION_QUESTION", question.answer() ? question.answer()->name : std::string()};
    std::vector<std::string> keys{"SPEAK_QUIZZ_QUESTION"};
    // Stops at the first capital clue, so one name is spoken even if the question held two.
    for (const auto& hint : question.hints())
        if (hint->type() == "CITY") {
            keys.push_back("SPEAK_QUIZZ_CAPITAL");
            keys.push_back(hint->elementName());
            break;
        }
    return keys;
}

void QuestionBubble::showText(const std::string& text) {
    _text->setText(text);
}

void QuestionBubble::layoutSum() {
    _row = std::make_shared<engine::Sprite>();
    _row->setName("clueRow");
    _row->setTouchable(false);
    const float middle = -CLUE_BAND / 2;
    float cursor = ROW_START;
    const auto& hints = _question->hints();
    for (std::size_t i = 0; i < hints.size(); ++i) {
        const auto& clue = hints[i];
        // Shown without the touch zone the drag tray needs: its bounds are its picture's.
        clue->removeBackground();
        if (clue->showsText()) {
            // A name reads as large as the question's text; drawn afresh, not from its small cache.
            clue->unflatten();
            clue->setScale(TEXT_SIZE / Hint::CITY_TEXT_SIZE);
        }
        _row->addChild(clue);
        clue->setPosition(0, 0);
        // Measured at position 0, so b also holds how far the picture lies from the clue's own
        // origin; subtracting b.x and the middle of b puts the picture, not the origin, on the
        // cursor and the line.
        const engine::Rectangle b = clue->getBounds(_row.get());
        // Side by side from the cursor, each centred on the band's middle line.
        clue->setPosition(cursor - b.x, middle - (b.y + b.height / 2));
        clue->setTouchable(true);
        _clues.push_back(clue);

        auto sign = textField(SIGN_SIZE, SIGN_SIZE, i + 1 < hints.size() ? "+" : "=", SIGN_TEXT_SIZE,
                              i + 1 < hints.size() ? "cluePlus" : "clueEquals");
        sign->setAutoSize(engine::AutoSize::Vertical);
        sign->setPivotY(sign->height() / 2);
        sign->setPosition(cursor + b.width + HINTS_MARGIN, middle);
        _row->addChild(sign);
        // With the cursor at 30 and a clue 100 wide, the sign goes to 150 and, being 50 wide,
        // moves the cursor to 220.
        cursor = sign->x() + sign->width() + HINTS_MARGIN;
    }
    // Centred on the bubble, on the band's middle; a row wider than the bubble shrinks to fit it.
    const engine::Rectangle content = _row->getBounds(_row.get());
    _row->setPivotX(content.x + content.width / 2);
    _row->setPivotY(middle);
    const float room = _bg->width() - 2 * ROW_SIDE_PADDING;
    // Scaling about the pivot keeps the row centred: a room of 600 and a row of 800 give 0.75.
    if (content.width > room) _row->setScale(room / content.width);
    _row->setPosition(0, bandMiddle());
    addChild(_row);
    // Has to follow addChild(_row), since the comparison measures the clues in the bubble's space,
    // through the row.
    std::stable_sort(_clues.begin(), _clues.end(),
                     [this](const std::shared_ptr<Hint>& a, const std::shared_ptr<Hint>& b) {
                         return a->getBounds(this).x < b->getBounds(this).x;
                     });
}

void QuestionBubble::hideHints() {
    for (const auto& clue : _clues) clue->setAlpha(0);
}

void QuestionBubble::clear() {
    // The level flattens the bubble before the answers come up; while it is drawn from that
    // picture, the changes below would not show.
    unflatten();
    _text->setText("");
    for (const auto& clue : _clues) {
        clue->destroy(true);
        clue->removeFromParent(true);
    }
    _clues.clear();
    if (_question)
        for (const auto& hint : _question->hints())
            if (!hint->isDisposed()) {
                // A clue never laid out (the question was dropped before it showed) goes the same way.
                hint->destroy(true);
                hint->removeFromParent(true);
                hint->dispose();
            }
    if (_row) {
        removeChild(_row.get(), true);
        _row.reset();
    }
    // Whatever else was added over the bubble goes too; the background and the text stay.
    for (int i = numChildren() - 1; i >= 0; --i) {
        // Walked from the last child down, so a removal does not shift the children still to be
        // visited.
        auto* child = getChildAt(i);
        if (child != _bg.get() && child != _text.get()) removeChildAt(i, true);
    }
    // Forgotten only now, as the loop further up walks the question's hints.
    _question.reset();
    _speak.reset();
}

void QuestionBubble::dispose() {
    if (isDisposed()) return;
    // Runs before the base class disposes the children, since clear writes to the text and walks
    // the child list.
    clear();
    engine::Sprite::dispose();
}

}  // namespace app
