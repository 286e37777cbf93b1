/*
 * Makes tutorials untouchable and announces their end by a bubbling event.
 */
#include "app/tuto/Tuto.h"

namespace app {

Tuto::Tuto() {
    setTouchable(false);
}

Tuto::~Tuto() = default;

void Tuto::finishTuto() {
    dispatchEventWith(TUTO_FINISHED, true);
}

}  // namespace app
