#!/usr/bin/env python3
"""End-to-end smoke run under Wayland: weston's headless backend, Qt's Wayland platform
plugin, a private D-Bus session bus with a small StatusNotifierWatcher that also counts
as the tray host.

The program starts with "To Tray on Open": its window shows, hides at once and its
tray item registers with the watcher.  The host's Activate (a click on the item) brings
the window back, and the compositor maps it.  What the window shows is read from the
program's state dump.  Skips (77) when weston, dbus-daemon, Qt's Wayland plugin or
Python's D-Bus bindings are missing.

Run by hand:  wayland_smoke.py --program build/app/main/skyticker --data data --out /tmp/out
The watcher alone:  wayland_smoke.py --watcher LOG   (on the bus of DBUS_SESSION_BUS_ADDRESS)
"""

import argparse
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xsession  # noqa: E402
from xsession import Failure, wait_for  # noqa: E402

SETTINGS = "\n".join([
    '"KBIS"', '"KBIS"', '"Bismarck Municipal Airport, ND, United States"', '"English"',
    "#FALSE#", '"yes"', '"kbis"', "46.78", "-100.75", '""', '""', '""', '""', '""', '""']) + "\n"

WATCHER_NAME = "org.kde.StatusNotifierWatcher"
INTROSPECTION = """<node>
 <interface name="org.kde.StatusNotifierWatcher">
  <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
  <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
  <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
  <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
  <property name="ProtocolVersion" type="i" access="read"/>
  <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
  <signal name="StatusNotifierHostRegistered"/>
 </interface>
 <interface name="org.freedesktop.DBus.Properties">
  <method name="Get"><arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="v" direction="out"/></method>
  <method name="GetAll"><arg type="s" direction="in"/><arg type="a{sv}" direction="out"/></method>
 </interface>
 <interface name="org.freedesktop.DBus.Introspectable">
  <method name="Introspect"><arg type="s" direction="out"/></method>
 </interface>
</node>"""


# ---------------------------------------------------------------- the watcher

def run_watcher(log_path):
    """A StatusNotifierWatcher that says a host is there and logs every item that
    registers (one JSON line each: the item's bus name and object path)."""
    import dbus
    import dbus.service
    from dbus.mainloop.glib import DBusGMainLoop
    from gi.repository import GLib

    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    log = open(log_path, "a", buffering=1)

    class Watcher(dbus.service.Object):
        def __init__(self):
            super().__init__(bus, "/StatusNotifierWatcher")
            self.items = []

        @dbus.service.method(WATCHER_NAME, in_signature="s", out_signature="",
                             sender_keyword="sender")
        def RegisterStatusNotifierItem(self, service, sender=None):
            # An item names either its bus name or, sending from its own, an object path.
            name, path = (sender, service) if service.startswith("/") else (service, "/StatusNotifierItem")
            self.items.append("%s%s" % (name, path))
            log.write(json.dumps({"item": str(name), "path": str(path), "sender": str(sender)}) + "\n")
            self.StatusNotifierItemRegistered("%s%s" % (name, path))

        @dbus.service.method(WATCHER_NAME, in_signature="s", out_signature="")
        def RegisterStatusNotifierHost(self, service):
            pass

        @dbus.service.signal(WATCHER_NAME, signature="s")
        def StatusNotifierItemRegistered(self, service):
            pass

        @dbus.service.signal(WATCHER_NAME, signature="")
        def StatusNotifierHostRegistered(self):
            pass

        # Qt reads the properties through an interface built from the introspection
        # data, which must therefore list them.
        @dbus.service.method(dbus.INTROSPECTABLE_IFACE, in_signature="", out_signature="s")
        def Introspect(self):
            return INTROSPECTION

        @dbus.service.method(dbus.PROPERTIES_IFACE, in_signature="ss", out_signature="v")
        def Get(self, interface, prop):
            return self.GetAll(interface)[prop]

        @dbus.service.method(dbus.PROPERTIES_IFACE, in_signature="s", out_signature="a{sv}")
        def GetAll(self, interface):
            return {"IsStatusNotifierHostRegistered": dbus.Boolean(True),
                    "RegisteredStatusNotifierItems": dbus.Array(self.items, signature="s"),
                    "ProtocolVersion": dbus.Int32(0)}

    watcher = Watcher()  # noqa: F841 (the name and the object live as long as the loop)
    name = dbus.service.BusName(WATCHER_NAME, bus)  # noqa: F841
    log.write(json.dumps({"ready": True}) + "\n")
    GLib.MainLoop().run()


