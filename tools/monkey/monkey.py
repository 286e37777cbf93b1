#!/usr/bin/env python3
"""Random touches on one screen of the game, through the headless host's script language.

The monkey starts `mundora --headless --script -` on a data directory of its own, brings the game to
the screen under test, and sends seeded random input there: taps, drags, pinches, wheel turns, raw
multi-finger touches, the back key and background/foreground switches. Most events land on the
screen's objects (their places from `dump tree`, and the gameplay's own places from `dump state`),
the others anywhere on the stage and a little beyond. After every batch it reads `dump state`: when
the game has left the screen under test the departure is counted (with where it went) and the screen
is entered again. A watchdog kills a game that stops answering.

It reports per screen: events sent, crashes (the game ended without being asked, or with a signal),
sanitizer reports and runtime errors in its log, hangs, departures, and the real time taken. At the
end `dump state` must still answer with valid JSON. Exit 0 when every screen is clean.

    tools/monkey/monkey.py --binary build-test/mundora --events 300 --screens all
"""

import argparse
import json
import os
import random
import re
import selectors
import shutil
import subprocess
import sys
import tempfile
import time

STAGE_HEIGHT = 768.0

# The screens under test: how to enter them and how to tell the game is still there.
# "record" is the progress record written into the data directory before the start.
SCREENS = {
    "title": {"args": [], "enter": ["wait-for screen screenTitle 60"]},
    "worldmap": {"args": [], "enter": ["wait-for screen screenTitle 60", "key enter",
                                       "wait-for screen screenWorldMap 60", "wait 3"]},
    "quiz": {"args": ["--level", "1"], "record": {"lastUnlockedLevel": 1, "currentLevel": 1},
             "enter": ["wait-for screen screenGame 60", "wait 4"], "gameplay": "Quizz"},
    "precision": {"args": ["--level", "2"], "record": {"lastUnlockedLevel": 2, "currentLevel": 2},
                  "enter": ["wait-for screen screenGame 60", "wait 4"], "gameplay": "Precision"},
    "drag": {"args": ["--level", "3"], "record": {"lastUnlockedLevel": 3, "currentLevel": 3},
             "enter": ["wait-for screen screenGame 60", "wait 4"], "gameplay": "Drag"},
    # A timed level that ran out with a stored score shows the popup with 0 stars.
    "popup": {"args": ["--level", "34"], "record": {"lastUnlockedLevel": 34, "currentLevel": 34, "score34": 1},
              "enter": ["wait-for screen screenGame 60", "wait-for state level.phase \"popup\" 200", "wait 3"]},
    "pause": {"args": ["--level", "1"], "record": {"lastUnlockedLevel": 1, "currentLevel": 1},
              "enter": ["wait-for screen screenGame 60", "wait-for state level.phase \"playing\" 30",
                        "key back", "wait-for state pauseMenu.open true 10"]},
    # ... and without a stored score, the lose screen.
    "lose": {"args": ["--level", "34"], "record": {"lastUnlockedLevel": 34, "currentLevel": 34},
             "enter": ["wait-for screen screenLose 200", "wait 4"]},
    # The last level's popup leads to the win screen.
    "win": {"args": ["--level", "35"], "record": {"lastUnlockedLevel": 35, "currentLevel": 35, "score35": 1},
            "enter": ["wait-for screen screenGame 60", "wait-for state level.phase \"popup\" 200", "wait 3",
                      "tap-object nextButton", "wait-for screen screenWin 30", "wait 5"]},
    "baseball": {"args": ["--minigame", "baseball"], "enter": ["wait-for screen screenMinigame 60", "wait 2"]},
    "corrida": {"args": ["--minigame", "corrida"], "enter": ["wait-for screen screenMinigame 60", "wait 2"]},
    "savanna": {"args": ["--minigame", "savanna"], "enter": ["wait-for screen screenMinigame 60", "wait 2"]},
    "explorer": {"args": ["--explore-map"], "enter": ["wait-for screen screenExploreMap 60", "wait 1"]},
    "atlas": {"args": [], "enter": ["wait-for screen screenTitle 60", "wait 2.5", "tap-object atlasButton",
                                    "wait-for screen screenAtlas 60", "wait 1"]},
}
ALL_SCREENS = list(SCREENS)

