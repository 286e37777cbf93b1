#pragma once

#include <string>
#include <vector>

namespace app {

/// The one voice of the game: a row of recordings played one after the other through the sound
/// engine. A new row stops the one before, so two speaker buttons never talk at once. The row moves
/// on when step() sees its sound ended (the speaker buttons call it every frame).
class SpeechPlayback {
public:
    SpeechPlayback() = delete;

    /// Stops what speaks and starts the row's first tag (each must be registered).
    static void play(const std::vector<std::string>& tags, const void* owner);
    /// Plays the next tag once the current one has ended.
    static void step();
    /// Stops the row (all of it, or only when `owner` started it).
    static void stop(const void* owner = nullptr);
    /// The tag playing now, "" when none.
    static std::string currentTag();
};

}  // namespace app
