#pragma once

#include <memory>
#include <string>
#include <vector>

namespace app {

class Hint;
struct GeographyElement;

/// One clue's element: its name and its geography type code ("FL" and "CO" name the country itself).
struct HintRecord {
    std::string name;
    std::string type;

    bool operator==(const HintRecord&) const = default;
};

/// One question of the quiz or the precision level: the country asked and, for the quiz, its clues as
/// hint pieces (built at construction, so their pictures must be loaded by then).
class Question {
public:
    /// The quiz: guess the country from its clues.
    static constexpr const char* TYPE_GUESS_COUNTRY = "TYPE_GUESS_COUNTRY";
    /// The precision level: place the country named.
    static constexpr const char* TYPE_PLACE_COUNTRY = "TYPE_PLACE_COUNTRY";

    /// `answer` is a record of the geography service (it outlives the question).
    Question(std::string type, const GeographyElement* answer, const std::vector<HintRecord>& hints = {});
    ~Question();

    const std::string& type() const { return _type; }
    const GeographyElement* answer() const { return _answer; }
    const std::vector<std::shared_ptr<Hint>>& hints() const { return _hints; }
    std::vector<std::shared_ptr<Hint>>& hints() { return _hints; }

private:
    std::string _type;
    const GeographyElement* _answer;
    std::vector<std::shared_ptr<Hint>> _hints;
};

}  // namespace app
