"""A private X display for end-to-end runs of the desktop program.

Xvfb picks a free display number itself (-displayfd); trayer is the notification
area; openbox, where a run asks for it, the window manager; xdotool gives real
(XTEST) mouse and keyboard input.  What xdotool cannot do, window lookup, close
requests and screenshots, goes through libX11 with ctypes, so the harness needs
nothing beyond the Python standard library.
"""

import argparse
import ctypes
import ctypes.util
import json
import os
import re
import shutil
import signal
import struct
import subprocess
import tempfile
import time
import zlib

SKIP = 77  # ctest's SKIP_RETURN_CODE for these tests


class Failure(Exception):
    """A check of the run did not hold."""


def wait_for(what, predicate, timeout=10.0, interval=0.05):
    """Polls predicate until it returns something true; returns that, or raises."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure("timed out after %.1f s waiting for %s" % (timeout, what))
        time.sleep(interval)


def missing_tools(extra=()):
    return [tool for tool in ("Xvfb", "trayer", "xdotool", "dbus-daemon") + tuple(extra)
            if shutil.which(tool) is None]


# ---------------------------------------------------------------- pictures

class Picture:
    """An RGB picture: width, height and 3 bytes a pixel, rows top to bottom."""

    def __init__(self, width, height, rgb):
        self.width, self.height, self.rgb = width, height, rgb

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.rgb[i:i + 3])

    def crop(self, x, y, w, h):
        x0, y0 = max(0, x), max(0, y)
        x1, y1 = min(self.width, x + w), min(self.height, y + h)
        rows = [self.rgb[(r * self.width + x0) * 3:(r * self.width + x1) * 3] for r in range(y0, y1)]
        return Picture(x1 - x0, y1 - y0, b"".join(rows))

    def scaled(self, factor):
        rows = []
        for r in range(self.height):
            row = self.rgb[r * self.width * 3:(r + 1) * self.width * 3]
            wide = b"".join(row[i:i + 3] * factor for i in range(0, len(row), 3))
            rows.extend([wide] * factor)
        return Picture(self.width * factor, self.height * factor, b"".join(rows))

    def count(self, near, tolerance=0):
        """Pixels whose colour is within tolerance of near, channel by channel."""
        n = 0
        rgb = self.rgb
        for i in range(0, len(rgb), 3):
            if (abs(rgb[i] - near[0]) <= tolerance and abs(rgb[i + 1] - near[1]) <= tolerance
                    and abs(rgb[i + 2] - near[2]) <= tolerance):
                n += 1
        return n

    def colours(self):
        return {tuple(self.rgb[i:i + 3]) for i in range(0, len(self.rgb), 3)}

    def save_png(self, path):
        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

        stride = self.width * 3
        raw = b"".join(b"\0" + self.rgb[r * stride:(r + 1) * stride] for r in range(self.height))
        png = (b"\x89PNG\r\n\x1a\n"
               + chunk(b"IHDR", struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0))
               + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))
        with open(path, "wb") as f:
            f.write(png)


# ---------------------------------------------------------------- libX11

class _XClientMessageEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("l", ctypes.c_long * 5)]


class _XEvent(ctypes.Union):
    _fields_ = [("xclient", _XClientMessageEvent), ("pad", ctypes.c_long * 24)]


class _XWindowAttributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int),
                ("height", ctypes.c_int), ("border_width", ctypes.c_int), ("depth", ctypes.c_int),
                ("visual", ctypes.c_void_p), ("root", ctypes.c_ulong), ("class_", ctypes.c_int),
                ("bit_gravity", ctypes.c_int), ("win_gravity", ctypes.c_int),
                ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
                ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int),
                ("colormaps_installed", ctypes.c_int), ("colormap", ctypes.c_ulong),
                ("map_installed", ctypes.c_int), ("map_state", ctypes.c_int),
                ("all_event_masks", ctypes.c_long), ("your_event_mask", ctypes.c_long),
                ("do_not_propagate_mask", ctypes.c_long), ("override_redirect", ctypes.c_int),
                ("screen", ctypes.c_void_p)]


class _XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_ubyte)),
                ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                ("bits_per_pixel", ctypes.c_int), ("red_mask", ctypes.c_ulong),
                ("green_mask", ctypes.c_ulong), ("blue_mask", ctypes.c_ulong)]


_ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
_IsViewable = 2
_ZPixmap = 2
_ClientMessage = 33


class Window:
    def __init__(self, wid, name, x, y, width, height, viewable):
        self.id, self.name = wid, name
        self.x, self.y, self.width, self.height, self.viewable = x, y, width, height, viewable

    def centre(self):
        return self.x + self.width // 2, self.y + self.height // 2

    def __repr__(self):
        return "Window(0x%x %r %dx%d+%d+%d%s)" % (self.id, self.name, self.width, self.height,
                                                  self.x, self.y, "" if self.viewable else " hidden")


class X11:
    """The few Xlib calls the harness needs.  X errors (a window that went away
    between two calls) are ignored instead of ending the process."""

    def __init__(self, display):
        path = ctypes.util.find_library("X11") or "libX11.so.6"
        self.lib = lib = ctypes.CDLL(path)
        lib.XOpenDisplay.restype = ctypes.c_void_p
        lib.XOpenDisplay.argtypes = [ctypes.c_char_p]
        lib.XDefaultRootWindow.restype = ctypes.c_ulong
        lib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        lib.XInternAtom.restype = ctypes.c_ulong
        lib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        lib.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                                   ctypes.POINTER(ctypes.c_ulong),
                                   ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                                   ctypes.POINTER(ctypes.c_uint)]
        lib.XFetchName.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_char_p)]
        lib.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong,
                                             ctypes.POINTER(_XWindowAttributes)]
        lib.XTranslateCoordinates.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong,
                                              ctypes.c_int, ctypes.c_int,
                                              ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int),
                                              ctypes.POINTER(ctypes.c_ulong)]
        lib.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                                   ctypes.POINTER(_XEvent)]
        lib.XGetImage.restype = ctypes.POINTER(_XImage)
        lib.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                  ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        lib.XFree.argtypes = [ctypes.c_void_p]
        lib.XGetWindowProperty.argtypes = [
            ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long, ctypes.c_long,
            ctypes.c_int, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_int),
            ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_ulong),
            ctypes.POINTER(ctypes.POINTER(ctypes.c_ubyte))]
        lib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        lib.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self._on_error = _ERROR_HANDLER(lambda display, event: 0)
        lib.XSetErrorHandler(self._on_error)
        self.display = lib.XOpenDisplay(display.encode())
        if not self.display:
            raise Failure("cannot open display %s" % display)
        self.root = lib.XDefaultRootWindow(self.display)

    def close(self):
        if self.display:
            self.lib.XCloseDisplay(self.display)
            self.display = None

    def children(self, wid):
        root, parent = ctypes.c_ulong(), ctypes.c_ulong()
        kids, n = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
        if not self.lib.XQueryTree(self.display, wid, ctypes.byref(root), ctypes.byref(parent),
                                   ctypes.byref(kids), ctypes.byref(n)):
            return []
        out = [kids[i] for i in range(n.value)]
        if kids:
            self.lib.XFree(kids)
        return out

    def window(self, wid):
        """The window's name, absolute position, size and whether it is on screen;
        None when it is gone."""
        attrs = _XWindowAttributes()
        if not self.lib.XGetWindowAttributes(self.display, wid, ctypes.byref(attrs)):
            return None
        x, y, child = ctypes.c_int(), ctypes.c_int(), ctypes.c_ulong()
        self.lib.XTranslateCoordinates(self.display, wid, self.root, 0, 0, ctypes.byref(x),
                                       ctypes.byref(y), ctypes.byref(child))
        name = ctypes.c_char_p()
        text = None
        if self.lib.XFetchName(self.display, wid, ctypes.byref(name)) and name.value is not None:
            text = name.value.decode("utf-8", "replace")
            self.lib.XFree(name)
        return Window(wid, text, x.value, y.value, attrs.width, attrs.height,
                      attrs.map_state == _IsViewable)

    def top_levels(self):
        found = (self.window(w) for w in self.children(self.root))
        return [w for w in found if w is not None]

    def clients(self):
        """The programs' top-level windows: the children of the root window, and
        under a window manager the windows inside its frames."""
        out = []
        for top in self.top_levels():
            if top.name is not None:
                out.append(top)
                continue
            for child in self.children(top.id):
                info = self.window(child)
                if info is None:
                    continue
                if info.name is None:  # openbox puts the client one frame deeper
                    for inner in self.children(child):
                        inner_info = self.window(inner)
                        if inner_info is not None and inner_info.name is not None:
                            out.append(inner_info)
                else:
                    out.append(info)
        return out

    def find(self, name, viewable=True):
        """Top-level windows whose whole name matches the pattern."""
        pattern = re.compile(name)
        return [w for w in self.clients()
                if w.name is not None and pattern.fullmatch(w.name) and (w.viewable or not viewable)]

    def _property(self, wid, name, want_format):
        """A window property's items when they have the given format (8 or 32 bits)."""
        atom = self.lib.XInternAtom(self.display, name.encode(), 0)
        actual, fmt = ctypes.c_ulong(), ctypes.c_int()
        count, after = ctypes.c_ulong(), ctypes.c_ulong()
        data = ctypes.POINTER(ctypes.c_ubyte)()
        if self.lib.XGetWindowProperty(self.display, wid, atom, 0, 1024, 0, 0, ctypes.byref(actual),
                                       ctypes.byref(fmt), ctypes.byref(count), ctypes.byref(after),
                                       ctypes.byref(data)) != 0 or not data:
            return None
        try:
            if fmt.value != want_format:
                return None
            if want_format == 8:
                return ctypes.string_at(data, count.value)
            longs = ctypes.cast(data, ctypes.POINTER(ctypes.c_long))  # Xlib hands 32-bit items as longs
            return [longs[i] for i in range(count.value)]
        finally:
            self.lib.XFree(data)

    def property_cardinals(self, wid, name):
        """A window property of 32-bit values (WM_STATE, _NET_FRAME_EXTENTS ...)."""
        return self._property(wid, name, 32) or []

    def property_texts(self, wid, name):
        """A window property of NUL-separated texts (WM_CLASS ...)."""
        raw = self._property(wid, name, 8)
        return [t.decode("utf-8", "replace") for t in raw.split(b"\0") if t] if raw else []

    def iconic(self, wid):
        """Whether the window manager holds the window minimised (WM_STATE Iconic)."""
        state = self.property_cardinals(wid, "WM_STATE")
        return bool(state) and state[0] == 3

    def descendants(self, wid):
        out = []
        for child in self.children(wid):
            info = self.window(child)
            if info is not None:
                out.append(info)
                out.extend(self.descendants(child))
        return out

    def close_request(self, wid):
        """What a window manager sends when the user clicks a window's close box."""
        event = _XEvent()
        event.xclient.type = _ClientMessage
        event.xclient.window = wid
        event.xclient.message_type = self.lib.XInternAtom(self.display, b"WM_PROTOCOLS", 0)
        event.xclient.format = 32
        event.xclient.l[0] = self.lib.XInternAtom(self.display, b"WM_DELETE_WINDOW", 0)
        event.xclient.l[1] = 0  # CurrentTime
        self.lib.XSendEvent(self.display, wid, 0, 0, ctypes.byref(event))
        self.lib.XSync(self.display, 0)

    def grab(self, x=0, y=0, width=None, height=None):
        """A screenshot of part of the screen as a Picture."""
        root = self.window(self.root)
        width = root.width - x if width is None else width
        height = root.height - y if height is None else height
        image = self.lib.XGetImage(self.display, self.root, x, y, width, height, 0xFFFFFFFF, _ZPixmap)
        if not image:
            raise Failure("cannot read the screen")
        try:
            im = image.contents
            if im.bits_per_pixel != 32:
                raise Failure("unexpected screen format: %d bits a pixel" % im.bits_per_pixel)
            raw = ctypes.string_at(im.data, im.bytes_per_line * im.height)
            rgb = bytearray(width * height * 3)
            for row in range(height):
                line = raw[row * im.bytes_per_line:row * im.bytes_per_line + width * 4]
                out = row * width * 3
                rgb[out:out + width * 3:3] = line[2::4]      # little-endian BGRX
                rgb[out + 1:out + width * 3:3] = line[1::4]
                rgb[out + 2:out + width * 3:3] = line[0::4]
            return Picture(width, height, bytes(rgb))
        finally:
            self.lib.XFree(image.contents.data)
            self.lib.XFree(image)


