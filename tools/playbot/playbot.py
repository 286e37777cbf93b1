#!/usr/bin/env python3
"""Plays the whole campaign through the real screens of the headless game, as a player taps.

The bot starts `mundora --headless --data-dir DIR --script -` and talks to it over pipes: it sends
script commands on standard input and reads `dump state` (one JSON line) from standard output. It
reads the right answers from the state, answers with the accuracy of its mode, plays every
minigame, retries after losses, opens the pause menu and sends the game to the background at seeded
random moments, until the win screen.

At every step it checks that the progress record on disk equals what the game reports, and on each
world map visit that the map shows the record (stars, open levels, mascot form) and that the census
(live objects, clock entries, listeners, asset bytes) is the one of the visits before.

Exit status: 0 when the campaign ends on the win screen with no mismatch; 1 on a mismatch, a crash,
a sanitizer report or a hang (the watchdog). Standard library only.
"""

import argparse
import json
import math
import os
import queue
import random
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time

PROGRESS_FILE = "com.vedizuvav.zedidod.mundora.game.levels.LevelManager.LEVELS_SHARED_OBJECT.json"
ACHIEVEMENTS_FILE = "ACHIEVEMENTS_SHARED_OBJECT.json"
FPS = 60

# Mode: (accuracy, chance to lose a level's first play on purpose, chance to retry a popup under
# 3 stars, seconds a player thinks before an answer).
MODES = {
    "perfect": dict(accuracy=1.0, lose_first=0.0, popup_retry=0.0, think=(0.1, 0.5)),
    "average": dict(accuracy=0.7, lose_first=0.0, popup_retry=0.2, think=(0.3, 1.5)),
    "poor": dict(accuracy=0.25, lose_first=0.25, popup_retry=0.1, think=(0.5, 2.5)),
}

# Lines of standard error that mean the run went wrong whatever the screens say.
SANITIZER = re.compile(r"ERROR: (AddressSanitizer|LeakSanitizer|ThreadSanitizer)|runtime error:|"
                       r"SUMMARY: (Address|Undefined|Leak)")
# Lines that say a saved record had to be repaired or set aside.
RECOVERY = re.compile(r"is corrupt|cannot be read|last-good copy|LevelManager: progress record:|"
                      r"unlockedAchievements is not a list|Could not write")

# The census figures compared between two world map visits.
CENSUS_KEYS = ("displayObjects", "disposedAlive", "tweens", "delayedCalls", "clocks", "animatables",
               "stageListeners", "runtimeListeners", "frameTasks", "timers", "textureBytes", "soundBytes")


class BotError(Exception):
    """A mismatch, a crash, a sanitizer report or a hang."""


class GameGone(Exception):
    """The game's process ended (or was killed) while the bot talked to it."""


def read_json_file(path):
    """The JSON of a record file, None when missing; raises BotError when it is not a JSON object."""
    try:
        with open(path, "rb") as f:
            raw = f.read()
    except FileNotFoundError:
        return None
    try:
        data = json.loads(raw.decode("utf-8"))
    except (UnicodeDecodeError, json.JSONDecodeError) as e:
        raise BotError("%s is not valid JSON (%s): %r" % (path, e, raw[:200]))
    if not isinstance(data, dict):
        raise BotError("%s is not a JSON object" % path)
    return data


def canonical(record):
    return json.dumps(record, sort_keys=True, separators=(",", ":"))


def rss_kib(pid, field="VmRSS"):
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith(field + ":"):
                    return int(line.split()[1])
    except OSError:
        pass
    return None


