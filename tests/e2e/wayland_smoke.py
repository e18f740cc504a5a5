#!/usr/bin/env python3
"""End-to-end smoke run under Wayland: weston's headless backend, Qt's Wayland platform
plugin, a private D-Bus session bus with the test's StatusNotifierWatcher and host
(sni_host.py).

The program starts with "To Tray on Open": its window shows, hides at once and its
tray item registers with the watcher.  The host's Activate (a click on the item) brings
the window back, and the compositor maps it.  What the window shows is read from the
program's state dump.  Skips (77) when weston, dbus-daemon, Qt's Wayland plugin or
Python's D-Bus bindings are missing.

Run by hand:  wayland_smoke.py --program build/app/main/skyticker --out /tmp/out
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


# ---------------------------------------------------------------- what is needed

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
    """The lines of a log, each split into words."""
    try:
        with open(path) as f:
            return [line.split() for line in f if line.strip()]
    except OSError:
        return []


def read_words(path):
    return [word for line in read_lines(path) for word in line]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program")
    parser.add_argument("--out")
    args = parser.parse_args()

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

        watcher_log = os.path.join(out, "watcher.log")
        host = os.path.join(os.path.dirname(os.path.abspath(__file__)), "sni_host.py")
        start([python, host], "watcher.log", env)
        wait_for("the tray watcher", lambda: "ready" in read_words(watcher_log), timeout=10)

        with open(os.path.join(work, xsession.SETTINGS_FILE), "w", newline="\r\n") as f:
            f.write(SETTINGS)
        state_file = os.path.join(work, "state.json")
        program = start([os.path.abspath(args.program), "--demo"], "program.log",
                        dict(env, SKYTICKER_STATE_FILE=state_file, **xsession.private_home(runtime)),
                        cwd=work)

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
                        lambda: next((line[1] for line in read_lines(watcher_log)
                                      if line[:1] == ["registered"]), None), timeout=25)
        s = state("the window hidden in the tray", lambda s: not s["visible"])
        if s.get("platform") != "wayland":
            raise Failure("the program runs on %r, not on Wayland" % s.get("platform"))

        # The host's Activate brings the window back, and the compositor maps it.
        subprocess.run(["dbus-send", "--session", "--type=method_call", "--dest=" + item,
                        "/StatusNotifierItem", "org.kde.StatusNotifierItem.Activate", "int32:0",
                        "int32:0"],
                       env=env, check=True, timeout=10, stdout=subprocess.DEVNULL)
        s = state("the window shown and mapped after Activate",
                  lambda s: s["visible"] and s["exposed"] and s["updates"] > 0)
        if not s["labels"].get("lblTempOut"):
            raise Failure("the window shows no temperature: %r" % s["labels"])
        print("PASS in %.1f s: item %s, window %r shown on Wayland"
              % (time.monotonic() - started, item, s["caption"]))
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
