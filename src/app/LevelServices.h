#pragma once

namespace app {

/// Plugs the level framework into a new run: a fresh ScoreManager, the flow's score reset, the
/// "no tutorial" manager until tutorials exist, and the `level` and `score` parts of `dump state`.
/// Call after StateParts has the run's host (installWidgetServices).
void installLevelServices();

}  // namespace app
