#!/usr/bin/env python3
"""The installed program: `cmake --install` into a temporary DESTDIR lays out the FHS tree,
its desktop entry and AppStream data pass their validators, the icons have their sizes,
and the installed bin/mixora2 finds its tempo library in ../lib/mixora/ and starts headless.

    install_tree_test.py <build dir>"""
import fcntl
import os
import re
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import unittest
import xml.etree.ElementTree as ET

BUILD = None
SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256, 512)


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    assert head[:8] == b"\x89PNG\r\n\x1a\n", path
    return struct.unpack(">II", head[16:24])


def desktop_entry(path):
    entry = {}
    with open(path) as f:
        for line in f:
            if "=" in line and not line.startswith("#"):
                key, value = line.rstrip("\n").split("=", 1)
                entry[key] = value
    return entry


class InstalledTree(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dest = tempfile.mkdtemp(prefix="mixora-install-")
        env = dict(os.environ, DESTDIR=cls.dest)
        subprocess.run(["cmake", "--install", BUILD, "--prefix", "/usr"], env=env, check=True,
                       stdout=subprocess.DEVNULL)
        cls.usr = os.path.join(cls.dest, "usr")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.dest, ignore_errors=True)

    def path(self, relative):
        return os.path.join(self.usr, relative)

    def test_the_tree_holds_every_file(self):
        for relative in ("bin/mixora2", "lib/mixora/libtempoprobe.so", "share/applications/mixora.desktop",
                         "share/metainfo/org.mixora.Mixora.metainfo.xml", "share/doc/mixora/guide.html",
                         "share/man/man1/mixora2.1", "share/icons/hicolor/scalable/apps/mixora.svg"):
            with self.subTest(file=relative):
                self.assertTrue(os.path.isfile(self.path(relative)))
        self.assertTrue(os.access(self.path("bin/mixora2"), os.X_OK))
        # Nothing lands outside the prefix, nothing of the build beside the program.
        self.assertEqual(os.listdir(self.dest), ["usr"])
        self.assertEqual(sorted(os.listdir(self.path("bin"))), ["mixora2"])
        # Every picture the guide shows is installed beside it.
        with open(self.path("share/doc/mixora/guide.html")) as f:
            guide = f.read()
        pictures = [part.split('"')[0] for part in guide.split('src="')[1:]]
        self.assertTrue(pictures)
        for picture in pictures:
            self.assertTrue(os.path.isfile(self.path("share/doc/mixora/" + picture)), picture)

    def test_icons_have_their_sizes(self):
        for size in ICON_SIZES:
            with self.subTest(size=size):
                self.assertEqual(png_size(self.path("share/icons/hicolor/%dx%d/apps/mixora.png" % (size, size))),
                                 (size, size))
        svg = ET.parse(self.path("share/icons/hicolor/scalable/apps/mixora.svg")).getroot()
        self.assertTrue(svg.tag.endswith("svg"))
        self.assertEqual(svg.get("viewBox"), "0 0 256 256")
        self.assertGreater(len(list(svg.iter())), 20, "the record is drawn, not an empty picture")

    def test_desktop_entry_and_appstream_data_validate(self):
        desktop = self.path("share/applications/mixora.desktop")
        result = subprocess.run(["desktop-file-validate", desktop], capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertEqual(result.stdout + result.stderr, "", "no warnings either")
        metainfo = self.path("share/metainfo/org.mixora.Mixora.metainfo.xml")
        result = subprocess.run(["appstreamcli", "validate", "--no-net", metainfo], capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

        entry = desktop_entry(desktop)
        self.assertEqual(entry["Exec"], "mixora2 %F")
        self.assertTrue(os.path.isfile(self.path("bin/" + entry["Exec"].split()[0])))
        self.assertEqual(entry["GenericName"], "DJ Mixing Software")
        self.assertEqual(entry["Categories"], "AudioVideo;Audio;Mixer;Music;")
        self.assertTrue(os.path.isfile(self.path("share/icons/hicolor/48x48/apps/%s.png" % entry["Icon"])))
        types = set(entry["MimeType"].rstrip(";").split(";"))
        for kind in ("audio/mpeg", "audio/x-wav", "audio/x-ms-wma", "audio/flac", "audio/ogg", "audio/opus",
                     "audio/mp4", "audio/aac", "audio/x-aiff", "audio/x-wavpack", "audio/x-ape"):
            self.assertIn(kind, types)

        # Every extension of the program's list of audio types has a type the entry claims,
        # as the desktop's MIME database maps them.
        with open(os.path.join(SOURCE, "engine", "AudioFileTypes.h")) as f:
            extensions = re.findall(r'"([a-z0-9]+)"', "".join(re.findall(r'\{"[A-Z0-9]+", "[^"]*", \{([^}]*)\}', f.read())))
        self.assertIn("flac", extensions)
        globs = "/usr/share/mime/globs2"
        self.assertTrue(os.path.exists(globs), "the MIME database (shared-mime-info) is missing")
        with open(globs) as f:
            known = [line.strip().split(":")[1:3] for line in f if not line.startswith("#")]
        for extension in extensions:
            claimed = {kind for kind, glob in known if glob == "*." + extension}
            self.assertTrue(claimed & types, "no type of *.%s in MimeType (the database has %s)"
                            % (extension, sorted(claimed)))

        component = ET.parse(metainfo).getroot()
        self.assertEqual(component.find("launchable").text, "mixora.desktop")
        self.assertEqual(component.find("icon").text, entry["Icon"])
        shots = component.findall("screenshots/screenshot/image")
        self.assertGreaterEqual(len(shots), 3)
        for shot in shots:
            name = shot.text.rsplit("/", 1)[1]
            self.assertTrue(os.path.isfile(self.path("share/doc/mixora/screenshots/" + name)), name)

    def test_man_page_names_options_environment_and_files(self):
        with open(self.path("share/man/man1/mixora2.1")) as f:
            page = f.read()
        self.assertNotIn("@", page, "every placeholder is filled")
        for word in ("\\-\\-help", "\\-\\-version", "MIXORA_HOME", "MIXORA_AUDIO", "XDG_MUSIC_DIR", "settings.dat",
                     "/usr/share/doc/mixora/guide.html", "/usr/lib/mixora/libtempoprobe.so"):
            self.assertIn(word, page)
        if shutil.which("groff"):
            result = subprocess.run(["groff", "-man", "-ww", "-z", self.path("share/man/man1/mixora2.1")],
                                    capture_output=True, text=True)
            self.assertEqual(result.stderr, "")

    def test_installed_program_finds_its_tempo_library(self):
        result = subprocess.run([self.path("bin/mixora2"), "--version"], capture_output=True, text=True, timeout=30,
                                env=dict(os.environ, DISPLAY="", QT_QPA_PLATFORM=""))
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("tempo library: " + self.path("lib/mixora/libtempoprobe.so"), result.stdout)
        # The same program on its own finds none: the library above came from ../lib/mixora/.
        with tempfile.TemporaryDirectory() as alone:
            shutil.copy(self.path("bin/mixora2"), alone)
            result = subprocess.run([os.path.join(alone, "mixora2"), "--version"], capture_output=True, text=True,
                                    timeout=30)
            self.assertIn("tempo library: not found", result.stdout)

    def test_installed_program_starts_headless_and_ends_on_request(self):
        home = tempfile.mkdtemp(prefix="mixora-installed-home-")
        env = dict(os.environ, MIXORA_HOME=home, MIXORA_AUDIO="virtual", QT_QPA_PLATFORM="offscreen")
        command = [self.path("bin/mixora2")]
        # The single-instance name is per machine: take turns with the other tests that
        # start the program, and use a network namespace of our own where one can be had.
        if subprocess.run(["unshare", "-rn", "true"], capture_output=True).returncode == 0:
            command = ["unshare", "-rn"] + command
        with open("/tmp/mixora-program-tests.lock", "a") as turn:
            fcntl.flock(turn, fcntl.LOCK_EX)
            program = subprocess.Popen(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
            try:
                deadline = time.monotonic() + 60
                while not os.path.exists(os.path.join(home, "fts.000")) and time.monotonic() < deadline:
                    self.assertIsNone(program.poll(), "the program ended while starting")
                    time.sleep(0.1)
                self.assertTrue(os.path.exists(os.path.join(home, "fts.000")), "the first run finished")
                time.sleep(1.5)
                self.assertIsNone(program.poll(), "the program runs")
                program.send_signal(signal.SIGTERM)
                _, errors = program.communicate(timeout=30)
            finally:
                if program.poll() is None:
                    program.kill()
                    program.wait()
        self.assertEqual(program.returncode, 0, errors)
        self.assertNotIn("already running", errors)
        self.assertEqual(os.path.getsize(os.path.join(home, "settings.dat")), 50720)
        shutil.rmtree(home, ignore_errors=True)


if __name__ == "__main__":
    BUILD = os.path.abspath(sys.argv.pop(1))
    unittest.main()
