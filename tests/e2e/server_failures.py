#!/usr/bin/env python3
"""End-to-end: the desktop program while its servers misbehave.

The standalone demo server serves a station that is already chosen (a settings file
for KBIS is present).  After the first good update the server is told to send
garbage, to hang, to refuse connections and to fail; in each mode "Update Now" and
"Force Update" make the program ask again.  It must keep running and keep showing
what it showed; once the server is normal again the next update arrives.
"""

import argparse
import copy
import os
import re
import subprocess
import sys
import threading
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xsession  # noqa: E402
from xsession import Failure, wait_for  # noqa: E402
from first_run import (KBIS_LABELS, KBIS_NAME, MAIN, check, clock_caption_ok,  # noqa: E402
                       expect_equal)

READ_TIMEOUT = 2  # seconds; the program's --read-timeout for this run
SETTINGS = "\n".join([
    '"KBIS"', '"KBIS"', '"%s"' % KBIS_NAME, '"English"', "#FALSE#", '""', '"kbis"',
    "46.78", "-100.75", '""', '""', '""', '""', '""', '""']) + "\n"


class DemoServer:
    """skyticker-demo-server with its standard output read line by line."""

    def __init__(self, session, path):
        self.lines = []
        self.lock = threading.Lock()
        # Its radar pictures come from its data folder, as the program's do.
        self.process = subprocess.Popen([path], stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                                        bufsize=1)
        session.processes.append(self.process)
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()
        self.http = int(self.wait_line(r"http (\d+)").group(1))
        self.daytime = int(self.wait_line(r"daytime (\d+)").group(1))

    def _read(self):
        for line in self.process.stdout:
            with self.lock:
                self.lines.append(line.rstrip("\n"))

    def mark(self):
        with self.lock:
            return len(self.lines)

    def wait_line(self, pattern, since=0, timeout=10):
        def find():
            with self.lock:
                for line in self.lines[since:]:
                    m = re.fullmatch(pattern, line)
                    if m:
                        return m
            if self.process.poll() is not None:
                raise Failure("the demo server ended:\n" + "\n".join(self.lines))
            return None
        return wait_for("the demo server to print %r" % pattern, find, timeout=timeout)

    def command(self, word):
        since = self.mark()
        self.process.stdin.write(word + "\n")
        self.process.stdin.flush()
        if word != "quit":
            self.wait_line("mode " + word, since)

    def log(self):
        with self.lock:
            return "\n".join(self.lines)


def shown(state):
    """What the window shows, less the clock caption, the clock and the ages that move on
    by themselves, and the status of the reads and the reason of the last refresh, which
    are meant to change."""
    s = copy.deepcopy(state)
    del s["menus"]["mnuTime"]
    for key in ("readStatus", "clockUtc", "observationAgeMinutes", "guidanceAgeMinutes",
                "lastRefreshReason"):
        s.pop(key, None)
    for key in ("reads", "status"):
        s.get("alerts", {}).pop(key, None)
    return without_ages(s)


AGE = re.compile(r"\b(just now|\d+ (min|h|days) ago)")


def without_ages(value):
    """Every age in words ("47 min ago" in the tray tip, the panel's and the forecast's
    tooltips) in its place as "<age>": it moves on with the clock, not with the reads."""
    if isinstance(value, dict):
        return {k: without_ages(v) for k, v in value.items()}
    if isinstance(value, list):
        return [without_ages(v) for v in value]
    if isinstance(value, str):
        return AGE.sub("<age>", value)
    return value


READ_FAILED = re.compile(r"Observation: (no answer|nothing usable) from 127\.0\.0\.1 since \d\d:\d\d UTC: \S")


def differences(a, b, path=""):
    if isinstance(a, dict) and isinstance(b, dict):
        out = []
        for key in sorted(set(a) | set(b)):
            out += differences(a.get(key), b.get(key), path + "/" + key)
        return out
    return [] if a == b else ["%s: %r -> %r" % (path, a, b)]


def force_time_update(session):
    main = session.wait_window(MAIN)
    session.keys(main, "ctrl+F5")
    box = session.wait_window("Timeserver")
    session.keys(box, "Return")
    session.wait_gone("Timeserver")