class Game:
    """The game's process and its pipes; every read has a real-time watchdog."""

    def __init__(self, binary, data_dir, seed, screen=None, extra=(), timeout=120, env=None):
        args = [binary, "--headless", "--data-dir", data_dir, "--seed", str(seed), "--script", "-"]
        if screen:
            args += ["--screen", screen]
        args += list(extra)
        self.args = args
        self.timeout = timeout
        self.frames = 0
        self.peak_rss = 0
        self.stderr_lines = []
        self.sent = []
        self._stderr_lock = threading.Lock()
        self._out = queue.Queue()
        e = dict(os.environ if env is None else env)
        e.setdefault("SDL_VIDEODRIVER", "offscreen")
        e.setdefault("SDL_AUDIODRIVER", "dummy")
        self.proc = subprocess.Popen(args, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE, env=e, bufsize=0)
        self._threads = [threading.Thread(target=self._read_out, daemon=True),
                         threading.Thread(target=self._read_err, daemon=True)]
        for t in self._threads:
            t.start()

    def _read_out(self):
        for line in self.proc.stdout:
            self._out.put(line.decode("utf-8", "replace"))
        self._out.put(None)

    def _read_err(self):
        for line in self.proc.stderr:
            with self._stderr_lock:
                self.stderr_lines.append(line.decode("utf-8", "replace").rstrip("\n"))

    def errors(self, pattern, start=0):
        with self._stderr_lock:
            return [l for l in self.stderr_lines[start:] if pattern.search(l)]

    def send(self, line, frames=0):
        self.frames += frames
        self.sent.append(line)
        del self.sent[:-40]
        try:
            self.proc.stdin.write((line + "\n").encode())
            self.proc.stdin.flush()
        except (BrokenPipeError, OSError):
            raise GameGone("the game's input closed")

    def state(self):
        self.send("dump state")
        deadline = time.monotonic() + self.timeout
        while True:
            left = deadline - time.monotonic()
            if left <= 0:
                raise BotError("hang: no answer to `dump state` within %d s of real time" % self.timeout)
            try:
                line = self._out.get(timeout=min(left, 1.0))
            except queue.Empty:
                if self.proc.poll() is not None and self._out.empty():
                    raise GameGone("the game exited with %s" % self.proc.returncode)
                continue
            if line is None:
                raise GameGone("the game's output closed (exit %s)" % self.proc.poll())
            line = line.strip()
            if line.startswith("{"):
                rss = rss_kib(self.proc.pid, "VmHWM")
                if rss:
                    self.peak_rss = max(self.peak_rss, rss)
                return json.loads(line)

    def stats(self):
        self.send("dump stats")
        line = self._out.get(timeout=self.timeout)
        if line is None:
            raise GameGone("the game's output closed")
        return json.loads(line)

    def rss(self):
        return rss_kib(self.proc.pid)

    def quit(self):
        self.send("quit")
        try:
            self.proc.stdin.close()
        except OSError:
            pass
        try:
            code = self.proc.wait(timeout=self.timeout)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            raise BotError("hang: the game did not exit after `quit`")
        for t in self._threads:
            t.join(timeout=10)
        return code

    def kill(self):
        if self.proc.poll() is None:
            self.proc.kill()
        self.proc.wait()
        for t in self._threads:
            t.join(timeout=10)


def path_get(state, path):
    node = state
    for part in path.split("."):
        if isinstance(node, dict):
            node = node.get(part)
        elif isinstance(node, list) and part.isdigit() and int(part) < len(node):
            node = node[int(part)]
        else:
            return None
        if node is None:
            return None
    return node


