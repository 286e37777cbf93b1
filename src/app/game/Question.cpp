/*
 * Builds a question by turning the clue records, in the order given, into shared hint pieces
 * during construction.
 */
#include "app/game/Question.h"

#include "app/game/display/Hint.h"

namespace app {

Question::Question(std::string type, const GeographyElement* answer, const std::vector<HintRecord>& hints)
    : _type(std::move(type)), _answer(answer) {
    _hints.reserve(hints.size());
    for (const HintRecord& record : hints) _hints.push_back(std::make_shared<Hint>(record.name, record.type));
}

Question::~Question() = default;

}  // namespace app