def walk(session, program_path, server_path, work, runtime):
    server = DemoServer(session, server_path)
    with open(os.path.join(work, xsession.SETTINGS_FILE), "w", newline="\r\n") as f:
        f.write(SETTINGS)
    argv = [program_path, "--endpoint", "classic=http://127.0.0.1:%d" % server.http,
            "--endpoint", "time=127.0.0.1:%d" % server.daytime, "--read-timeout", str(READ_TIMEOUT)]
    program = xsession.Program(session, argv, work, os.path.join(work, "state.json"), runtime,
                               "program.log")

    # Start-up with settings: straight to the main window and the first update.
    session.wait_window(MAIN, timeout=15)
    check(not session.x.find("Welcome to Sky Ticker Lite") and not session.x.find("Choose Location"),
          "a first-run window opened although the settings file exists")
    state = program.wait_state(
        "the first good update",
        lambda s: s["labels"]["lblTempOut"]["text"] == "32"
        and s["labels"]["lblFcstHighOut"]["text"] not in ("Getting...", "Missing")
        and clock_caption_ok(s["menus"]["mnuTime"]), timeout=15)
    for name, text in KBIS_LABELS.items():
        expect_equal(state["labels"][name]["text"], text, name)
    good = shown(state)
    session.screenshot("good")

    for mode in ("garbage", "hang", "refuse", "fail"):
        server.command(mode)
        since = server.mark()
        session.keys(session.wait_window(MAIN), "ctrl+u")  # Tools, Update Now
        force_time_update(session)              # Currently:, Force Update
        if mode == "refuse":
            # Nothing reaches the server: give the observation read, the time read and
            # the guidance read (1.5 s after Update Now) the time to fail.
            time.sleep(2.0)
        else:
            for request in (r"http %s GET /data/METAR/KBIS\.1\.txt.*", "daytime %s",
                            r"http %s GET /cgi-bin/mos/getmav\.pl\?sta=KBIS.*"):
                server.wait_line(request % mode, since)
            # A hanging read fails only at the read timeout.
            time.sleep(READ_TIMEOUT + 0.5 if mode == "hang" else 0.5)
        # The next dump (every 5 s, and at once after any display update) must show
        # what the window showed before, with the clock still running.
        state = program.wait_next_state("the next state dump", timeout=8)
        check(program.alive(), "the program ended with the server in %s mode" % mode)
        changed = differences(good, shown(state))
        check(not changed, "with the server in %s mode the window changed:\n  %s"
              % (mode, "\n  ".join(changed)))
        check(clock_caption_ok(state["menus"]["mnuTime"]),
              "clock caption after a failed time request in %s mode: %r" % (mode, state["menus"]["mnuTime"]))
        # The panel's tooltip says why nothing new arrived.
        check(READ_FAILED.search(state.get("readStatus", "")),
              "the read status in %s mode does not say the observation failed: %r"
              % (mode, state.get("readStatus")))
        check(session.x.find(MAIN), "the main window went away in %s mode" % mode)
        session.screenshot("after-" + mode)

    # The server is back: the next update arrives (observation, then guidance).
    server.command("normal")
    since = server.mark()
    session.keys(session.wait_window(MAIN), "ctrl+u")
    server.wait_line(r"http normal GET /data/METAR/KBIS\.1\.txt 200", since)
    state = program.wait_state("the observation and guidance updates",
                               lambda s: s["updates"] >= good["updates"] + 2, timeout=10)
    for name, text in KBIS_LABELS.items():
        expect_equal(state["labels"][name]["text"], text, name + " after the recovery")
    expect_equal(without_ages(state["labels"]["lblFcstHighOut"]), without_ages(good["labels"]["lblFcstHighOut"]),
                 "forecast high")
    # The panel's tooltip: the report's age, then a line per kind.
    check(state["readStatus"].split("\n")[1].startswith("Observation: ok from 127.0.0.1 at "),
          "the read status after the recovery: %r" % state["readStatus"])
    session.screenshot("recovered")

    session.keys(session.wait_window(MAIN), "ctrl+x")
    expect_equal(program.wait_exit(10), 0, "exit code after File, Exit")
    server.command("quit")
    expect_equal(server.process.wait(timeout=10), 0, "exit code of the demo server")


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--program", required=True)
    parser.add_argument("--server", required=True)
    parser.add_argument("--out", required=True)
    args = parser.parse_args()

    program = os.path.abspath(args.program)
    server = os.path.abspath(args.server)
    return xsession.run_scenario(
        "server_failures", args.out,
        lambda session, work, runtime, out: walk(session, program, server, work, runtime))


if __name__ == "__main__":
    sys.exit(main())