class Bot:
    """Plays from whatever the data directory holds (fresh or half a campaign) until the win screen."""

    def __init__(self, game, data_dir, mode, seed, levels=None, log=None, census=True, interruptions=True,
                 soak=None):
        self.g = game
        self.data_dir = data_dir
        self.mode = mode
        self.m = MODES[mode]
        self.rng = random.Random(seed)
        self.max_levels = levels
        self.soak = soak
        self.soak_plays = 0
        self.log = log or (lambda msg: None)
        self.check_census = census
        self.interruptions = interruptions
        self.catalogue = None
        # What the bot saw of the records on disk, in order (canonical JSON); the kill test reads it.
        self.history = []
        self.achievements_seen = []
        self.s = {}
        self.census_base = {}
        self.census_late = []
        self._xp_seen = None
        self.census_visits = []
        self.visits = 0
        self.rss_first = None
        self.rss_last = None
        self.rss_by_visit = []
        self.counts = dict(popups=0, plays=0, losses=0, popupRetries=0, minigames=0, minigameDefeats=0,
                           pauses=0, backgrounds=0, records=0)
        self._acted = {}
        self._paused_until = None
        self._on_worldmap_since = None
        self._lost_on_purpose = set()
        self._level_play = None
        self._lose_seen = None
        self.finished = False

    # --- talking to the game ---

    def poll(self, frames=6):
        if frames:
            self.g.send("frames %d" % frames, frames)
        self.s = self.g.state()
        self.check_records()
        return self.s

    def cmd(self, line, frames):
        self.g.send(line, frames)

    def tap_object(self, name):
        self.cmd("tap-object " + name, 2)

    def once(self, key, retry_after=3.0):
        """True the first time `key` is asked for, and again once `retry_after` game seconds passed."""
        now = self.g.frames / FPS
        last = self._acted.get(key)
        if last is not None and now - last < retry_after:
            return False
        self._acted[key] = now
        return True

    def wait(self, seconds):
        self.cmd("wait %.3f" % seconds, int(math.ceil(seconds * FPS - 1e-9)))

    def think(self):
        self.wait(self.rng.uniform(*self.m["think"]))

    # --- records ---

    def check_records(self):
        """The progress record on disk is what the game holds; the achievements record only grows."""
        disk = read_json_file(os.path.join(self.data_dir, PROGRESS_FILE))
        shown = self.s.get("progress")
        if shown is not None:
            if disk is None:
                raise BotError("no progress record on disk while the game reports %s" % canonical(shown))
            if canonical(disk) != canonical(shown):
                raise BotError("progress on disk %s differs from the game's %s (screen %s)" %
                               (canonical(disk), canonical(shown), self.s.get("screen")))
        if disk is not None:
            c = canonical(disk)
            if not self.history or self.history[-1] != c:
                if self.history:
                    check_successor(json.loads(self.history[-1]), disk)
                self.history.append(c)
                self.counts["records"] += 1
        ach = read_json_file(os.path.join(self.data_dir, ACHIEVEMENTS_FILE))
        if ach is not None:
            names = ach.get("unlockedAchievements", [])
            if not isinstance(names, list) or len(set(names)) != len(names):
                raise BotError("achievements record damaged: %s" % canonical(ach))
            if names[:len(self.achievements_seen)] != self.achievements_seen:
                raise BotError("achievements lost: had %s, now %s" % (self.achievements_seen, names))
            self.achievements_seen = list(names)

    def check_worldmap(self):
        """The map shows the record: stars, open buttons, the mascot's form."""
        s = self.s
        wm, p = s["worldMap"], s["progress"]
        n = len(wm["stars"])
        levels = p.get("levels", [])
        last = p["lastUnlockedLevel"]
        for i in range(n):
            stored = levels[i]["score"] if i < len(levels) and isinstance(levels[i], dict) else 0
            expect = stored if (i <= last and i < len(self.catalogue)) else 0
            if wm["stars"][i] != expect:
                raise BotError("world map: button %d shows %d stars, the record holds %d (%s)" %
                               (i, wm["stars"][i], expect, canonical(p)))
        open_ = [i for i in range(min(last + 1, len(self.catalogue)))]
        if wm["unlocked"] != open_:
            raise BotError("world map: open buttons %s, the record opens %s" % (wm["unlocked"], open_))
        if wm["mascotForm"] != p.get("xp", 0):
            raise BotError("world map: mascot form %s, the record's xp %s" % (wm["mascotForm"], p.get("xp")))
        if wm["mascotLevel"] != p["currentLevel"]:
            raise BotError("world map: mascot at %s, current level %s" % (wm["mascotLevel"], p["currentLevel"]))

    @staticmethod
    def census_figures(c):
        figures = {k: c[k] for k in CENSUS_KEYS}
        for k, v in (c.get("assets") or {}).items():
            figures["assets." + k] = v
        return figures

    def take_census(self, evolved):
        """The census of this visit equals the one of the first visit of its kind.

        The first visit comes from the title and is only recorded. A visit where the mascot evolved
        holds the burst of stars behind its new form (a particle system with its texture and tween,
        kept until the map goes), so those visits are compared with the first such visit, every other
        one with the second visit of the run.
        """
        c = self.s["census"]
        figures = self.census_figures(c)
        self.census_visits.append(dict(visit=self.visits, evolved=evolved, **figures))
        if not self.check_census or self.visits < 2:
            return
        kind = "evolution" if evolved else "plain"
        if kind not in self.census_base:
            self.census_base[kind] = (self.visits, figures, c["byClass"])
            return
        visit, base, base_classes = self.census_base[kind]
        diff = {k: (base.get(k), v) for k, v in figures.items() if base.get(k) != v}
        # A tween or delayed call still running out (a flash, a late sound) ends in a few seconds;
        # what is left after ten is left for good.
        waited = 0
        while diff and waited < 10 * FPS:
            self.poll(30)
            waited += 30
            c = self.s["census"]
            figures = self.census_figures(c)
            diff = {k: (base.get(k), v) for k, v in figures.items() if base.get(k) != v}
        if waited:
            self.log("census at visit %d settled after %.1f s more" % (self.visits, waited / FPS))
            self.census_late.append((self.visits, waited / FPS))
        if diff:
            classes = {}
            for k in set(base_classes) | set(c["byClass"]):
                d = c["byClass"].get(k, 0) - base_classes.get(k, 0)
                if d:
                    classes[k] = d
            raise BotError("census at world map visit %d differs from visit %d: %s; objects by class %s" %
                           (self.visits, visit, diff, classes))

    # --- interruptions ---

    def maybe_interrupt(self):
        """Pauses and backgrounds at seeded random moments."""
        if not self.interruptions:
            return
        s = self.s
        if (s.get("pauseMenu") or {}).get("open") or s["loader"]["loading"]:
            return
        r = self.rng.random()
        if r < 0.0015:
            self.counts["backgrounds"] += 1
            self.cmd("app background", 1)
            n = self.rng.randint(1, 90)
            self.cmd("frames %d" % n, n)
            self.cmd("app foreground", 1)
            # The game screens open their pause menu; `resume_if_paused` closes it.
        elif r < 0.004 and s.get("screen") in ("screenGame", "screenMinigame"):
            self.counts["pauses"] += 1
            if self.pause_button_shown() and self.rng.random() < 0.5:
                self.tap_object("pauseButton")
            else:
                self.cmd("key back", 1)
            self._paused_until = self.g.frames + self.rng.randint(6, 120)

    def pause_button_shown(self):
        """The HUD's pause button takes a tap now: a level or minigame at play, time not up."""
        s = self.s
        if s.get("screen") == "screenGame":
            lvl = s.get("level") or {}
            hud = s.get("hud") or {}
            return (lvl.get("phase") == "playing" and hud.get("timebar") is not None
                    and not hud["timebar"].get("timeUp"))
        if s.get("screen") == "screenMinigame":
            mg = s.get("minigame") or {}
            return mg.get("phase") == "playing" and mg.get("theme") in ("baseball", "corrida")
        return False

    def resume_if_paused(self):
        menu = self.s.get("pauseMenu") or {}
        if not menu.get("open"):
            self._paused_until = None
            return False
        if self._paused_until is not None and self.g.frames < self._paused_until:
            return True
        if self.once("resume", 1.0):
            if self.rng.random() < 0.3:
                self.cmd("key back", 1)
            else:
                self.tap_object("resumeButton")
        return True

    # --- the screens ---

    def run(self, until=None):
        """Plays until the win screen (or `until(bot)` says stop); returns the figures."""
        self.catalogue = load_catalogue(self.g.args[0])
        game_limit = 4 * 3600 * FPS  # a campaign never takes four hours of game time
        level_frames = None
        last_level_key = None
        self.poll(1)
        while True:
            if until and until(self):
                return
            s = self.s
            screen = s.get("screen")
            if self.g.frames > game_limit:
                raise BotError("hang: no win screen after %d s of game time" % (game_limit / FPS))
            key = (screen, path_get(s, "level.index"), path_get(s, "progress.currentLevel"))
            if key != last_level_key:
                last_level_key, level_frames = key, self.g.frames
            elif self.g.frames - level_frames > 900 * FPS:
                raise BotError("hang: %s for 900 s of game time: %s" % (key, canonical(s)[:2000]))
            if screen != "screenLose":
                self._lose_seen = None
            if screen != "screenGame":
                self._level_play = None
            if self.resume_if_paused():
                self.poll(6)
                continue
            if screen == "screenTitle" and not s["loader"]["loading"]:
                if self.once("title"):
                    self.wait(1)
                    self.tap_object("playButton")
            elif screen == "screenWorldMap" and s.get("worldMap"):
                if self.worldmap():
                    return
            elif screen == "screenGame" and s.get("level"):
                self.level()
            elif screen == "screenMinigame" and s.get("minigame"):
                self.minigame()
            elif screen == "screenLose":
                self.lose()
            elif screen == "screenWin":
                self.win()
                return
            self.maybe_interrupt()
            self.poll(self.poll_frames())

    def poll_frames(self):
        s = self.s
        mg = s.get("minigame") or {}
        if s.get("screen") == "screenMinigame" and mg.get("theme") == "baseball" and mg.get("phase") == "playing":
            return 1
        return 6

    def worldmap(self):
        s = self.s
        wm, p = s["worldMap"], s["progress"]
        idle = (not wm["walking"] and not wm.get("evolving") and wm["popupLevel"] is None and wm["mascotLevel"] is not None
                and s.get("finishedLevel") is None and not s["loader"]["loading"])
        if not idle:
            self._on_worldmap_since = None
            return False
        if self._on_worldmap_since is None:
            self._on_worldmap_since = self.g.frames
            return False
        # A moment of calm, the same at every visit, before the checks.
        if self.g.frames - self._on_worldmap_since < 2 * FPS:
            return False
        current = p["currentLevel"]
        if not self.once(("worldmap", current, self.visits_key()), 6.0):
            return False
        self.visits += 1
        self.check_worldmap()
        evolved = self._xp_seen is not None and p.get("xp", 0) != self._xp_seen
        self._xp_seen = p.get("xp", 0)
        self.take_census(evolved)
        rss = self.g.rss()
        if self.rss_first is None:
            self.rss_first = rss
        self.rss_last = rss
        self.rss_by_visit.append(rss)
        self.log("world map visit %d: level %d, stars %s, census %s objects, %s texture bytes, rss %s KiB" %
                 (self.visits, current, sum(wm["stars"]), s["census"]["displayObjects"],
                  s["census"]["textureBytes"], rss))
        if self.max_levels is not None and current >= self.max_levels:
            self.finished = True
            return True
        level = current
        if self.soak and current == self.soak[0] + 1 and self.soak_plays < self.soak[1]:
            # The level before, once more: what a play leaves behind adds up visit after visit.
            level = self.soak[0]
            self.soak_plays += 1
        self.tap_object("levelButton%d" % level)
        for _ in range(100):
            self.poll(6)
            if (self.s.get("worldMap") or {}).get("popupLevel") == level:
                break
        else:
            raise BotError("world map: the popup of level %d did not open" % level)
        self.wait(self.rng.uniform(0.5, 1.5))
        self.tap_object("popupPlayButton")
        return False

    def visits_key(self):
        return len(self.history)

    def plan(self, index):
        """How a new play goes: its accuracy (0 for a loss on purpose)."""
        self.counts["plays"] += 1
        acc = self.m["accuracy"]
        if index not in self._lost_on_purpose and self.rng.random() < self.m["lose_first"]:
            self._lost_on_purpose.add(index)
            acc = 0.0
        return acc

    def right(self, acc):
        return self.rng.random() < acc

    def level(self):
        s = self.s
        lvl = s["level"]
        phase = lvl["phase"]
        index = lvl["index"]
        done = self.s["progress"].get("tutorials", [])
        tuto = lvl.get("tutorial")
        if tuto is not None and tuto in done:
            raise BotError("level %d runs the tutorial %s, which the record holds as done %s" % (index, tuto, done))
        if phase in ("fadingIn", "intro"):
            self._level_play = None
            return
        if self._level_play is None:
            self._level_play = self.plan(index)
        acc = self._level_play
        if phase == "playing":
            g = lvl["gameplay"]
            if g == "Quizz":
                self.quiz(lvl, acc)
            elif g == "Drag":
                self.drag(lvl, acc)
            elif g == "Precision":
                self.precision(lvl, acc)
        elif phase == "popup":
            self.popup(lvl)

    def quiz(self, lvl, acc):
        if lvl["step"] != "answering" or not lvl.get("rightAnswer"):
            return
        if not self.once(("quiz", lvl["index"], self.counts["plays"], lvl["question"])):
            return
        self.think()
        if self.right(acc):
            name = lvl["rightAnswer"]
        else:
            name = self.rng.choice([b for b in ("answer0", "answer1", "answer2") if b != lvl["rightAnswer"]])
        self.tap_object(name)

    def drag(self, lvl, acc):
        step = lvl["step"]
        play = (lvl["index"], self.counts["plays"], lvl["region"], lvl["turn"])
        if step == "panel":
            if self.once(("panel",) + play, 2.0):
                self.wait(1.5)
                self.tap_object("regionNextButton")
            return
        if step != "placing":
            return
        hints = [h for h in lvl["hints"] if h.get("draggable", True)]
        waiting = [h for h in hints if h["snap"] is None]
        if not waiting:
            if len(lvl["hints"]) and self.once(("validate",) + play, 2.0):
                self.wait(1)
                self.tap_object("validateButton")
            return
        h = waiting[0]
        if not self.once(("hint", h["element"]) + play, 2.0):
            return
        snaps = {sn["element"]: sn for sn in lvl["snaps"]}
        target = snaps.get(h["element"])
        if not self.right(acc):
            turn = {x["element"] for x in lvl["hints"]}
            free = [sn for sn in lvl["snaps"] if sn["enabled"] and sn["hint"] is None
                    and sn["element"] != h["element"]]
            better = [sn for sn in free if sn["element"] not in turn]
            if better or free:
                target = self.rng.choice(better or free)
        if target is None:
            raise BotError("drag: no mark for %s in %s" % (h["element"], canonical(lvl)[:1500]))
        self.think()
        self.cmd("drag %.1f %.1f %.1f %.1f 0.3" % (h["x"], h["y"] - 10, target["x"], target["y"]), 22)

    def precision(self, lvl, acc):
        if not lvl.get("waiting") or not lvl.get("target"):
            return
        if not self.once(("precision", lvl["index"], self.counts["plays"], lvl["question"])):
            return
        self.think()
        if self.right(acc):
            self.cmd("tap $level.target.x $level.target.y", 2)
            return
        g = self.s["global"]
        w, h = g["STAGE_WIDTH"], g["STAGE_HEIGHT"]
        tx, ty = lvl["target"]["x"], lvl["target"]["y"]
        for _ in range(50):
            x, y = self.rng.uniform(120, w - 120), self.rng.uniform(180, h - 220)
            if math.hypot(x - tx, y - ty) > 250:
                break
        self.cmd("tap %.1f %.1f" % (x, y), 2)

    def popup(self, lvl):
        popup = self.s.get("popup") or {}
        stars = popup.get("stars")
        if stars is None:
            return
        index = lvl["index"]
        key = ("popup", index, self.counts["plays"])
        if key not in self._acted:
            self._acted[key] = None
            # What the popup shows is in the record: the best of this play and the ones before.
            p = self.s["progress"]
            stored = p["levels"][index]["score"] if index < len(p["levels"]) and p["levels"][index] else None
            if stored is None or stored < stars:
                raise BotError("popup shows %s stars, the record holds %s" % (stars, stored))
            self.counts["popups"] += 1
            # A play that reached its popup did the thing its tutorial shows at least once.
            tuto = lvl["gameplay"] + "LevelTuto"
            if tuto not in p.get("tutorials", []):
                raise BotError("level %d ended, the record lacks its tutorial %s: %s" % (index, tuto, canonical(p)))
        # Its buttons count once it is armed; a tap after that is too late (they fade away).
        if popup.get("phase") != "armed" or not self.once(key + ("tap",), 1.5):
            return
        self.wait(self.rng.uniform(0.1, 0.8))
        retries = self._acted.setdefault(("popupRetried", index), 0)
        if stars < 3 and retries == 0 and self.rng.random() < self.m["popup_retry"]:
            self._acted[("popupRetried", index)] = 1
            self.counts["popupRetries"] += 1
            self.tap_object("retryButton")
        else:
            self.tap_object("nextButton")

    def lose(self):
        if self._lose_seen is None:
            self._lose_seen = self.g.frames
            self.counts["losses"] += 1
            p = self.s["progress"]
            self.log("lost level %d" % p["currentLevel"])
            return
        if self.g.frames - self._lose_seen < 4 * FPS:
            return
        if self.once("lose", 2.0):
            self.tap_object("retryButton")

    def win(self):
        self.wait(5)
        self.poll(1)
        p = self.s["progress"]
        n = len(self.catalogue)
        if p["lastUnlockedLevel"] != n - 1:
            raise BotError("win screen with lastUnlockedLevel %s" % p["lastUnlockedLevel"])
        missing = [i for i in range(n) if i >= len(p["levels"]) or not p["levels"][i]
                   or p["levels"][i]["score"] < 1]
        if missing:
            raise BotError("win screen, but levels %s hold no star" % missing)
        self.finished = True

    def minigame(self):
        s = self.s
        mg = s["minigame"]
        self._lose_seen = None
        theme, phase = mg["theme"], mg["phase"]
        play = ("mg", theme, s["progress"]["currentLevel"])
        if phase in ("ending", "ended"):
            if self.once(play + ("counted",), 1e9):
                self.counts["minigames"] += 1
                if mg.get("defeat"):
                    self.counts["minigameDefeats"] += 1
            return
        acc = self.m["accuracy"]
        if theme == "baseball":
            if phase != "playing":
                return
            want = mg.get("ballOnTarget")
            pitch = mg.get("pitch")
            if play + ("plan", pitch) not in self._acted:
                r = self.rng.random()
                self._acted[play + ("plan", pitch)] = ("centre" if r < acc else "edge" if r < (1 + acc) / 2
                                                       else "miss")
            aim = self._acted[play + ("plan", pitch)]
            if (aim == want) or (aim == "miss" and want is None and self.rng.random() < 0.05):
                if self.once(play + ("swing", pitch), 0.8):
                    g = s["global"]
                    self.cmd("tap %.0f %.0f" % (g["STAGE_WIDTH"] * 0.625, g["STAGE_HEIGHT"] - 68), 2)
        elif theme == "corrida":
            if phase == "playing" and self.once(play + ("throw",), 3.0):
                seconds = 0.3 if self.right(acc) else self.rng.uniform(0.6, 2.0)
                bx = mg["bull"]["x"]
                self.cmd("drag %.1f 400 %.1f 400 %.2f" % (bx, bx + 600, seconds), int(seconds * FPS) + 2)
        elif theme == "savanna":
            if phase != "repeating" or mg.get("result"):
                return
            seq = mg["sequence"]
            k = mg["progress"]
            if not self.once(play + ("strike", mg["shown"], k), 1.5):
                return
            self.wait(self.rng.uniform(0.1, 0.4))
            drum = seq[k] if (self.right(acc) or acc >= 1) else self.rng.choice(
                [d for d in ("red", "green", "blue") if d != seq[k]])
            self.tap_object("tomtom_" + drum)


