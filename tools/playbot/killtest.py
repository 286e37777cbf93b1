#!/usr/bin/env python3
"""Kills the game with SIGKILL while the bot plays, restarts it on the same data directory, and checks
that no progress was lost or damaged.

Each run starts the game on the data directory the previous run was killed on (a fresh one at the
start and once a campaign is won), lets the bot play (playbot.py), and kills the game:
  - "save": inside a save, the moment a record's temporary file shows in the data directory;
  - "flushed": right after a save, when the game logs that the record reached the disk;
  - "random": at a random moment of play.
Before the next run starts the record on disk must be whole JSON and be the last record the bot saw
on disk or a later one of the same campaign (nothing won taken back); no file may have been set
aside as damaged. The restarted game must start, report the record on disk as its progress, and
never need its damaged-record handling (no recovery log line).

Exit status 0 when every run recovered; 1 otherwise. Standard library only.
"""

import argparse
import json
import os
import random
import shutil
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import playbot  # noqa: E402

KINDS = ("save", "flushed", "random")


class Killer(threading.Thread):
    """Watches the data directory or the game's log from the moment it is armed, and kills."""

    def __init__(self, game, data_dir, kind, rng):
        super().__init__(daemon=True)
        self.g, self.data_dir, self.kind, self.rng = game, data_dir, kind, rng
        self.armed = threading.Event()
        self.done = threading.Event()
        self.killed = False
        self.inside_save = False
        self.stop = False

    def _flushes(self):
        return len(self.g.errors(FLUSHED))

    def run(self):
        self.armed.wait()
        if self.stop:
            return
        flushes = self._flushes()
        deadline = time.monotonic() + 20
        while not self.stop and time.monotonic() < deadline and self.g.proc.poll() is None:
            if self.kind == "save":
                if any(n.endswith(".tmp") for n in os.listdir(self.data_dir)):
                    # A few microseconds more, so the kill lands at any point of the write.
                    t = time.perf_counter() + self.rng.uniform(0, 0.0005)
                    while time.perf_counter() < t:
                        pass
                    break
            elif self.kind == "flushed":
                if self._flushes() > flushes:
                    time.sleep(self.rng.uniform(0, 0.002))
                    break
                time.sleep(0.0002)
            else:
                time.sleep(self.rng.uniform(0, 0.05))
                break
        if not self.stop and self.g.proc.poll() is None:
            self.g.proc.kill()
            self.killed = True
        self.done.set()


FLUSHED = __import__("re").compile(r"Value flushed to disk")


def tmp_files(data_dir):
    out = {}
    for n in os.listdir(data_dir):
        if n.endswith(".tmp"):
            try:
                out[n] = os.stat(os.path.join(data_dir, n)).st_mtime_ns
            except FileNotFoundError:
                pass
    return out


def check_after_kill(data_dir, history, achievements_seen):
    """The records on disk after a kill: whole, and nothing taken back. Returns "same" or "newer"."""
    aside = [n for n in os.listdir(data_dir) if ".corrupt" in n]
    if aside:
        raise playbot.BotError("damaged: files set aside %s" % aside)
    disk = playbot.read_json_file(os.path.join(data_dir, playbot.PROGRESS_FILE))
    ach = playbot.read_json_file(os.path.join(data_dir, playbot.ACHIEVEMENTS_FILE))
    if ach is not None:
        names = ach.get("unlockedAchievements", [])
        if names[:len(achievements_seen)] != achievements_seen:
            raise playbot.BotError("lost: achievements %s, had %s" % (names, achievements_seen))
    if not history:
        return "same"
    if disk is None:
        raise playbot.BotError("lost: no progress record, the last one seen was %s" % history[-1])
    c = playbot.canonical(disk)
    if c == history[-1]:
        return "same"
    playbot.check_successor(json.loads(history[-1]), disk)
    return "newer"


