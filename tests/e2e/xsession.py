"""The X side of the end-to-end run: finding the program's windows, real pointer and key
input through the XTEST extension (xdotool), window pictures (ImageMagick's import) and the
close request a window manager would send."""
import ctypes
import re
import subprocess
import time


class Timeout(Exception):
    pass


# (what, seconds waited) of every wait, for the run's record.
waits = []


def wait_for(what, condition, timeout, interval=0.1):
    """Polls condition() until it returns a true value, which is returned; raises Timeout
    with `what` when `timeout` seconds pass first."""
    began = time.monotonic()
    end = began + timeout
    while True:
        value = condition()
        if value:
            waits.append((what, time.monotonic() - began))
            return value
        if time.monotonic() > end:
            waits.append((what + " (timed out)", time.monotonic() - began))
            raise Timeout("timed out after %.0f s waiting for %s" % (timeout, what))
        time.sleep(interval)


def xdotool(*args, check=True):
    result = subprocess.run(["xdotool", *map(str, args)], capture_output=True, text=True)
    if check and result.returncode != 0 and "search" not in args:
        raise RuntimeError("xdotool %s failed: %s" % (" ".join(map(str, args)), result.stderr.strip()))
    return result.stdout


class Window:
    def __init__(self, wid):
        self.id = int(wid)

    def geometry(self):
        out = xdotool("getwindowgeometry", "--shell", self.id)
        values = dict(line.split("=", 1) for line in out.split() if "=" in line)
        return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])

    def name(self):
        return xdotool("getwindowname", self.id, check=False).rstrip("\n")

    def visible(self):
        out = subprocess.run(["xwininfo", "-id", str(self.id)], capture_output=True, text=True).stdout
        return "IsViewable" in out

    def focus(self):
        """Gives the window the keyboard focus (there is no window manager to do it on a
        click) and waits until the server reports it."""
        xdotool("windowfocus", self.id, check=False)
        wait_for("the focus on window %s" % self.id,
                 lambda: xdotool("getwindowfocus", check=False).strip() == str(self.id), 5, 0.02)

    def click(self, x, y, button=1, hold=0.12):
        """A real press and release at (x, y) of the window's client area. The press is held
        a little, because parts of the program poll the button on a 1 ms tick."""
        self.move(x, y)
        time.sleep(0.05)
        xdotool("mousedown", button)
        time.sleep(hold)
        xdotool("mouseup", button)
        time.sleep(0.05)

    def move(self, x, y):
        left, top, _, _ = self.geometry()
        pointer_to(left + x, top + y)

    def picture(self):
        """The window's pixels as they are on the screen."""
        data = subprocess.run(["import", "-window", str(self.id), "-depth", "8", "ppm:-"], capture_output=True, check=True).stdout
        return Picture.from_ppm(data)

    def save(self, path):
        subprocess.run(["import", "-window", str(self.id), path], check=True)

    def close(self):
        """Asks the window to close as a window manager does when its close box is
        clicked: a WM_DELETE_WINDOW client message."""
        send_delete_window(self.id)


def pointer_to(x, y):
    """Moves the pointer and waits until it is there. (xdotool's own wait never ends when
    the pointer is already at the place.)"""
    def at():
        out = xdotool("getmouselocation", "--shell")
        values = dict(line.split("=", 1) for line in out.split() if "=" in line)
        return int(values["X"]) == x and int(values["Y"]) == y
    if not at():
        xdotool("mousemove", x, y)
        wait_for("the pointer at (%d, %d)" % (x, y), at, 5, 0.01)


def find_windows(title_regex, visible=True):
    args = ["search"] + (["--onlyvisible"] if visible else []) + ["--name", title_regex]
    return [Window(w) for w in xdotool(*args).split()]


def wait_window(title_regex, timeout=20):
    """Waits until exactly one visible window has a title matching the regex."""
    def found():
        windows = [w for w in find_windows(title_regex) if w.visible()]
        return windows[0] if windows else None
    return wait_for("a window titled %r" % title_regex, found, timeout)


def wait_window_gone(window, timeout=20):
    wait_for("window %s to close" % window.id, lambda: not window.visible(), timeout)


