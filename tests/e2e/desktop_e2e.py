#!/usr/bin/env python3
"""The program on a desktop with no window manager, under Xvfb (1280 x 1024): the main
window is placed inside the screen and keeps its size at any QT_SCALE_FACTOR, and the
files named on the command line reach the play list, those of a second copy the play list
of the copy that runs.

    desktop_e2e.py <build dir> [--work DIR]"""
import argparse
import os
import shutil
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xsession as xs  # noqa: E402
from launch import relaunch_under_xvfb  # noqa: E402
from run_e2e import row_marked  # noqa: E402
from session import Session, wait_exit  # noqa: E402

SCREEN = (1280, 1024)
WINDOW = (929, 618)  # the skin and its status strip
SLOTS = 256
PATH_FIELD = 8 + SLOTS * (4 + 4 + 4 + 1024)  # the .mxp keeps each field for all slots together
BINARY = WORK = None


def playlist_paths(path):
    with open(path, "rb") as f:
        data = f.read()
    count = int.from_bytes(data[4:8], "little")
    return [data[PATH_FIELD + i * 1024:PATH_FIELD + (i + 1) * 1024].split(b"\0")[0].decode() for i in range(count)]


def write_wav(path, seconds=0.5):
    subprocess.run(["sox", "-n", "-r", "44100", "-c", "2", "-b", "16", path, "synth", str(seconds), "sine", "440"],
                   check=True)
    return path


class Desktop(unittest.TestCase):
    def session(self, name, extra_env=None):
        s = Session(BINARY, os.path.join(WORK, name), extra_env)
        self.addCleanup(s.stop)
        return s

    def start(self, s, args=()):
        s.log = open(os.path.join(s.work, "mixora2.log"), "w")
        s.process = subprocess.Popen([s.binary, *args], env=s.env, stdout=s.log, stderr=subprocess.STDOUT,
                                     cwd=s.work)
        main = s.main_window()
        s.wait_logo_gone()
        return main

    def test_window_placed_inside_the_screen_at_any_scale(self):
        for factor in ("1", "1.5", "2"):
            with self.subTest(scale=factor):
                s = self.session("scale-" + factor, {"QT_SCALE_FACTOR": factor})
                try:
                    main = self.start(s)
                    x, y, width, height = main.geometry()
                    scale = float(factor)
                    # The size follows the scale: the skin is never cropped nor squeezed.
                    self.assertLessEqual(abs(width - WINDOW[0] * scale), 1)
                    self.assertLessEqual(abs(height - WINDOW[1] * scale), 1)
                    # Centred in the screen (in its own points), the top-left corner kept on it.
                    logical = (int(SCREEN[0] / scale), int(SCREEN[1] / scale))
                    expected = [max(0, (logical[i] - WINDOW[i]) // 2) * scale for i in (0, 1)]
                    self.assertLessEqual(abs(x - expected[0]), 1, (x, y))
                    self.assertLessEqual(abs(y - expected[1]), 1, (x, y))
                    main.save(os.path.join(s.work, "window.png"))
                finally:
                    s.stop()  # the next factor's copy must not find this one running

    def test_files_of_the_command_line_and_of_a_second_copy_reach_the_play_list(self):
        s = self.session("files")
        own = write_wav(os.path.join(s.work, "own.wav"))
        second = write_wav(os.path.join(s.work, "second one.wav"))
        third = write_wav(os.path.join(s.work, "third.wav"))
        main = self.start(s, [own])
        # The second copy names one file relative to its working folder; it ends at once.
        copy = subprocess.run([s.binary, "second one.wav", third], env=s.env, cwd=s.work, capture_output=True,
                              text=True, timeout=30)
        self.assertEqual(copy.returncode, 0, copy.stderr)
        self.assertNotIn("already running", copy.stderr)
        self.assertEqual(xs.find_windows("^Mixora Already Running$"), [])
        # The handed-over files are the new, marked entries of the panel (rows 4 and 5).
        xs.wait_for("the second copy's files marked in the play list",
                    lambda: [row_marked(main.picture(), row) for row in (2, 3, 4, 5)] == [False, True, True, False],
                    15, 0.3)
        # Closing saves the changed play list: "Save Changes?" (Continue), then the note.
        main.close()
        question = xs.wait_window("^ Confirm Save$", 15)
        question.focus()
        xs.key("Tab", "Return")
        note = xs.wait_window("^ Save Playlist$", 15)
        note.focus()
        xs.key("Return")
        self.assertEqual(wait_exit(s.process, 30), 0)
        paths = playlist_paths(s.path("PLAYLIST", "Demo Playlist.mxp"))
        self.assertEqual(len(paths), 5, paths)
        self.assertEqual(paths[2:], [own, second, third])

    def test_a_second_start_without_files_still_says_a_copy_runs(self):
        s = self.session("plain")
        self.start(s)
        copy = subprocess.Popen([s.binary], env=s.env, cwd=s.work, stderr=subprocess.PIPE, text=True)
        message = xs.wait_window("^Mixora Already Running$", 15)
        message.focus()
        xs.key("Return")
        _, errors = copy.communicate(timeout=15)
        self.assertEqual(copy.returncode, 0)
        self.assertIn("already running", errors)


def main():
    global BINARY, WORK
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build", help="the build folder holding bin/mixora2")
    parser.add_argument("--work", help="folder for the run's data (default: <build>/e2e-desktop)")
    args = parser.parse_args()
    relaunch_under_xvfb()
    BINARY = os.path.join(os.path.abspath(args.build), "bin", "mixora2")
    WORK = os.path.abspath(args.work or os.path.join(args.build, "e2e-desktop"))
    shutil.rmtree(WORK, ignore_errors=True)
    os.makedirs(WORK)
    unittest.main(argv=[sys.argv[0], "-v"])


if __name__ == "__main__":
    main()
