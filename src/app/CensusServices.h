#pragma once

namespace engine {
class Host;
}

namespace app {

/// Start-up: adds the `census` part of `dump state`, what the running game holds that could outlive a
/// screen (live display objects, clock entries, listeners on the stage and the runtime, frame tasks,
/// timers, the asset store's content, texture and sound bytes), so a script or a bot can compare it
/// between two visits of the same screen.
void installCensusState(engine::Host& host);

}  // namespace app