def check_successor(before, after):
    """`after` can follow `before` in a campaign played forwards: nothing won is taken back."""
    lb, la = before.get("levels", []), after.get("levels", [])
    for i, b in enumerate(lb):
        if isinstance(b, dict):
            a = la[i] if i < len(la) else None
            if not isinstance(a, dict) or a.get("score", -1) < b.get("score", 0):
                raise BotError("progress lost: level %d was %s, now %s" % (i, b, a))
    if after.get("lastUnlockedLevel", -1) < before.get("lastUnlockedLevel", 0):
        raise BotError("progress lost: lastUnlockedLevel %s -> %s" %
                       (before.get("lastUnlockedLevel"), after.get("lastUnlockedLevel")))
    if after.get("xp", -1) < before.get("xp", 0):
        raise BotError("progress lost: xp %s -> %s" % (before.get("xp"), after.get("xp")))
    tb, ta = before.get("tutorials", []), after.get("tutorials", [])
    if not set(tb) <= set(ta):
        raise BotError("progress lost: tutorials %s -> %s" % (tb, ta))


def load_catalogue(binary):
    """The level catalogue the game reads: beside the binary, else the source's."""
    here = os.path.dirname(os.path.abspath(__file__))
    for path in (os.path.join(os.path.dirname(os.path.abspath(binary)), "data", "game", "levels", "levels.json"),
                 os.path.join(here, "..", "..", "assets", "levels", "levels.json")):
        if os.path.exists(path):
            with open(path) as f:
                return json.load(f)["levels"]
    raise BotError("no level catalogue beside %s" % binary)