SANITIZER = re.compile(r"(ERROR: AddressSanitizer|ERROR: LeakSanitizer|runtime error:|"
                       r"WARNING: ThreadSanitizer|SUMMARY: UndefinedBehaviorSanitizer|AddressSanitizer:DEADLYSIGNAL)")
TREE_LINE = re.compile(r'^( *)(\S+) name="([^"]*)" x=(\S+) y=(\S+) scaleX=(\S+) scaleY=(\S+) alpha=(\S+) visible=(\S+)$')


def on_screen(name, state):
    """True when the game is still on the screen under test."""
    screen = state.get("screen")
    level = state.get("level") or {}
    if name == "title":
        return screen == "screenTitle"
    if name == "worldmap":
        return screen == "screenWorldMap"
    if name in ("quiz", "precision", "drag"):
        return (screen == "screenGame" and level.get("gameplay") == SCREENS[name]["gameplay"]
                and level.get("phase") in ("fadingIn", "intro", "playing", "closing"))
    if name == "popup":
        return screen == "screenGame" and state.get("popup") is not None
    if name == "pause":
        return (state.get("pauseMenu") or {}).get("open") is True
    if name == "lose":
        return screen == "screenLose"
    if name == "win":
        return screen == "screenWin"
    if name in ("baseball", "corrida", "savanna"):
        return screen == "screenMinigame" and (state.get("minigame") or {}).get("theme") == name
    if name == "explorer":
        return screen == "screenExploreMap"
    if name == "atlas":
        return screen == "screenAtlas"
    return False


class GameDied(Exception):
    pass


class GameHung(Exception):
    pass


class Game:
    """One run of the game binary fed a line at a time."""

    def __init__(self, binary, args, data_dir, seed, log_path, env):
        self.log_path = log_path
        self.log = open(log_path, "ab")
        cmd = [binary, "--headless", "--data-dir", data_dir, "--seed", str(seed), "--script", "-"] + args
        self.proc = subprocess.Popen(cmd, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=self.log,
                                     env=env, start_new_session=True)
        self.buffer = b""
        self.sel = selectors.DefaultSelector()
        self.sel.register(self.proc.stdout, selectors.EVENT_READ)

    def send(self, lines):
        try:
            self.proc.stdin.write(("\n".join(lines) + "\n").encode())
            self.proc.stdin.flush()
        except (BrokenPipeError, OSError):
            raise GameDied()

    def read_line(self, timeout):
        deadline = time.monotonic() + timeout
        while b"\n" not in self.buffer:
            left = deadline - time.monotonic()
            if left <= 0:
                raise GameHung()
            if not self.sel.select(min(left, 1.0)):
                if self.proc.poll() is not None:
                    raise GameDied()
                continue
            chunk = os.read(self.proc.stdout.fileno(), 1 << 16)
            if not chunk:
                raise GameDied()
            self.buffer += chunk
        line, _, self.buffer = self.buffer.partition(b"\n")
        return line.decode("utf-8", "replace")

    def state(self, timeout):
        """`dump state`, parsed; the lines before it (a `dump tree`) are returned too."""
        self.send(["dump state"])
        before = []
        while True:
            line = self.read_line(timeout)
            if line.startswith("{"):
                return json.loads(line), before
            before.append(line)

    def tree_and_state(self, timeout):
        self.send(["dump tree"])
        return self.state(timeout)

    def stop(self):
        """Quits (when still running) and answers the exit code; kills after a while."""
        try:
            self.send(["quit"])
            self.proc.stdin.close()
        except (GameDied, OSError, ValueError):
            pass
        try:
            code = self.proc.wait(timeout=120)
        except subprocess.TimeoutExpired:
            self.kill()
            code = None
        self.log.close()
        return code

    def kill(self):
        try:
            os.killpg(self.proc.pid, 9)
        except OSError:
            pass
        self.proc.wait()


