#pragma once

namespace engine {
class Host;
}

namespace app {

/// Plugs the widgets, the progress store and the achievements into a new run:
/// the widgets' game clock, the stage of the flash, of the notifications and of
/// the ticks and crosses, the flow's level catalogue and achievement hooks, and
/// the `progress`, `finishedLevel`, `popup` and `achievements` parts of
/// `dump state`. Forgets the services of a previous run.
void installWidgetServices(engine::Host& host);

}  // namespace app
