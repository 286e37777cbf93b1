"""The checks of the bot and the kill test: what they must take as lost or damaged, and what not."""

import json
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "tools", "playbot"))
import killtest  # noqa: E402
import playbot  # noqa: E402

BEFORE = {"currentLevel": 3, "lastUnlockedLevel": 3, "xp": 1, "tutorials": ["DragLevelTuto", "QuizzLevelTuto"],
          "levels": [{"score": 3}, {"score": 1}, {"score": 2}]}


def changed(**fields):
    r = json.loads(json.dumps(BEFORE))
    r.update(fields)
    return r


class SuccessorTest(unittest.TestCase):
    def test_a_record_that_keeps_everything_won_follows(self):
        for name, after in [
            ("the same", BEFORE),
            ("a better score and the next level", changed(levels=[{"score": 3}, {"score": 2}, {"score": 2},
                                                                  {"score": 1}], lastUnlockedLevel=4)),
            ("an earlier level chosen again", changed(currentLevel=1)),
            ("one more tutorial and form", changed(xp=2, tutorials=BEFORE["tutorials"] + ["PrecisionLevelTuto"])),
        ]:
            with self.subTest(name):
                playbot.check_successor(BEFORE, after)

    def test_anything_won_taken_back_is_lost(self):
        for name, after in [
            ("a lower score", changed(levels=[{"score": 3}, {"score": 0}, {"score": 2}])),
            ("a level's result gone", changed(levels=[{"score": 3}, None, {"score": 2}])),
            ("fewer levels", changed(levels=[{"score": 3}])),
            ("a level locked again", changed(lastUnlockedLevel=2)),
            ("a form lost", changed(xp=0)),
            ("a tutorial forgotten", changed(tutorials=["QuizzLevelTuto"])),
        ]:
            with self.subTest(name), self.assertRaisesRegex(playbot.BotError, "progress lost"):
                playbot.check_successor(BEFORE, after)


class AfterKillTest(unittest.TestCase):
    def setUp(self):
        self._dir = tempfile.TemporaryDirectory(prefix="mundora-playbot-checks-%d-" % os.getpid())
        self.dir = self._dir.name
        self.history = [playbot.canonical(BEFORE)]

    def tearDown(self):
        self._dir.cleanup()

    def write(self, name, text):
        with open(os.path.join(self.dir, name), "w") as f:
            f.write(text)

    def test_the_last_record_seen_or_a_later_one_recovers(self):
        self.write(playbot.PROGRESS_FILE, json.dumps(BEFORE, indent=2))
        self.assertEqual(killtest.check_after_kill(self.dir, self.history, []), "same")
        self.write(playbot.PROGRESS_FILE, json.dumps(changed(lastUnlockedLevel=4)))
        self.write(playbot.PROGRESS_FILE + ".tmp", '{"currentLev')  # a save the kill cut short
        self.assertEqual(killtest.check_after_kill(self.dir, self.history, []), "newer")

    def test_lost_and_damaged_records_fail(self):
        for name, files, pattern in [
            ("no record", {}, "lost: no progress record"),
            ("a truncated record", {playbot.PROGRESS_FILE: json.dumps(BEFORE)[:40]}, "not valid JSON"),
            ("an empty record", {playbot.PROGRESS_FILE: ""}, "not valid JSON"),
            ("not an object", {playbot.PROGRESS_FILE: "[1, 2]"}, "not a JSON object"),
            ("an older record", {playbot.PROGRESS_FILE: json.dumps(changed(lastUnlockedLevel=1))}, "progress lost"),
            ("a file set aside", {playbot.PROGRESS_FILE: json.dumps(BEFORE),
                                  playbot.PROGRESS_FILE + ".corrupt": "x"}, "damaged: files set aside"),
            ("an achievement lost", {playbot.PROGRESS_FILE: json.dumps(BEFORE),
                                     playbot.ACHIEVEMENTS_FILE: '{"unlockedAchievements": ["b"]}'}, "lost: achievements"),
        ]:
            with self.subTest(name):
                for n in os.listdir(self.dir):
                    os.remove(os.path.join(self.dir, n))
                for n, text in files.items():
                    self.write(n, text)
                with self.assertRaisesRegex(playbot.BotError, pattern):
                    killtest.check_after_kill(self.dir, self.history, ["a", "b"])


if __name__ == "__main__":
    unittest.main()