def places_from_tree(lines, stage_width):
    """Stage places of the shown objects' origins (parents' places and scales composed; rotations and
    pivots left out, so a place is near the object, which is what a monkey needs)."""
    stack = []  # (depth, x, y, sx, sy, shown)
    places = []
    for line in lines:
        m = TREE_LINE.match(line)
        if not m:
            continue
        depth = len(m.group(1)) // 2
        try:
            x, y, sx, sy, alpha = (float(m.group(i)) for i in range(4, 9))
        except ValueError:
            continue
        shown = m.group(9) == "true" and alpha > 0
        while stack and stack[-1][0] >= depth:
            stack.pop()
        if stack:
            _, px, py, psx, psy, pshown = stack[-1]
        else:
            px, py, psx, psy, pshown = 0.0, 0.0, 1.0, 1.0, True
        gx, gy, gsx, gsy = px + psx * x, py + psy * y, psx * sx, psy * sy
        shown = shown and pshown
        stack.append((depth, gx, gy, gsx, gsy, shown))
        if shown and depth > 0 and -50 <= gx <= stage_width + 50 and -50 <= gy <= STAGE_HEIGHT + 50:
            places.append((gx, gy, m.group(3)))
    return places


def places_from_state(state):
    """The gameplay's own places: the precision target, the drag hints and marks."""
    out = []
    level = state.get("level") or {}
    target = level.get("target")
    if isinstance(target, dict) and isinstance(target.get("x"), (int, float)):
        out.append((target["x"], target["y"], "target"))
    for key in ("hints", "snaps"):
        for item in level.get(key) or []:
            if isinstance(item, dict) and isinstance(item.get("x"), (int, float)):
                out.append((item["x"], item["y"], key))
    return out


class Monkey:
    def __init__(self, rng, stage_width):
        self.rng = rng
        self.width = stage_width
        self.places = []
        self.backgrounded = False
        self.fingers = set()

    def point(self):
        r = self.rng
        roll = r.random()
        if self.places and roll < 0.7:
            x, y, _ = r.choice(self.places)
            return x + r.gauss(0, 12), y + r.gauss(0, 12)
        if roll < 0.97:
            return r.uniform(0, self.width), r.uniform(0, STAGE_HEIGHT)
        return r.uniform(-100, self.width + 100), r.uniform(-100, STAGE_HEIGHT + 100)

    def events(self, count):
        """`count` events as script lines (one event may be several lines: a touch sequence)."""
        r = self.rng
        out = []
        for _ in range(count):
            kind = r.choices(["tap", "drag", "pinch", "wheel", "touch", "back", "app", "wait"],
                             weights=[34, 18, 8, 10, 14, 6, 5, 5])[0]
            x, y = self.point()
            if kind == "tap":
                out.append(f"tap {x:.1f} {y:.1f}")
            elif kind == "drag":
                x2, y2 = self.point() if r.random() < 0.5 else (x + r.gauss(0, 150), y + r.gauss(0, 150))
                out.append(f"drag {x:.1f} {y:.1f} {x2:.1f} {y2:.1f} {r.uniform(0.02, 0.6):.2f}")
            elif kind == "pinch":
                a, b = r.uniform(5, 500), r.uniform(5, 500)
                out.append(f"pinch {x:.1f} {y:.1f} {a:.1f} {b:.1f} {r.uniform(0.05, 0.5):.2f}")
            elif kind == "wheel":
                dy = r.choice([-360, -120, -3, -1, 1, 3, 120, 360]) * r.random()
                dx = r.choice([0, 0, 0, r.uniform(-200, 200)])
                out.append(f"wheel {x:.1f} {y:.1f} {dy:.2f} {dx:.2f}")
            elif kind == "touch":
                # Fingers down, moving and up in any order, some left down for the next event.
                finger = r.randint(0, 4)
                if finger in self.fingers:
                    if r.random() < 0.5:
                        out.append(f"touch-move {finger} {x:.1f} {y:.1f}")
                    else:
                        out.append(f"touch-up {finger} {x:.1f} {y:.1f}")
                        self.fingers.discard(finger)
                else:
                    out.append(f"touch-down {finger} {x:.1f} {y:.1f}")
                    self.fingers.add(finger)
            elif kind == "back":
                out.append("key back")
            elif kind == "app":
                out.append("app foreground" if self.backgrounded else "app background")
                self.backgrounded = not self.backgrounded
            else:
                out.append(f"frames {r.randint(1, 30)}")
        return out

    def settle(self):
        """Lines that lift every finger and bring the game to the foreground."""
        out = [f"touch-up {f} 10 10" for f in sorted(self.fingers)]
        self.fingers.clear()
        if self.backgrounded:
            out.append("app foreground")
            self.backgrounded = False
        return out


