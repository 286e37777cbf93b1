#pragma once

namespace framework {

/// Something the pause menu freezes: its own animation and input.
class IPausableElement {
public:
    virtual ~IPausableElement() = default;
    virtual void pause() = 0;
    virtual void resume() = 0;
};

}  // namespace framework
