#!/usr/bin/env python3
"""Start-up of the built program on a virtual X display, as a user meets it.

Starts Xvfb with trayer (and a private session bus unless --no-bus), then launches the
program several times with a station already chosen (KBIS) and no network (every
endpoint points at a closed port on 127.0.0.1), or in demo mode with --demo.  For each
launch it reports the time from the start of the process to its first viewable
window, and prints the median.  With --idle it also starts the program once with "To
Tray on Open", lets it settle, and reports, hidden in the tray, its wake-ups a second
(context switches of all its threads) and its unique memory (private pages, USS).

    python3 bench/startup_x11.py --program build/app/main/skyticker [--runs 7] [--demo]
        [--no-bus] [--idle]
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import xsession  # noqa: E402

# KBIS chosen; line 5 the tray notice already shown, line 6 "To Tray on Open".
SETTINGS = ['"KBIS"', '"KBIS"', '"Bismarck Municipal Airport, ND, United States"', '"English"',
            "#FALSE#", '"%s"', '"kbis"', "46.78", "-100.75", '""', '""', '""', '""', '""', '""']
NO_NETWORK = ["--endpoint", "classic=http://127.0.0.1:9", "--endpoint", "time=127.0.0.1:9"]


def prepare(runtime, tray_on_open):
    env = xsession.private_home(runtime)
    folder = os.path.join(env["XDG_CONFIG_HOME"], "skyticker")
    os.makedirs(folder, exist_ok=True)
    text = "\r\n".join(SETTINGS).replace('"%s"', '"yes"' if tray_on_open else '"no"') + "\r\n"
    with open(os.path.join(folder, "skyticker2.ini"), "w", newline="") as f:
        f.write(text)
    return env


def launch(session, argv, runtime, tray_on_open=False):
    env = dict(session.env, XDG_RUNTIME_DIR=runtime)
    env.update(prepare(runtime, tray_on_open))
    started = time.perf_counter()
    process = subprocess.Popen(argv, env=env, cwd=runtime, stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return process, started


def first_window_ms(session, argv, runtime, known):
    process, started = launch(session, argv, runtime)
    try:
        while True:
            for w in session.x.top_levels():
                if w.viewable and w.id not in known and w.width > 1 and w.height > 1:
                    return (time.perf_counter() - started) * 1000.0
            if process.poll() is not None:
                raise xsession.Failure("the program ended (exit code %s) before any window"
                                       % process.returncode)
            if time.perf_counter() - started > 20:
                raise xsession.Failure("no window within 20 s")
            time.sleep(0.0005)
    finally:
        process.terminate()
        process.wait(timeout=10)


def switches(pid):
    total = 0
    for task in os.listdir("/proc/%d/task" % pid):
        try:
            with open("/proc/%d/task/%s/status" % (pid, task)) as f:
                for line in f:
                    if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                        total += int(line.split()[1])
        except OSError:
            pass
    return total


def unique_kib(pid):
    with open("/proc/%d/smaps_rollup" % pid) as f:
        return sum(int(line.split()[1]) for line in f
                   if line.startswith(("Private_Clean:", "Private_Dirty:")))


def idle(session, argv, runtime, settle=8.0, span=20.0):
    process, _ = launch(session, argv, runtime, tray_on_open=True)
    try:
        time.sleep(settle)
        if process.poll() is not None:
            raise xsession.Failure("the program ended before it was measured")
        before = switches(process.pid)
        time.sleep(span)
        rate = (switches(process.pid) - before) / span
        return rate, unique_kib(process.pid) / 1024.0
    finally:
        process.terminate()
        process.wait(timeout=10)


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--program", required=True)
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--demo", action="store_true", help="demo mode instead of no network")
    parser.add_argument("--no-bus", action="store_true", help="no session bus at all")
    parser.add_argument("--idle", action="store_true",
                        help="also wake-ups and unique memory hidden in the tray")
    args = parser.parse_args()
    missing = xsession.missing_tools()
    if missing:
        print("SKIP: not installed: " + ", ".join(missing))
        return xsession.SKIP
    argv = [os.path.abspath(args.program)] + (["--demo"] if args.demo else NO_NETWORK)
    out = tempfile.mkdtemp(prefix="skyticker-bench-")
    session = xsession.Session(out, bus=not args.no_bus)
    try:
        known = {w.id for w in session.x.top_levels()}
        times = []
        for _ in range(args.runs):
            runtime = tempfile.mkdtemp(prefix="skyticker-bench-runtime-")
            try:
                times.append(first_window_ms(session, argv, runtime, known))
            finally:
                shutil.rmtree(runtime, ignore_errors=True)
            time.sleep(0.3)
        mode = "demo" if args.demo else "no network"
        bus = "no session bus" if args.no_bus else "session bus"
        print("first viewable window (%s, %s): median %.1f ms over %d launches (%s)"
              % (mode, bus, statistics.median(times), len(times),
                 ", ".join("%.1f" % t for t in times)))
        if args.idle:
            runtime = tempfile.mkdtemp(prefix="skyticker-bench-runtime-")
            try:
                rate, uss = idle(session, argv, runtime)
            finally:
                shutil.rmtree(runtime, ignore_errors=True)
            print("hidden in the tray (%s, %s): %.2f wake-ups/s, unique memory %.1f MB"
                  % (mode, bus, rate, uss))
    finally:
        session.close()
        shutil.rmtree(out, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