def dbus_python():
    """An interpreter that has Python's D-Bus and GLib bindings (Debian's own python3
    when the one running this script lacks them), or None."""
    for candidate in (sys.executable, "/usr/bin/python3"):
        if candidate and os.path.exists(candidate) and subprocess.run(
                [candidate, "-c", "import dbus, dbus.mainloop.glib; from gi.repository import GLib"],
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0:
            return candidate
    return None


def qt_wayland_plugin_missing(program, env):
    """Asks the program's Qt for its Wayland plugin (env names a running compositor):
    --help loads the platform plugin first and ends at once."""
    probe = subprocess.run([program, "--help"], env=env, stdout=subprocess.DEVNULL,
                           stderr=subprocess.PIPE, timeout=30)
    return probe.returncode != 0 and b"Could not find the Qt platform plugin" in probe.stderr


# ---------------------------------------------------------------- the run

def read_lines(path):
    try:
        with open(path) as f:
            return [json.loads(line) for line in f if line.strip()]
    except (OSError, ValueError):
        return []


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program")
    parser.add_argument("--data")
    parser.add_argument("--out")
    parser.add_argument("--watcher")
    args = parser.parse_args()
    if args.watcher:
        run_watcher(args.watcher)
        return 0

    missing = [t for t in ("weston", "dbus-daemon", "dbus-send") if shutil.which(t) is None]
    python = dbus_python()
    if python is None:
        missing.append("python3-dbus / python3-gi")
    if missing:
        print("SKIP: not installed: " + ", ".join(missing))
        return xsession.SKIP

    out = os.path.abspath(os.path.join(args.out, "wayland_smoke"))
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    runtime = tempfile.mkdtemp(prefix="skyticker-wl-runtime-")  # 0700, as Wayland wants
    work = tempfile.mkdtemp(prefix="skyticker-wl-")
    processes = []

    def start(argv, log, env, cwd=None):
        p = subprocess.Popen(argv, env=env, cwd=cwd, stdin=subprocess.DEVNULL,
                             stdout=open(os.path.join(out, log), "w"), stderr=subprocess.STDOUT)
        processes.append(p)
        return p

    base = dict(os.environ, XDG_RUNTIME_DIR=runtime)
    for name in ("DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "QT_SCALE_FACTOR",
                 "QT_SCREEN_SCALE_FACTORS", "QT_AUTO_SCREEN_SCALE_FACTOR", "XAUTHORITY"):
        base.pop(name, None)
    started = time.monotonic()
    try:
        socket = "skyticker-%d" % os.getpid()
        start(["weston", "--backend=headless-backend.so", "--socket=" + socket, "--idle-time=0",
               "--width=1280", "--height=1024"], "weston.log", base)
        wait_for("weston's socket", lambda: os.path.exists(os.path.join(runtime, socket)), timeout=15)

        bus_path = os.path.join(runtime, "bus")
        start(["dbus-daemon", "--session", "--nofork", "--nopidfile",
               "--address=unix:path=" + bus_path], "dbus.log", base)
        wait_for("the session bus", lambda: os.path.exists(bus_path), timeout=10)
        env = dict(base, DBUS_SESSION_BUS_ADDRESS="unix:path=" + bus_path, WAYLAND_DISPLAY=socket,
                   QT_QPA_PLATFORM="wayland")

        if qt_wayland_plugin_missing(args.program, env):
            print("SKIP: Qt's Wayland platform plugin is not installed (qt6-wayland)")
            return xsession.SKIP

        watcher_log = os.path.join(out, "watcher.jsonl")
        start([python, os.path.abspath(__file__), "--watcher", watcher_log], "watcher.log", env)
        wait_for("the tray watcher", lambda: any(e.get("ready") for e in read_lines(watcher_log)),
                 timeout=10)

        xsession.copy_data(os.path.abspath(args.data), work)
        with open(os.path.join(work, xsession.SETTINGS_FILE), "w", newline="\r\n") as f:
            f.write(SETTINGS)
        state_file = os.path.join(work, "state.json")
        program = start([os.path.abspath(args.program), "--demo"], "program.log",
                        dict(env, SKYTICKER_STATE_FILE=state_file), cwd=work)

        def state(what, predicate, timeout=15):
            def check():
                if program.poll() is not None:
                    raise Failure("the program ended (exit code %s) while waiting for %s"
                                  % (program.returncode, what))
                s = read_lines_state(state_file)
                return s if s is not None and predicate(s) else None
            return wait_for(what, check, timeout=timeout)

        # "To Tray on Open": after the splash the window hides and the item registers.
        item = wait_for("the tray item to register",
                        lambda: next((e for e in read_lines(watcher_log) if "item" in e), None),
                        timeout=25)
        s = state("the window hidden in the tray", lambda s: not s["visible"])
        if s.get("platform") != "wayland":
            raise Failure("the program runs on %r, not on Wayland" % s.get("platform"))

        # The host's Activate brings the window back, and the compositor maps it.
        subprocess.run(["dbus-send", "--session", "--type=method_call", "--dest=" + item["item"],
                        item["path"], "org.kde.StatusNotifierItem.Activate", "int32:0", "int32:0"],
                       env=env, check=True, timeout=10, stdout=subprocess.DEVNULL)
        s = state("the window shown and mapped after Activate",
                  lambda s: s["visible"] and s["exposed"] and s["updates"] > 0)
        if not s["labels"].get("lblTempOut"):
            raise Failure("the window shows no temperature: %r" % s["labels"])
        print("PASS in %.1f s: item %s%s, window %r shown on Wayland"
              % (time.monotonic() - started, item["item"], item["path"], s["caption"]))
        return 0
    except Failure as e:
        print("FAIL: %s" % e)
        for log in ("program.log", "weston.log", "watcher.log"):
            path = os.path.join(out, log)
            if os.path.exists(path):
                print("---- %s\n%s" % (log, open(path, errors="replace").read()[-4000:]))
        return 1
    finally:
        for p in reversed(processes):
            if p.poll() is None:
                p.send_signal(signal.SIGTERM)
                try:
                    p.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    p.kill()
                    p.wait()
        shutil.rmtree(work, ignore_errors=True)
        shutil.rmtree(runtime, ignore_errors=True)


def read_lines_state(path):
    """The last state dump, or None before the first (written by atomic rename)."""
    try:
        with open(path) as f:
            return json.load(f)
    except (OSError, ValueError):
        return None


if __name__ == "__main__":
    sys.exit(main())