def one_run(binary, data_dir, history, achievements, rng, seed, mode, timeout, log, arm_max):
    kind = rng.choice(KINDS)
    before = tmp_files(data_dir)
    arm_after = rng.randint(1, arm_max)  # polls of 0.1 s of game time
    g = playbot.Game(binary, data_dir, seed, timeout=timeout)
    bot = playbot.Bot(g, data_dir, mode, seed, census=False)
    bot.history = history
    bot.achievements_seen = achievements
    killer = Killer(g, data_dir, kind, rng)
    killer.start()
    polls = [0]

    def until(b):
        polls[0] += 1
        if polls[0] == 1:
            # The game started on the directory: its progress is the record on disk, untouched.
            recov = g.errors(playbot.RECOVERY)
            if recov:
                raise playbot.BotError("the restart needed its damaged-record handling: %s" % recov[:2])
        if polls[0] == arm_after:
            killer.armed.set()
        return killer.done.is_set()

    outcome = None
    try:
        bot.run(until=until)
        outcome = "won" if bot.finished else "stopped"
    except playbot.GameGone:
        if not killer.killed:
            killer.stop = True
            killer.armed.set()
            raise playbot.BotError("crash: the game ended by itself (exit %s):\n%s" %
                                   (g.proc.poll(), "\n".join(g.stderr_lines[-30:])))
        outcome = "killed"
    except playbot.BotError:
        killer.stop = True
        killer.armed.set()
        g.kill()
        raise
    killer.done.wait(30)
    killer.stop = True
    killer.armed.set()
    g.kill()
    # A temporary file this run wrote and did not rename: the kill came inside a save.
    left_tmp = sorted(set(tmp_files(data_dir).items()) - set(before.items()))
    left_tmp = [n for n, _ in left_tmp]
    recov = g.errors(playbot.RECOVERY)
    if recov:
        raise playbot.BotError("a record needed repair during the run: %s" % recov[:2])
    bad = g.errors(playbot.SANITIZER)
    if bad:
        raise playbot.BotError("sanitizer report:\n" + "\n".join(g.stderr_lines[-60:]))
    log("run: %s kill after %d polls (%s), level %s%s" %
        (kind, polls[0], outcome, playbot.path_get(bot.s, "progress.currentLevel"),
         ", inside a save (%s left)" % left_tmp[0] if left_tmp else ""))
    return kind, outcome, bool(left_tmp), bot.finished, bot.achievements_seen


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--binary", default=playbot.default_binary())
    ap.add_argument("--runs", type=int, default=200)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--mode", choices=sorted(playbot.MODES), default="average")
    ap.add_argument("--timeout", type=int, default=120)
    ap.add_argument("--arm-max", type=int, default=1500,
                    help="the killer is armed after 1 to this many polls (0.1 s of game time each)")
    ap.add_argument("--keep", action="store_true")
    ap.add_argument("-v", "--verbose", action="store_true")
    a = ap.parse_args(argv)
    rng = random.Random(a.seed)
    log = (lambda m: print("killtest: " + m, flush=True)) if a.verbose else (lambda m: None)
    dirs = []
    data_dir, history, achievements = None, [], []
    figures = dict(runs=0, recovered=0, lost=0, damaged=0, same=0, newer=0, insideSave=0,
                   campaignsWon=0, **{k: 0 for k in KINDS})
    started = time.monotonic()
    failed = None
    for run in range(a.runs):
        if data_dir is None:
            data_dir = tempfile.mkdtemp(prefix="mundora-killtest-%d-" % os.getpid())
            dirs.append(data_dir)
            history, achievements = [], []
        try:
            kind, outcome, inside, won, achievements = one_run(
                a.binary, data_dir, history, achievements, rng, a.seed + run, a.mode, a.timeout, log, a.arm_max)
            figures["runs"] += 1
            figures[kind] += 1
            figures["insideSave"] += inside
            if won:
                figures["campaignsWon"] += 1
            state = check_after_kill(data_dir, history, achievements)
            figures[state] += 1
            figures["recovered"] += 1
            if won:
                data_dir = None
        except playbot.BotError as e:
            msg = str(e)
            figures["lost" if msg.startswith("lost") or "progress lost" in msg else "damaged"] += 1
            failed = "run %d on %s: %s" % (run, data_dir, msg)
            break
    # The last directory: the game starts on it once more and finds its record whole.
    if failed is None and data_dir is not None:
        try:
            g = playbot.Game(a.binary, data_dir, a.seed, timeout=a.timeout)
            bot = playbot.Bot(g, data_dir, a.mode, a.seed, census=False)
            bot.history, bot.achievements_seen = history, achievements
            bot.run(until=lambda b: True)
            g.quit()
            if g.errors(playbot.RECOVERY):
                raise playbot.BotError("the last restart needed repair: %s" % g.errors(playbot.RECOVERY)[:2])
        except (playbot.BotError, playbot.GameGone) as e:
            failed = "last restart on %s: %s" % (data_dir, e)
    figures["realSeconds"] = round(time.monotonic() - started, 1)
    if not a.keep and failed is None:
        for d in dirs:
            shutil.rmtree(d, ignore_errors=True)
    print("killtest: %d/%d recovered, %d lost, %d damaged; kills inside a save %d, right after one %d, at "
          "random %d (a temporary file left by %d); campaigns won %d; %.0f s" %
          (figures["recovered"], a.runs, figures["lost"], figures["damaged"], figures["save"],
           figures["flushed"], figures["random"], figures["insideSave"], figures["campaignsWon"],
           figures["realSeconds"]))
    print("killtest: " + json.dumps(figures, sort_keys=True))
    if failed:
        print("killtest: FAILED: " + failed, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
