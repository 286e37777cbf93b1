#!/usr/bin/env python3
"""Memory, idle CPU and load smoothness of the game in a window, beside a bare SDL window.

Runs a virtual X server (Xvfb, software GL) and, for each round, with a fresh home and data directory:

- the bare SDL window (bench_bare_window: same window flags and renderer request as the game, one
  picture, then waiting): its peak RSS at 15 s and its CPU between 5 s and 15 s;
- the game (`--windowed`): the first mapped window, the first frame that is not one colour, its peak
  RSS at 15 s and CPU between 5 s and 15 s on the title (animated: balloons drift, the button
  pulses); then a click on Play, the longest frame of the title -> world map load (the frame
  probe's work times, LD_PRELOAD, over the 3 s from the click: the load and the map's fade-in),
  CPU and peak RSS on the world map (animated too) 15 s after the click;
- the game's map explorer (`--explore-map`), a screen on which nothing moves until it is touched:
  its CPU between 5 s and 15 s, the static screen.

It prints each figure's median over the rounds, and the decoded size of the font pages. The game's
own frame report (--stats) is not used, so that any build of the game can be measured the same way
(the one before a change too):

    bench/idle/measure.py --game build/mundora --tools build/bench [--rounds 5]
"""
import argparse
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

CLK_TCK = os.sysconf("SC_CLK_TCK")
# Stage positions of what the measurement taps, as fractions of the 1024x768 window: the title's Play
# button and the first level of the world map (the one a fresh game has unlocked).
PLAY_BUTTON = (0.5, 0.63)
# The title -> world map load, from the click on Play.
LOAD_SECONDS = 3


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / CLK_TCK  # utime + stime


def peak_rss_mib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) / 1024
    return float("nan")


def sleep_until(t):
    delay = t - time.monotonic()
    if delay > 0:
        time.sleep(delay)


