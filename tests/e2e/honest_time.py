#!/usr/bin/env python3
"""End-to-end: the clock and the data stay honest about time.

1. The program is stopped with SIGSTOP for well over the 30 s stall threshold and then
   continued (a stand-in for a suspend): within 5 s the caption shows the daytime
   server's time again and a new observation read has been made, for reason "resume".
2. A daytime server that flags its time as not healthy (H = 2) never sets the clock,
   and the status says why; with healthy and unhealthy servers in the list, only the
   healthy server's time is ever shown.
3. A start with the last known weather in the cache and no server: the report shows at
   once with its age; a damaged cache file is ignored.

The daytime servers here run a clock of their own, hours away from the computer's, so
that a caption taken from the computer's clock would be caught.
"""

import argparse
import datetime
import os
import re
import signal
import socket
import stat
import sys
import threading
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xsession  # noqa: E402
from xsession import Failure, wait_for  # noqa: E402
from first_run import MAIN, check, expect_equal  # noqa: E402
from server_failures import SETTINGS, DemoServer  # noqa: E402

STOP_SECONDS = 40  # well over the 30 s jump threshold, well inside the test's time limit


class DaytimeServer:
    """A NIST-layout daytime server on 127.0.0.1 whose clock runs `offset` away from the
    computer's, with the given health digit."""

    def __init__(self, offset, health=0):
        self.offset = datetime.timedelta(seconds=offset)
        self.health = health
        self.connections = 0
        self.sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.sock.bind(("127.0.0.1", 0))
        self.sock.listen(16)
        self.port = self.sock.getsockname()[1]
        self.thread = threading.Thread(target=self._serve, daemon=True)
        self.thread.start()

    def now(self):
        return datetime.datetime.now(datetime.timezone.utc) + self.offset

    def line(self):
        t = self.now()
        mjd = (t.date() - datetime.date(1858, 11, 17)).days
        return "\n%05d %s %s 00 0 %d   0.0 UTC(NIST) * \n" % (
            mjd, t.strftime("%y-%m-%d"), t.strftime("%H:%M:%S"), self.health)

    def _serve(self):
        while True:
            try:
                conn, _ = self.sock.accept()
            except OSError:
                return
            self.connections += 1
            try:
                conn.sendall(self.line().encode("latin-1"))
            finally:
                conn.close()

    def close(self):
        self.sock.close()


def parse_utc(text):
    return datetime.datetime.strptime(text, "%Y-%m-%dT%H:%M:%SZ").replace(tzinfo=datetime.timezone.utc)


def seconds_off(state, server):
    """How far the dumped clock is from the server's clock now (positive: behind)."""
    if not state.get("clockUtc"):
        return None
    return (server.now() - parse_utc(state["clockUtc"])).total_seconds()


def caption_of(t):
    return "Currently: %sUTC" % t.strftime("%H%M")


# The main window before its first update, and after.
ANY_MAIN = r"(.* - Sky Ticker Lite|SkyTicker - Sky Ticker)"


def quit_program(session, program):
    session.keys(session.wait_window(ANY_MAIN), "ctrl+x")
    expect_equal(program.wait_exit(10), 0, "exit code after File, Exit")


def write_settings(work):
    with open(os.path.join(work, xsession.SETTINGS_FILE), "w", newline="\r\n") as f:
        f.write(SETTINGS)


def closed_port():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


def stop_and_continue(session, program_path, demo, work, runtime):
    """First run: the stall."""
    # Minutes, not hours, away: the demo report of now must still read as fresh.
    time_server = DaytimeServer(offset=-7 * 60)
    try:
        argv = [program_path, "--endpoint", "classic=http://127.0.0.1:%d" % demo.http,
                "--endpoint", "time=127.0.0.1:%d" % time_server.port]
        program = xsession.Program(session, argv, work, os.path.join(work, "state.json"), runtime,
                                   "stall.log")
        session.wait_window(MAIN, timeout=15)
        state = program.wait_state("the first update with the server's time",
                                   lambda s: s["updates"] >= 1 and s["clockUtc"] is not None, timeout=15)
        off = seconds_off(state, time_server)
        check(abs(off) <= 6, "the clock is %.1f s off the server's time before the stop" % off)
        expect_equal(state["lastRefreshReason"], "start", "the reason of the first reads")
        check(state["observationAgeMinutes"] is not None and not state["observationStale"],
                  "a fresh report has a known age and is not old: %r" % state)

        since = demo.mark()
        times_before = time_server.connections
        os.kill(program.process.pid, signal.SIGSTOP)
        try:
            time.sleep(STOP_SECONDS)
        finally:
            os.kill(program.process.pid, signal.SIGCONT)
        continued = time.monotonic()

        # One second after the stop: how far behind the caption's time is.
        time.sleep(1.0)
        state = program.state()
        behind = seconds_off(state, time_server)
        age = time.time() - os.stat(program.state_file).st_mtime
        print("clock 1 s after a %d s stop: %.1f s behind the server in a dump %.1f s old "
              "(%.1f s before the stop): the stop put it %.1f s behind"
              % (STOP_SECONDS, behind, age, off, behind - age - off))
        check(behind is not None and abs(behind) <= 6,
              "1 s after the stop the clock is %r s behind the server" % behind)

        def refreshed(s):
            return (s["lastRefreshReason"] == "resume" and s["menus"]["mnuTime"] in
                    (caption_of(time_server.now()), caption_of(time_server.now() - datetime.timedelta(seconds=5))))
        state = program.wait_state("the caption with the server's time and the reason 'resume'", refreshed,
                                   timeout=max(0.5, 5 - (time.monotonic() - continued)))
        demo.wait_line(r"http normal GET /data/METAR/KBIS\.1\.txt 200", since,
                       timeout=max(0.5, 5 - (time.monotonic() - continued)))
        check(time_server.connections > times_before, "no time read after the stop")
        quit_program(session, program)
    finally:
        time_server.close()