# ---------------------------------------------------------------- the session

class Session:
    """Xvfb with trayer (and openbox where asked) on a display of its own, and the
    processes started on it."""

    def __init__(self, out_dir, width=1280, height=1024, tray=True, window_manager=False,
                 env=None, bus=True):
        self.out_dir = out_dir
        os.makedirs(out_dir, exist_ok=True)
        self.processes = []
        self.shot = 0
        self.bus_dir = tempfile.mkdtemp(prefix="skyticker-e2e-bus-")
        self.bus_address = None
        read_end, write_end = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "%dx%dx24" % (width, height),
             "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL,
            stderr=open(os.path.join(out_dir, "xvfb.log"), "w"))
        os.close(write_end)
        number = b""
        deadline = time.monotonic() + 15
        while not number.endswith(b"\n") and time.monotonic() < deadline:
            piece = os.read(read_end, 16)
            if not piece:
                break
            number += piece
        os.close(read_end)
        if not number.strip().isdigit():
            self.xvfb.kill()
            raise Failure("Xvfb did not start")
        self.display = ":" + number.strip().decode()
        self.env = dict(os.environ, DISPLAY=self.display, QT_QPA_PLATFORM="xcb")
        for name in ("DBUS_SESSION_BUS_ADDRESS", "WAYLAND_DISPLAY", "QT_SCALE_FACTOR",
                     "QT_SCREEN_SCALE_FACTORS", "QT_AUTO_SCREEN_SCALE_FACTOR", "XAUTHORITY"):
            self.env.pop(name, None)
        if bus:
            self.bus_address = self.start_bus()
        else:
            # A bare window manager has no session bus, and the program must not start
            # one of its own (libdbus would autolaunch one on the X display).
            self.env["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=" + os.path.join(self.bus_dir, "none")
        self.env.update(env or {})
        self.x = X11(self.display)
        self.wm = None
        if window_manager:
            config = os.path.join(os.path.dirname(os.path.abspath(__file__)), "openbox-rc.xml")
            self.wm = self.start(["openbox", "--sm-disable", "--config-file", config], log="openbox.log")
            wait_for("openbox to manage the screen", self._wm_running, timeout=10)
        self.trayer = self.tray_panel = None
        if tray:
            self.start_tray()

    def start_bus(self):
        """A session bus of the run's own, as every desktop has, on a socket in a
        folder of the run; its address goes into the environment of what starts later."""
        socket = os.path.join(self.bus_dir, "bus")
        self.start(["dbus-daemon", "--session", "--nofork", "--nopidfile",
                    "--address=unix:path=" + socket], log="dbus-daemon.log")
        wait_for("the private session bus", lambda: os.path.exists(socket), timeout=10)
        address = "unix:path=" + socket
        self.env["DBUS_SESSION_BUS_ADDRESS"] = address
        return address

    def _wm_running(self):
        return bool(self.x.property_cardinals(self.x.root, "_NET_SUPPORTING_WM_CHECK"))

    def start_tray(self):
        self.trayer = self.start(["trayer", "--edge", "bottom", "--align", "right",
                                  "--widthtype", "request", "--height", "24",
                                  "--transparent", "false", "--SetDockType", "false"],
                                 log="trayer.log")
        self.tray_panel = wait_for("the trayer panel", lambda: self._panel(), timeout=10)

    def stop_tray(self):
        """The notification area goes away, as when a panel is removed."""
        self.trayer.terminate()
        self.trayer.wait(timeout=5)
        self.trayer = self.tray_panel = None

    def _panel(self):
        panels = self.x.find("panel")
        return panels[0] if panels else None

    def start(self, argv, log, env=None, cwd=None, stdin=None):
        logf = open(os.path.join(self.out_dir, log), "w")
        p = subprocess.Popen(argv, env=env or self.env, cwd=cwd, stdin=stdin,
                             stdout=logf, stderr=subprocess.STDOUT)
        self.processes.append(p)
        return p

    def xdotool(self, *args):
        subprocess.run(["xdotool"] + [str(a) for a in args], env=self.env, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=20)

    def click(self, x, y, repeat=1, button=1):
        # "mousemove --sync" waits for the pointer to move: never when it is there already.
        if getattr(self, "_pointer", None) != (x, y):
            self.xdotool("mousemove", "--sync", x, y)
            self._pointer = (x, y)
        if repeat == 1:
            self.xdotool("click", button)
        else:
            self.xdotool("click", "--repeat", repeat, "--delay", 120, button)

    def keys(self, window, *keys):
        """Gives the window the keyboard focus, then types the keys as real key presses."""
        self.xdotool("windowfocus", "--sync", window.id)
        self.xdotool("key", "--clearmodifiers", *keys)

    def wait_window(self, name, timeout=10):
        return wait_for("a window named %r" % name, lambda: (self.x.find(name) or [None])[0],
                        timeout=timeout)

    def wait_gone(self, name, timeout=10):
        wait_for("the window %r to go" % name, lambda: not self.x.find(name), timeout=timeout)

    def tray_icons(self):
        """The windows docked in trayer's panel (one per tray icon)."""
        if self.tray_panel is None:
            return []
        panel = self.x.window(self.tray_panel.id)
        if panel is None:
            return []
        shown = [w for w in self.x.descendants(panel.id) if w.viewable and w.width > 4 and w.height > 4]
        # trayer wraps every docked icon window in a frame window of its own: keep the
        # innermost ones.
        return [w for w in shown
                if not any(c.viewable and c.width > 4 for c in self.x.descendants(w.id))]

    def stacking(self, wid):
        """The place of the window's top-level ancestor among the root's children, bottom
        to top (a window manager's frames stack there); -1 when it is not found."""
        order = self.x.children(self.x.root)
        for place, top in enumerate(order):
            if top == wid or any(d.id == wid for d in self.x.descendants(top)):
                return place
        return -1

    def screenshot(self, step, area=None):
        """Keeps a picture of the screen (or of area, a Window or an (x, y, w, h))."""
        if isinstance(area, Window):
            area = (area.x, area.y, area.width, area.height)
        picture = self.x.grab(*area) if area else self.x.grab()
        self.shot += 1
        picture.save_png(os.path.join(self.out_dir, "%02d-%s.png" % (self.shot, step)))
        return picture

    def close(self):
        for p in reversed(self.processes):
            if p.poll() is None:
                p.terminate()
                try:
                    p.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    p.kill()
                    p.wait()
        self.x.close()
        shutil.rmtree(self.bus_dir, ignore_errors=True)
        if self.xvfb.poll() is None:
            self.xvfb.send_signal(signal.SIGTERM)
            try:
                self.xvfb.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.xvfb.kill()
                self.xvfb.wait()


# ---------------------------------------------------------------- the program

# The settings file: in the working folder when one is there, else in the user's
# configuration folder.
SETTINGS_FILE = "skyticker2.ini"


def private_home(runtime_dir):
    """A home and configuration folders of the run's own, inside its runtime folder, so
    that nothing of the user running the tests is read or written."""
    return {"HOME": os.path.join(runtime_dir, "home"),
            "XDG_CONFIG_HOME": os.path.join(runtime_dir, "config"),
            "XDG_CONFIG_DIRS": os.path.join(runtime_dir, "xdg"),
            "XDG_DATA_HOME": os.path.join(runtime_dir, "data"),
            "XDG_CACHE_HOME": os.path.join(runtime_dir, "cache")}


class Program:
    """One run of the desktop program in its own folder, with the state dump on."""

    def __init__(self, session, argv, cwd, state_file, runtime_dir, log, env=None):
        self.session, self.cwd, self.state_file = session, cwd, state_file
        self.log = os.path.join(session.out_dir, log)
        self.env = dict(session.env, XDG_RUNTIME_DIR=runtime_dir, SKYTICKER_STATE_FILE=state_file)
        self.env.pop("SKYTICKER_DATA_DIR", None)
        self.env.update(private_home(runtime_dir))
        self.env.update(env or {})
        self.process = session.start(argv, log=log, env=self.env, cwd=cwd, stdin=subprocess.DEVNULL)

    def alive(self):
        return self.process.poll() is None

    def output(self):
        with open(self.log, errors="replace") as f:
            return f.read()

    def _check_alive(self, what):
        if not self.alive():
            raise Failure("the program ended (exit code %s) while waiting for %s:\n%s"
                          % (self.process.returncode, what, self.output()))

    def state(self):
        """The last state dump, or None before the first (written by atomic rename)."""
        try:
            with open(self.state_file) as f:
                return json.load(f)
        except (OSError, ValueError):
            return None

    def wait_state(self, what, predicate, timeout=10):
        def check():
            self._check_alive(what)
            s = self.state()
            return s if s is not None and predicate(s) else None
        return wait_for(what, check, timeout=timeout)

    def wait_next_state(self, what, timeout=10):
        """The first state dump written from now on (each one is a new file)."""
        def identity():
            try:
                st = os.stat(self.state_file)
                return (st.st_ino, st.st_mtime_ns)
            except OSError:
                return None
        old = identity()

        def fresh():
            self._check_alive(what)
            return self.state() if identity() != old else None  # read after the change
        return wait_for(what, fresh, timeout=timeout)

    def wait_exit(self, timeout=10):
        try:
            return self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise Failure("the program did not end within %.0f s" % timeout)

    def settings_path(self):
        old = os.path.join(self.cwd, SETTINGS_FILE)
        if os.path.isfile(old):
            return old
        return os.path.join(self.env["XDG_CONFIG_HOME"], "skyticker", SETTINGS_FILE)

    def settings_text(self):
        with open(self.settings_path(), encoding="latin-1") as f:
            return f.read()


def run_scenario(name, out_root, walk, logs=("program.log",), tools=(), **session_options):
    """Runs walk(session, work, runtime, out) on a fresh virtual display, in a fresh
    empty working folder (the program finds its data itself), with a private runtime
    folder that also holds the run's home and configuration folders.  Returns
    the process exit code: 0 pass, 1 fail (with a screenshot and the program logs),
    SKIP when the desktop tools (and the extra tools named) are missing.  The
    keywords go to Session."""
    missing = missing_tools(tools)
    if missing:
        print("SKIP: not installed: " + ", ".join(missing))
        return SKIP
    out = os.path.join(out_root, name)
    shutil.rmtree(out, ignore_errors=True)
    work = tempfile.mkdtemp(prefix="skyticker-e2e-")
    runtime = tempfile.mkdtemp(prefix="skyticker-e2e-runtime-")
    started = time.monotonic()
    session = None
    try:
        session = Session(out, **session_options)
        walk(session, work, runtime, out)
        print("PASS in %.1f s; screenshots in %s" % (time.monotonic() - started, out))
        return 0
    except Failure as e:
        print("FAIL: %s" % e)
        if session is not None:
            try:
                session.screenshot("failure")
            except Failure:
                pass
            for log in logs:
                path = os.path.join(out, log)
                if os.path.exists(path):
                    print("---- %s\n%s" % (log, open(path, errors="replace").read()))
        return 1
    finally:
        if session is not None:
            session.close()
        shutil.rmtree(work, ignore_errors=True)
        shutil.rmtree(runtime, ignore_errors=True)


def main(name, doc, walk, logs=("program.log",), tools=(), **session_options):
    """The command line of a run (--program, --out): runs
    walk(session, program, work, runtime, out) through run_scenario and returns its
    exit code."""
    parser = argparse.ArgumentParser(description=doc)
    parser.add_argument("--program", required=True)
    parser.add_argument("--out", required=True)
    args = parser.parse_args()
    program = os.path.abspath(args.program)
    return run_scenario(
        name, args.out,
        lambda session, work, runtime, out: walk(session, program, work, runtime, out),
        logs=logs, tools=tools, **session_options)
