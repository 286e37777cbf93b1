#pragma once

#include "framework/display/KelvoButton.h"

#include <string>

namespace engine {
class TextField;
}

namespace app {

/// One of the quiz's three answer buttons: the "ingame_quizz_question" pill with a country's name in
/// the title font (35, white, shrunk to fit the pill), its pivot at the middle of its top edge. Built
/// once per level and given a new country for each question.
class AnswerOption : public framework::KelvoButton {
public:
    static constexpr const char* TEXTURE = "ingame_quizz_question";
    static constexpr float TEXT_SIZE = 35;
    static constexpr std::uint32_t TEXT_COLOR = 0xFFFFFF;
    /// The label's box keeps clear of the pill's round ends and of the shadow under it.
    static constexpr float LABEL_SIDE_MARGIN = 50;
    static constexpr float LABEL_TOP_MARGIN = 5;
    static constexpr float LABEL_BOTTOM_MARGIN = 14;
    static constexpr const char* NAME_PREFIX = "answer";

    /// Named "answer" + index ("answer0" is the top one).
    explicit AnswerOption(int index);
    ~AnswerOption() override;

    int index() const { return _index; }
    /// The country name shown (a record name; the label shows its translation).
    const std::string& answer() const { return _answer; }
    void setAnswer(const std::string& countryName);

    engine::TextField& labelField() const { return *_labelField; }

private:
    int _index;
    std::string _answer;
    engine::TextField* _labelField = nullptr;
};

}  // namespace app