def unhealthy_servers(session, program_path, work, runtime):
    """Second run: time servers that flag their time."""
    sick = DaytimeServer(offset=5 * 3600, health=2)
    good = DaytimeServer(offset=-11 * 60)
    no_http = "classic=http://127.0.0.1:%d" % closed_port()
    try:
        argv = [program_path, "--endpoint", no_http, "--endpoint", "time=127.0.0.1:%d" % sick.port]
        program = xsession.Program(session, argv, work, os.path.join(work, "state-sick.json"), runtime,
                                   "unhealthy.log")
        state = program.wait_state("the status of the unhealthy time server and a caption tick",
                                   lambda s: "not healthy (2)" in s.get("readStatus", "")
                                   and s["menus"]["mnuTime"] != "Currently:", timeout=30)
        # Still searching, caption tick after caption tick.
        for _ in range(2):
            expect_equal(state["menus"]["mnuTime"], "Currently: Searching... UTC", "the clock caption")
            expect_equal(state["clockUtc"], None, "the clock after unhealthy replies")
            state = program.wait_next_state("the next state dump", timeout=8)
        quit_program(session, program)

        # Healthy servers first in the list, unhealthy ones after: the sick time never shows.
        argv = [program_path, "--endpoint", no_http, "--endpoint", "time=127.0.0.1:%d" % good.port]
        for n in (1, 2, 3):
            argv += ["--endpoint", "time%d=127.0.0.1:%d" % (n, sick.port)]
        program = xsession.Program(session, argv, work, os.path.join(work, "state-mixed.json"), runtime,
                                   "mixed.log")
        deadline = time.monotonic() + 20
        seen_set = False
        while time.monotonic() < deadline and not (seen_set and sick.connections > 0):
            state = program.wait_next_state("a state dump", timeout=8)
            off = seconds_off(state, good)
            if off is not None:
                seen_set = True
                check(abs(off) <= 6, "the clock shows %s, %.0f s off the healthy server"
                      % (state["clockUtc"], off))
            # The caption is written every 5 s: it may still say "Searching...", or show
            # the minute of up to 6 s ago; a time in it is the healthy server's.
            caption = state["menus"]["mnuTime"]
            if re.fullmatch(r"Currently: \d{4}UTC", caption):
                check(caption in (caption_of(good.now()), caption_of(good.now() - datetime.timedelta(seconds=6))),
                      "the caption %r is not the healthy server's time" % caption)
        check(seen_set, "the healthy server never set the clock")
        quit_program(session, program)
    finally:
        sick.close()
        good.close()


def last_known(session, program_path, work, runtime):
    """Third run: the cache written by the runs above, read with every server down."""
    cache = os.path.join(runtime, "cache", "skyticker", "observation-KBIS.txt")
    check(os.path.isfile(cache), "no last known observation was kept at %s" % cache)
    expect_equal(stat.S_IMODE(os.stat(cache).st_mode), 0o600, "the cache file's mode")
    argv = [program_path, "--endpoint", "classic=http://127.0.0.1:%d" % closed_port(),
            "--endpoint", "time=127.0.0.1:%d" % closed_port()]
    program = xsession.Program(session, argv, work, os.path.join(work, "state-cache.json"), runtime,
                               "cache.log")
    state = program.wait_state("the first state dump after start-up",
                               lambda s: s["menus"]["mnuTime"].startswith("Currently: "), timeout=15)
    expect_equal(state["labels"]["lblTempOut"]["text"], "32", "the last known temperature at start")
    check(state["observationAgeMinutes"] is not None, "the last known report has no age: %r" % state)
    check(state["trayTip"].startswith("Valid: ") and "ago)" in state["trayTip"],
          "the tray tip does not say the report's age: %r" % state["trayTip"])
    quit_program(session, program)

    # One byte changed: the file is not believed.
    with open(cache, "r+b") as f:
        data = bytearray(f.read())
        data[-5] ^= 0x01
        f.seek(0)
        f.write(data)
    program = xsession.Program(session, argv, work, os.path.join(work, "state-damaged.json"), runtime,
                               "damaged.log")
    state = program.wait_state("the first state dump after start-up",
                               lambda s: s["menus"]["mnuTime"].startswith("Currently: "), timeout=15)
    expect_equal(state["labels"]["lblTempOut"]["text"], "Getting...", "the temperature with a damaged cache")
    expect_equal(state["observationAgeMinutes"], None, "the age with a damaged cache")
    quit_program(session, program)


def walk(session, program_path, server_path, work, runtime):
    write_settings(work)
    demo = DemoServer(session, server_path)
    stop_and_continue(session, program_path, demo, work, runtime)
    demo.command("quit")
    unhealthy_servers(session, program_path, work, runtime)
    last_known(session, program_path, work, runtime)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--program", required=True)
    parser.add_argument("--server", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--stop-seconds", type=int, default=None,
                        help="how long the program is stopped (default %d; for measuring)" % STOP_SECONDS)
    args = parser.parse_args()
    if args.stop_seconds:
        globals()["STOP_SECONDS"] = args.stop_seconds
    program = os.path.abspath(args.program)
    server = os.path.abspath(args.server)
    return xsession.run_scenario(
        "honest_time", args.out,
        lambda session, work, runtime, out: walk(session, program, server, work, runtime))


if __name__ == "__main__":
    sys.exit(main())