def write_record(data_dir, spec):
    levels = []
    for i in range(36):
        score = spec.get(f"score{i}")
        levels.append({"score": score} if score else None)
    record = {"levels": levels, "currentLevel": spec.get("currentLevel", 0),
              "lastUnlockedLevel": spec.get("lastUnlockedLevel", 0), "xp": 0,
              # Tutorials seen, so the levels play without them; the monkey meets them on other runs.
              "tutorials": ["DragLevelTuto", "QuizzLevelTuto", "PrecisionLevelTuto"]}
    name = "com.vedizuvav.zedidod.mundora.game.levels.LevelManager.LEVELS_SHARED_OBJECT.json"
    with open(os.path.join(data_dir, name), "w") as f:
        json.dump(record, f)


def sanitizer_lines(log_path):
    with open(log_path, "rb") as f:
        text = f.read().decode("utf-8", "replace")
    return [line for line in text.splitlines() if SANITIZER.search(line)]


def run_screen(name, options, seed, work):
    spec = SCREENS[name]
    rng = random.Random(seed)
    width = STAGE_HEIGHT * options.width / options.height
    monkey = Monkey(rng, width)
    env = dict(os.environ)
    env.setdefault("SDL_VIDEODRIVER", "offscreen")
    env.setdefault("SDL_AUDIODRIVER", "dummy")
    env.setdefault("ASAN_OPTIONS", "detect_leaks=1")
    env.setdefault("UBSAN_OPTIONS", "print_stacktrace=1")
    result = {"screen": name, "events": 0, "crashes": 0, "reports": 0, "hangs": 0, "departures": {},
              "entries": 0, "runs": 0, "objectPlaces": 0, "stateAtEnd": False, "seconds": 0.0, "problems": []}
    start = time.monotonic()
    log_dir = os.path.join(work, name)
    os.makedirs(log_dir, exist_ok=True)
    game = None
    run_log = None

    def end_run(game, log, expect_running=True):
        """Stops a run and reads its log; a run that ended by itself or by a signal is a crash."""
        code = game.stop()
        reports = sanitizer_lines(log)
        if reports:
            result["reports"] += len(reports)
            result["problems"].append({"log": log, "lines": reports[:5]})
        if code is None or code != 0:
            result["crashes"] += 1
            result["problems"].append({"log": log, "exit": code})

    def new_run():
        nonlocal run_log
        result["runs"] += 1
        data_dir = os.path.join(log_dir, f"data-{result['runs']}")
        shutil.rmtree(data_dir, ignore_errors=True)
        os.makedirs(data_dir)
        if "record" in spec:
            write_record(data_dir, spec["record"])
        run_log = os.path.join(log_dir, f"run-{result['runs']}.log")
        args = ["--screen", f"{options.width}x{options.height}", "--lang", options.lang] + spec["args"]
        g = Game(options.binary, args, data_dir, rng.randint(1, 1 << 30), run_log, env)
        g.send(spec["enter"])
        try:
            state, _ = g.state(options.watchdog * 4)
        except GameDied:
            code = g.proc.wait()
            with open(run_log, "rb") as f:
                tail = f.read()[-600:].decode("utf-8", "replace")
            reports = sanitizer_lines(run_log)
            if reports or code not in (0, 1):
                raise GameDied(code)
            raise RuntimeError(f"{name}: could not reach the screen (exit {code}): {tail}")
        if not on_screen(name, state):
            raise RuntimeError(f"{name}: could not reach the screen: {json.dumps(state)[:400]}")
        result["entries"] += 1
        return g

    try:
        game = new_run()
        while result["events"] < options.events:
            if not monkey.places or rng.random() < 0.3:
                state, tree = game.tree_and_state(options.watchdog)
                monkey.places = places_from_tree(tree, width) + places_from_state(state)
                result["objectPlaces"] = max(result["objectPlaces"], len(monkey.places))
            batch = min(options.batch, options.events - result["events"])
            game.send(monkey.events(batch))
            result["events"] += batch
            state, _ = game.state(options.watchdog)
            # A part of the state that threw reads "error: ...": a fault of the screen.
            for key, value in state.items():
                if isinstance(value, str) and value.startswith("error: "):
                    result["problems"].append({"log": run_log, "state": f"{key}: {value}"})
            if options.roam:
                # One long run across whatever screens the input leads to: only where it is is noted.
                where = state.get("screen") or "none"
                result["departures"][where] = result["departures"].get(where, 0) + 1
            elif not on_screen(name, state):
                where = state.get("screen") or "none"
                if (state.get("pauseMenu") or {}).get("open"):
                    where += "+pause"
                if state.get("popup") is not None:
                    where += "+popup"
                result["departures"][where] = result["departures"].get(where, 0) + 1
                # Entered again from the start, on a fresh data directory.
                game.send(monkey.settle())
                end_run(game, run_log)
                game = None
                game = new_run()
        game.send(monkey.settle())
        state, _ = game.state(options.watchdog)
        result["stateAtEnd"] = isinstance(state, dict) and "screen" in state
        end_run(game, run_log)
        game = None
    except GameHung:
        result["hangs"] += 1
        result["problems"].append({"log": run_log, "hang": f"no answer in {options.watchdog} s"})
        game.kill()
        game = None
    except GameDied as e:
        code = game.proc.wait() if game else (e.args[0] if e.args else None)
        result["crashes"] += 1
        reports = sanitizer_lines(run_log) if run_log else []
        result["reports"] += len(reports)
        result["problems"].append({"log": run_log, "exit": code, "lines": reports[:5]})
        game = None
    except RuntimeError as e:
        result["problems"].append({"log": run_log, "error": str(e)})
        if game:
            game.kill()
    result["seconds"] = round(time.monotonic() - start, 1)
    return result


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--binary", required=True, help="the game binary (the sanitizer build)")
    p.add_argument("--screens", default="all", help="comma-separated: " + ", ".join(ALL_SCREENS) + " or all")
    p.add_argument("--events", type=int, default=10000, help="events per screen")
    p.add_argument("--batch", type=int, default=25, help="events between two state checks")
    p.add_argument("--seed", type=int, default=1)
    p.add_argument("--screen-size", default="1024x768")
    p.add_argument("--lang", default="en", help="the game's language (en, es, fr, pt, zh)")
    p.add_argument("--watchdog", type=float, default=120, help="real seconds a batch may take")
    p.add_argument("--work", help="directory for logs and data (default: a temporary one, removed when clean)")
    p.add_argument("--report", help="write the figures as JSON here")
    p.add_argument("--roam", action="store_true",
                   help="never enter the screen again: one long run wherever the input leads (the "
                        "departures then count the batches that ended on each screen)")
    options = p.parse_args()
    options.width, options.height = (int(v) for v in options.screen_size.split("x"))
    names = ALL_SCREENS if options.screens == "all" else options.screens.split(",")
    for n in names:
        if n not in SCREENS:
            p.error(f"unknown screen {n}")
    work = options.work or tempfile.mkdtemp(prefix=f"mundora-monkey-{os.getpid()}-")
    os.makedirs(work, exist_ok=True)
    results = []
    for i, name in enumerate(names):
        r = run_screen(name, options, options.seed * 1000 + i, work)
        results.append(r)
        print(f"{name:10s} events {r['events']:6d}  crashes {r['crashes']}  reports {r['reports']}  "
              f"hangs {r['hangs']}  places {r['objectPlaces']}  entries {r['entries']}  departures {json.dumps(r['departures'])}  "
              f"state at end {'ok' if r['stateAtEnd'] else 'NO'}  {r['seconds']} s", flush=True)
        for problem in r["problems"]:
            print("  problem:", json.dumps(problem), flush=True)
    clean = all(r["crashes"] == 0 and r["reports"] == 0 and r["hangs"] == 0 and r["stateAtEnd"]
                and not r["problems"] for r in results)
    if options.report:
        with open(options.report, "w") as f:
            json.dump(results, f, indent=2)
    if clean and not options.work:
        shutil.rmtree(work, ignore_errors=True)
    elif not clean:
        print(f"logs kept in {work}", flush=True)
    return 0 if clean else 1


if __name__ == "__main__":
    sys.exit(main())
