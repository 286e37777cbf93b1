#pragma once

namespace engine {
class Host;
}

namespace app {

/// Start-up: plugs the widgets, the progress store and the achievements into a
/// new run: the stage of the flash, of the notifications and of the ticks and
/// crosses, the context's level catalogue (the progress store), the flow's
/// achievement hooks, and the `progress`, `finishedLevel`, `popup` and
/// `achievements` parts of `dump state`. Forgets the services of a previous run.
void installWidgetServices(engine::Host& host);

}  // namespace app
