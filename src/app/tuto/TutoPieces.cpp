/*
 * Builds the finger image the tutorials point with.
 */
#include "app/tuto/TutoPieces.h"

#include "app/display/UiTexture.h"

#include "engine/display/Image.h"

namespace app {

std::shared_ptr<engine::Image> makeTutoFinger() {
    auto finger = std::make_shared<engine::Image>(uiTexture("tuto_finger"));
    finger->setName("tutoFinger");
    finger->setTouchable(false);
    // Setting y now places the image's bottom edge, where the tip is.
    finger->setPivotY(finger->height());
    return finger;
}

}  // namespace app
