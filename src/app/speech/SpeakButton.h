#pragma once

#include "framework/display/KelvoButton.h"

#include <memory>
#include <string>
#include <vector>

namespace app {

class SpeechSet;

/// A small round speaker button that says names aloud in the player's language: a touch plays the
/// recordings of its keys one after the other through the sound engine. Keys are translation keys
/// or geography names in any case ("france", "FRANCE", "SPEAK_QUIZZ_QUESTION"). Its pivot is its
/// centre. It loads its recordings when given its keys and releases them when it goes; it stays
/// hidden until they are in, and whenever a key has no recording or speaking is turned off.
///
///     auto speak = std::make_shared<SpeakButton>(country.name);   // the atlas card
///     speak->setPosition(x, y);
///     card->addChild(speak);
class SpeakButton : public framework::KelvoButton {
public:
    static constexpr const char* TEXTURE = "speak_button";
    static constexpr const char* NAME = "speakButton";
    /// Its logical size (a circle of this diameter, with its flat shadow below).
    static constexpr float SIZE = 64;

    /// Says nothing until setKeys.
    SpeakButton();
    explicit SpeakButton(const std::string& key);
    explicit SpeakButton(std::vector<std::string> keys);
    ~SpeakButton() override;

    /// What it says from now on; the former recordings are released.
    void setKeys(std::vector<std::string> keys);
    const std::vector<std::string>& keys() const { return _keys; }
    /// Its recordings are loaded and speaking is on: it shows and takes touches.
    bool ready() const;
    /// Plays the keys' recordings (what the touch does); nothing when not ready.
    void speak();

    void dispose() override;

private:
    std::vector<std::string> _keys;
    std::unique_ptr<SpeechSet> _set;
    bool _shown = true;

    void _refresh();
};

}  // namespace app
