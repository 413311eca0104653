"""One run of the real mixora2 under the X server of DISPLAY: a fresh data folder and home,
the virtual sound device capturing the master output, and a stand-in for the desktop's
browser opener (the machine has no browser) that notes what the program asked it to open."""
import os
import shutil
import signal
import subprocess
import time

import xsession as xs

MAIN_TITLE = "^Mixora 2.2$"


class Session:
    def __init__(self, binary, work, extra_env=None, home="home", data="mixora"):
        self.binary = os.path.abspath(binary)
        self.work = os.path.abspath(work)
        if os.path.exists(self.work):
            shutil.rmtree(self.work)
        self.home = os.path.normpath(os.path.join(self.work, home))
        self.data = os.path.normpath(os.path.join(self.work, data)) + "/"
        self.capture = os.path.join(self.work, "capture.wav")
        self.opened_log = os.path.join(self.work, ".opened.txt")
        tools = os.path.join(self.work, ".tools")
        for folder in (self.home, self.data, tools, os.path.join(self.work, ".runtime")):
            os.makedirs(folder, exist_ok=True)
        os.chmod(os.path.join(self.work, ".runtime"), 0o700)
        opener = os.path.join(tools, "xdg-open")
        with open(opener, "w") as f:
            f.write('#!/bin/sh\nprintf "%%s\\n" "$*" >> "%s"\n' % self.opened_log)
        os.chmod(opener, 0o755)
        self.env = dict(os.environ)
        for name in ("QT_QPA_PLATFORM", "MIXORA_CD_IMAGE", "MIXORA_BURN_IMAGE", "MIXORA_AUX_IN"):
            self.env.pop(name, None)
        self.env.update({
            "HOME": self.home,
            "MIXORA_HOME": self.data,
            "MIXORA_AUDIO": "virtual",
            "MIXORA_AUDIO_CAPTURE": self.capture,
            "XDG_RUNTIME_DIR": os.path.join(self.work, ".runtime"),
            "PATH": tools + os.pathsep + os.environ.get("PATH", ""),
        })
        self.env.update(extra_env or {})
        self.process = None
        self.log = None

    def path(self, *parts):
        return os.path.join(self.data, *parts)

    def start(self):
        self.log = open(os.path.join(self.work, "mixora2.log"), "w")
        self.process = subprocess.Popen([self.binary], env=self.env, stdout=self.log, stderr=subprocess.STDOUT,
                                        cwd=self.work)
        return self.process.pid

    def running(self):
        return self.process is not None and self.process.poll() is None

    def main_window(self, timeout=30):
        return xs.wait_window(MAIN_TITLE, timeout)

    def wait_logo_gone(self, timeout=20):
        """The start-up logo is a topmost 563 x 238 window over the middle of the skin; input
        waits until it has closed itself."""
        def gone():
            tree = subprocess.run(["xwininfo", "-root", "-children"], capture_output=True, text=True).stdout
            for line in tree.splitlines():
                if '("mixora2"' in line and " 563x238+" in line:
                    wid = int(line.split()[0], 16)
                    if xs.Window(wid).visible():
                        return False
            return True
        xs.wait_for("the start-up logo to close", gone, timeout)

    def stop(self):
        """Ends the program if it still runs (after a failed step)."""
        if self.running():
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(15)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        if self.log:
            self.log.close()
            self.log = None

    def opened(self):
        if not os.path.exists(self.opened_log):
            return []
        with open(self.opened_log) as f:
            return [line.strip() for line in f if line.strip()]

    def screenshot(self, name):
        """A picture of the whole screen for the record of a failed step."""
        path = os.path.join(self.work, name)
        subprocess.run(["import", "-window", "root", path], capture_output=True)
        return path


def wait_exit(process, timeout):
    end = time.monotonic() + timeout
    while process.poll() is None:
        if time.monotonic() > end:
            raise xs.Timeout("the program did not end within %.0f s" % timeout)
        time.sleep(0.1)
    return process.returncode
