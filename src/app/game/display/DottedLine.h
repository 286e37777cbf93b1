#pragma once

#include "engine/core/Point.h"
#include "engine/display/Sprite.h"

namespace app {

/// The dotted line of the precision level from the guess pin to the right place, made of the dots of
/// "ingame_pin_line" laid end to end. It lays itself out each time it is put on the stage (and appears
/// after APPEAR_DELAY), and empties itself when it leaves. Named "dottedLine".
class DottedLine : public engine::Sprite {
public:
    static constexpr const char* TEXTURE = "ingame_pin_line";
    static constexpr const char* NAME = "dottedLine";
    static constexpr double APPEAR_DELAY = 0.4;
    static constexpr double APPEAR_DURATION = 0.1;
    /// No line is longer than this many dots, whatever its ends.
    static constexpr int MAX_SEGMENTS = 4096;

    DottedLine();
    ~DottedLine() override;

    /// From `aBegin` to `aEnd`, in its parent's units; takes effect the next time it reaches the stage.
    void place(engine::Point aBegin, engine::Point aEnd);
    engine::Point begin() const { return _begin; }
    engine::Point end() const { return _end; }
    /// The dots laid now.
    int segments() const { return numChildren(); }
    /// How many dots a line of `length` takes with dots `segmentWidth` wide: whole dots, one more for
    /// a remainder.
    static int segmentsFor(float length, float segmentWidth);

private:
    void _draw();
    void _clear();

    engine::Point _begin;
    engine::Point _end;
};

}  // namespace app