def default_binary():
    here = os.path.dirname(os.path.abspath(__file__))
    for build in ("build-release", "build-test", "build"):
        p = os.path.join(here, "..", "..", build, "mundora")
        if os.path.exists(p):
            return os.path.abspath(p)
    return "mundora"


def play_campaign(binary, mode, seed, levels=None, screen=None, verbose=False, keep=False, timeout=120,
                  census=True, interruptions=True, soak=None):
    """One campaign from a fresh data directory; returns the figures (raises BotError)."""
    data_dir = tempfile.mkdtemp(prefix="mundora-playbot-%d-" % os.getpid())
    log = (lambda msg: print("playbot: " + msg, flush=True)) if verbose else None
    started = time.monotonic()
    g = Game(binary, data_dir, seed, screen=screen, timeout=timeout)
    bot = Bot(g, data_dir, mode, seed, levels=levels, log=log, census=census, interruptions=interruptions,
              soak=soak)
    try:
        try:
            bot.run()
            stats = g.stats()
        except GameGone as e:
            g.kill()
            raise BotError("crash: %s; last commands: %s\nlast state: %s\nlast lines:\n%s" %
                           (e, g.sent[-12:], canonical(bot.s)[:4000], "\n".join(g.stderr_lines[-30:])))
        except BotError:
            g.kill()
            raise
        peak = g.peak_rss
        code = g.quit()
        bad = g.errors(SANITIZER)
        if bad:
            raise BotError("sanitizer report:\n" + "\n".join(g.stderr_lines[-60:]))
        if code != 0:
            raise BotError("the game exited with %d; last lines:\n%s" % (code, "\n".join(g.stderr_lines[-30:])))
        recov = g.errors(RECOVERY)
        if recov:
            raise BotError("a record needed repair: %s" % recov[:3])
        frames = sum(v.get("frames", 0) for v in stats.get("screens", {}).values())
        return dict(mode=mode, seed=seed, finished=bot.finished, gameSeconds=frames / FPS,
                    realSeconds=time.monotonic() - started, peakRssMiB=peak / 1024.0,
                    rssFirstLevelMiB=(bot.rss_first or 0) / 1024.0, rssLastLevelMiB=(bot.rss_last or 0) / 1024.0,
                    worldMapVisits=bot.visits, logLines=len(g.stderr_lines),
                    logBytes=sum(len(l) + 1 for l in g.stderr_lines), rssByVisitKiB=bot.rss_by_visit,
                    censusSettledLate=bot.census_late, **bot.counts)
    finally:
        if not keep:
            shutil.rmtree(data_dir, ignore_errors=True)
        elif verbose:
            print("playbot: data directory kept: " + data_dir)


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--binary", default=default_binary(), help="the game binary (default: the build's)")
    ap.add_argument("--mode", choices=sorted(MODES), default="perfect")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--levels", type=int, default=None,
                    help="stop on the world map once this many levels are played (default: the whole campaign)")
    ap.add_argument("--screen", default=None, help="device size WxH")
    ap.add_argument("--timeout", type=int, default=120, help="seconds of real time an answer may take (watchdog)")
    ap.add_argument("--no-interruptions", action="store_true", help="no pauses and backgrounds")
    ap.add_argument("--no-census", action="store_true", help="do not compare the census between visits")
    ap.add_argument("--soak", type=int, nargs=2, metavar=("LEVEL", "PLAYS"), default=None,
                    help="play LEVEL (from 0) PLAYS times more, from the world map after it, before going on")
    ap.add_argument("--keep", action="store_true", help="keep the data directory")
    ap.add_argument("-v", "--verbose", action="store_true")
    a = ap.parse_args(argv)
    try:
        r = play_campaign(a.binary, a.mode, a.seed, levels=a.levels, screen=a.screen, verbose=a.verbose,
                          keep=a.keep, timeout=a.timeout, census=not a.no_census,
                          interruptions=not a.no_interruptions, soak=a.soak)
    except BotError as e:
        print("playbot: FAILED: %s" % e, file=sys.stderr, flush=True)
        return 1
    print("playbot: %s mode, seed %d: %s; game time %.0f s, real time %.1f s, peak RSS %.0f MiB, "
          "RSS at the first level %.0f MiB, at the last %.0f MiB" %
          (r["mode"], r["seed"], "win screen" if r["finished"] and a.levels is None else
           "%d levels" % (a.levels or 0), r["gameSeconds"], r["realSeconds"], r["peakRssMiB"],
           r["rssFirstLevelMiB"], r["rssLastLevelMiB"]))
    print("playbot: " + json.dumps(r, sort_keys=True))
    return 0


if __name__ == "__main__":
    sys.exit(main())