class XServer:
    def __init__(self, width, height):
        for n in range(90, 200):
            if not os.path.exists(f"/tmp/.X11-unix/X{n}") and not os.path.exists(f"/tmp/.X{n}-lock"):
                break
        self.display = f":{n}"
        self.proc = subprocess.Popen(
            ["Xvfb", self.display, "-screen", "0", f"{width + 256}x{height + 256}x24", "-nolisten", "tcp"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 10
        while not os.path.exists(f"/tmp/.X11-unix/X{n}"):
            if time.monotonic() > deadline or self.proc.poll() is not None:
                raise SystemExit("measure: Xvfb did not start")
            time.sleep(0.05)

    def stop(self):
        self.proc.terminate()
        self.proc.wait()


class Run:
    """One program in a window of the virtual display, with a home of its own."""

    def __init__(self, display, tools, argv, window_name, frame_log=None):
        self.home = tempfile.mkdtemp(prefix="mundora-bench-")
        env = {k: v for k, v in os.environ.items() if not k.startswith(("SDL_", "XDG_"))}
        env.update(DISPLAY=display, HOME=self.home, XDG_DATA_HOME=os.path.join(self.home, "data"),
                   XDG_CONFIG_HOME=os.path.join(self.home, "config"),
                   XDG_CACHE_HOME=os.path.join(self.home, "cache"),
                   XDG_RUNTIME_DIR=self.home)
        if frame_log:
            env.update(LD_PRELOAD=os.path.join(tools, "libbench_frame_probe.so"), MUNDORA_FRAME_LOG=frame_log)
        self.window_name = window_name
        self.tools = tools
        self.display = display
        self.watch = subprocess.Popen([os.path.join(tools, "bench_x_probe"), "watch", window_name, "14"],
                                      stdout=subprocess.PIPE, text=True, env=env)
        time.sleep(0.2)  # the watcher listens before the window can map
        self.start = time.monotonic()
        self.log = open(os.path.join(self.home, "output.log"), "w")
        self.proc = subprocess.Popen(argv, env=env, stdout=self.log, stderr=subprocess.STDOUT)
        self.env = env

    def window_times(self):
        out, _ = self.watch.communicate(timeout=40)
        times = dict(line.split() for line in out.splitlines() if " " in line)
        return {k: (float(v) - self.start) * 1000 for k, v in times.items()}

    def at(self, seconds):
        sleep_until(self.start + seconds)
        if self.proc.poll() is not None:
            raise SystemExit(f"measure: {self.proc.args[0]} stopped early; see {self.log.name}")

    def click(self, fx, fy, width, height):
        subprocess.run([os.path.join(self.tools, "bench_x_probe"), "click", self.window_name,
                        str(int(fx * width)), str(int(fy * height))], env=self.env, check=True)
        return time.monotonic()

    def stop(self):
        self.proc.send_signal(signal.SIGTERM)
        try:
            self.proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        self.log.close()

    def output(self):
        with open(self.log.name, errors="replace") as f:
            return f.read()

    def cleanup(self):
        shutil.rmtree(self.home, ignore_errors=True)


def cpu_between(run, t0, t1):
    run.at(t0)
    c0, w0 = cpu_seconds(run.proc.pid), time.monotonic()
    run.at(t1)
    c1, w1 = cpu_seconds(run.proc.pid), time.monotonic()
    return 100 * (c1 - c0) / (w1 - w0)


def frames_between(path, t0, t1):
    """Work times (ms) of the frames that started between two monotonic times."""
    works = []
    with open(path) as f:
        for line in f:
            parts = line.split()
            if len(parts) == 2 and t0 <= float(parts[0]) <= t1:
                works.append(float(parts[1]))
    return works


def bare_round(display, tools, width, height):
    run = Run(display, tools, [os.path.join(tools, "bench_bare_window"), str(width), str(height)],
              "Bare SDL window")
    try:
        cpu = cpu_between(run, 5, 15)
        rss = peak_rss_mib(run.proc.pid)
        times = run.window_times()
        run.stop()
        renderer = [l for l in run.output().splitlines() if "renderer" in l]
        return {"rss": rss, "cpu": cpu, "mapped": times.get("mapped"), "drawn": times.get("drawn"),
                "renderer": renderer[0] if renderer else "?"}
    finally:
        run.stop()
        run.cleanup()


def game_round(display, tools, game, width, height):
    frame_log = tempfile.mktemp(prefix="mundora-frames-")
    data = tempfile.mkdtemp(prefix="mundora-data-")
    run = Run(display, tools, [game, "--windowed", "--screen", f"{width}x{height}", "--data-dir", data],
              "Mundora", frame_log)
    try:
        r = {}
        title_start = run.start + 5
        r["cpu_title"] = cpu_between(run, 5, 15)
        r["rss_title"] = peak_rss_mib(run.proc.pid)
        times = run.window_times()  # the watcher has given up by now if it saw nothing
        r["mapped"], r["drawn"] = times.get("mapped"), times.get("drawn")
        title_frames = frames_between(frame_log, title_start, time.monotonic())
        r["title_frames_per_s"] = len(title_frames) / 10
        clicked = run.click(*PLAY_BUTTON, width, height)
        load_end = clicked + LOAD_SECONDS
        sleep_until(clicked + 15)
        load = frames_between(frame_log, clicked, load_end)
        r["load_longest_ms"] = max(load) if load else float("nan")
        r["load_frames_over_20ms"] = sum(1 for w in load if w > 20)
        r["rss_worldmap"] = peak_rss_mib(run.proc.pid)
        c0, w0 = cpu_seconds(run.proc.pid), time.monotonic()
        sleep_until(w0 + 10)
        r["cpu_worldmap"] = 100 * (cpu_seconds(run.proc.pid) - c0) / (time.monotonic() - w0)
        run.stop()
        start_lines = [l for l in run.output().splitlines() if l.startswith("Renderer:")]
        r["log"] = start_lines[0] if start_lines else "(no start-up line naming the renderer)"
        return r
    finally:
        run.stop()
        run.cleanup()
        shutil.rmtree(data, ignore_errors=True)
        if os.path.exists(frame_log):
            os.unlink(frame_log)


def static_round(display, tools, game, width, height):
    data = tempfile.mkdtemp(prefix="mundora-data-")
    run = Run(display, tools, [game, "--explore-map", "--windowed", "--screen", f"{width}x{height}",
                               "--data-dir", data], "Mundora")
    try:
        cpu = cpu_between(run, 5, 15)
        rss = peak_rss_mib(run.proc.pid)
        run.stop()
        return {"cpu_static": cpu, "rss_static": rss}
    finally:
        run.stop()
        run.cleanup()
        shutil.rmtree(data, ignore_errors=True)


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    return int.from_bytes(head[16:20], "big"), int.from_bytes(head[20:24], "big")


def font_pages(game):
    """Decoded bytes (RGBA) of the font pages of the game's application directory, by scale."""
    out = {}
    root = os.path.join(os.path.dirname(game), "fonts")
    for scale in sorted(os.listdir(root)) if os.path.isdir(root) else []:
        total = 0
        for name in os.listdir(os.path.join(root, scale)):
            if name.endswith(".png"):
                w, h = png_size(os.path.join(root, scale, name))
                total += w * h * 4
        out[scale] = total
    return out


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--game", required=True, help="the mundora binary (its application directory beside it)")
    ap.add_argument("--tools", required=True, help="directory of bench_bare_window, bench_x_probe and "
                                                    "libbench_frame_probe.so (BUILD/bench)")
    ap.add_argument("--rounds", type=int, default=5)
    ap.add_argument("--screen", default="1024x768")
    args = ap.parse_args()
    width, height = (int(v) for v in args.screen.split("x"))
    if not shutil.which("Xvfb"):
        raise SystemExit("measure: Xvfb is missing (scripts/install-deps.sh installs it)")
    xserver = XServer(width, height)
    bares, games = [], []
    try:
        for i in range(args.rounds):
            bares.append(bare_round(xserver.display, args.tools, width, height))
            games.append(game_round(xserver.display, args.tools, os.path.abspath(args.game), width, height))
            games[-1].update(static_round(xserver.display, args.tools, os.path.abspath(args.game), width, height))
            b, g = bares[-1], games[-1]
            print(f"round {i + 1}: bare {b['rss']:.1f} MiB {b['cpu']:.1f} %; game title {g['rss_title']:.1f} MiB"
                  f" {g['cpu_title']:.1f} %, world map {g['rss_worldmap']:.1f} MiB {g['cpu_worldmap']:.1f} %,"
                  f" static {g['cpu_static']:.1f} %, longest load frame {g['load_longest_ms']:.1f} ms",
                  file=sys.stderr, flush=True)
    finally:
        xserver.stop()

    def med(rows, key):
        values = [r[key] for r in rows if r.get(key) is not None]
        return statistics.median(values) if values else float("nan")

    bare_rss = med(bares, "rss")
    print(f"Renderers: {bares[0]['renderer']}; game: {games[0]['log']}")
    print(f"medians of {args.rounds} rounds, window {args.screen}:")
    print(f"  bare SDL window: peak RSS {bare_rss:.1f} MiB, CPU {med(bares, 'cpu'):.1f} %, "
          f"mapped {med(bares, 'mapped'):.0f} ms")
    print(f"  game: window mapped {med(games, 'mapped'):.0f} ms, first non-uniform frame "
          f"{med(games, 'drawn'):.0f} ms")
    print(f"  title RSS above the bare window: {med(games, 'rss_title') - bare_rss:.1f} MiB "
          f"(peak {med(games, 'rss_title'):.1f} MiB)")
    print(f"  world map RSS above the bare window: {med(games, 'rss_worldmap') - bare_rss:.1f} MiB "
          f"(peak {med(games, 'rss_worldmap'):.1f} MiB)")
    print(f"  CPU on a static screen (the map explorer): {med(games, 'cpu_static'):.1f} %")
    print(f"  CPU on the title: {med(games, 'cpu_title'):.1f} % ({med(games, 'title_frames_per_s'):.0f} "
          f"frames/s)")
    print(f"  CPU on the world map: {med(games, 'cpu_worldmap'):.1f} %")
    print(f"  longest frame of the title -> world map load: {med(games, 'load_longest_ms'):.1f} ms "
          f"({med(games, 'load_frames_over_20ms'):.0f} frames over 20 ms in its {LOAD_SECONDS} s)")
    pages = font_pages(os.path.abspath(args.game))
    print("  font pages decoded: " + ", ".join(f"{s} {b / 1048576:.2f} MiB" for s, b in pages.items()))


if __name__ == "__main__":
    main()