def key(*names):
    for name in names:
        xdotool("key", name)
        time.sleep(0.06)


def type_text(text):
    xdotool("type", "--delay", 30, text)


def popup_at(x, y, slack=3):
    """The program's visible override-redirect window (a popup menu) whose top-left corner
    lies at (x, y) of the screen, or None."""
    tree = subprocess.run(["xwininfo", "-root", "-children"], capture_output=True, text=True).stdout
    for line in tree.splitlines():
        m = re.match(r"\s+(0x[0-9a-f]+) .*\(\"mixora2\".*\s(\d+)x(\d+)\+(-?\d+)\+(-?\d+)\s", line)
        if not m or abs(int(m.group(4)) - x) > slack or abs(int(m.group(5)) - y) > slack:
            continue
        info = subprocess.run(["xwininfo", "-id", m.group(1)], capture_output=True, text=True).stdout
        if "IsViewable" in info and "Override Redirect State: yes" in info:
            return Window(int(m.group(1), 16))
    return None


class Picture:
    def __init__(self, width, height, rgb):
        self.width, self.height, self.rgb = width, height, rgb

    @staticmethod
    def from_ppm(data):
        fields = []
        pos = 0
        while len(fields) < 4:
            while data[pos:pos + 1].isspace():
                pos += 1
            if data[pos:pos + 1] == b"#":
                pos = data.index(b"\n", pos)
                continue
            end = pos
            while not data[end:end + 1].isspace():
                end += 1
            fields.append(data[pos:end])
            pos = end
        if fields[0] != b"P6" or fields[3] != b"255":
            raise ValueError("not an 8-bit PPM picture")
        width, height = int(fields[1]), int(fields[2])
        return Picture(width, height, data[pos + 1:pos + 1 + width * height * 3])

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.rgb[i:i + 3])

    def region(self, left, top, width, height):
        rows = []
        for y in range(top, top + height):
            i = (y * self.width + left) * 3
            rows.append(self.rgb[i:i + width * 3])
        return b"".join(rows)

    def count_pixels(self, left, top, width, height, test):
        data = self.region(left, top, width, height)
        return sum(1 for i in range(0, len(data), 3) if test(data[i], data[i + 1], data[i + 2]))


def region_difference(a, b):
    """Mean absolute difference of two equally sized byte regions."""
    return sum(abs(x - y) for x, y in zip(a, b)) / max(1, len(a))


def find_thumb(picture, template, left, top, span):
    """The x in [left, left + span] where the template rows (a list of byte rows, each
    3 bytes a pixel) match the picture best."""
    width = len(template[0]) // 3
    best_x, best = left, None
    for x in range(left, left + span + 1):
        score = 0
        for dy, row in enumerate(template):
            i = ((top + dy) * picture.width + x) * 3
            score += region_difference(picture.rgb[i:i + width * 3], row)
        if best is None or score < best:
            best_x, best = x, score
    return best_x


_x11 = None


def send_delete_window(window_id):
    global _x11
    if _x11 is None:
        _x11 = ctypes.CDLL("libX11.so.6")
        _x11.XOpenDisplay.restype = ctypes.c_void_p
        _x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        _x11.XInternAtom.restype = ctypes.c_ulong
        _x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        _x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
        _x11.XFlush.argtypes = [ctypes.c_void_p]
        _x11.XCloseDisplay.argtypes = [ctypes.c_void_p]

    class ClientMessage(ctypes.Structure):
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                    ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                    ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]

    class Event(ctypes.Union):
        _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]

    display = _x11.XOpenDisplay(None)
    if not display:
        raise RuntimeError("cannot open the X display")
    event = Event()
    event.xclient.type = 33  # ClientMessage
    event.xclient.window = window_id
    event.xclient.message_type = _x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
    event.xclient.format = 32
    event.xclient.data[0] = _x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
    event.xclient.data[1] = 0  # CurrentTime
    _x11.XSendEvent(display, window_id, 0, 0, ctypes.byref(event))
    _x11.XFlush(display)
    _x11.XCloseDisplay(display)
