#!/usr/bin/env python3
"""Weather-alert notifications end to end, on a private X display and a private
session bus of the run's own (dbus-daemon with no service activation, so nothing
starts behind the run's back).

With a notification server (Debian's dunst on the run's display and bus): the demo's
severe alert, already in force at start, raises exactly one notification (summary the
event, body the headline, urgency critical, the program's name and icon, an action),
and later reads of the same alert raise none; the strip shows on the main window; the
notification's action opens the Alerts window.  Without a server: the tray icon's own
balloon takes the notice, and the tray tile carries the alert's red frame.
"""
import os
import re
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xsession  # noqa: E402
from xsession import wait_for  # noqa: E402
from first_run import MAIN, check, expect_equal  # noqa: E402

ALERTS = "Weather Alerts"
RED = (204, 0, 0)
BUS_CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=%s</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""


def settings(tray_on_open):
    return "\r\n".join([
        '"KBIS"', '"KBIS"', '"Bismarck Municipal Airport, ND, United States"', '"English"', "#FALSE#",
        '"%s"' % ("yes" if tray_on_open else "no"), '"kbis"', "46.78", "-100.75",
        '""', '""', '""', '""', '""', '""']) + "\r\n"


class Bus:
    """A private session bus and a monitor that writes every Notifications call to a log."""

    def __init__(self, session, runtime):
        folder = os.path.join(runtime, "bus")
        os.makedirs(folder, exist_ok=True)
        config = os.path.join(runtime, "bus.conf")
        with open(config, "w") as f:
            f.write(BUS_CONFIG % folder)
        daemon = session.start(["dbus-daemon", "--config-file=" + config, "--nofork", "--nopidfile",
                                "--print-address=1"], log="dbus-daemon.log")
        log = os.path.join(session.out_dir, "dbus-daemon.log")

        def address():
            check(daemon.poll() is None, "dbus-daemon ended")
            with open(log) as f:
                line = f.readline().strip()
            return line if line.startswith("unix:") else None
        self.address = wait_for("the private session bus", address, timeout=10)
        session.env["DBUS_SESSION_BUS_ADDRESS"] = self.address
        self.monitor_log = os.path.join(session.out_dir, "dbus-monitor.log")
        session.start(["dbus-monitor", "--address", self.address,
                       "interface='org.freedesktop.Notifications'"], log="dbus-monitor.log")
        time.sleep(0.5)

    def notify_calls(self):
        """The Notify calls seen, each as the text of its arguments."""
        with open(self.monitor_log, errors="replace") as f:
            text = f.read()
        calls = re.split(r"\n(?=method call|method return|signal|error)", text)
        return [c for c in calls if c.startswith("method call") and "member=Notify" in c]


def alerts_state(program, what, predicate, timeout=20):
    return program.wait_state(what, lambda s: "alerts" in s and predicate(s["alerts"]), timeout=timeout)["alerts"]


def with_server(session, program_path, work, runtime, out):
    bus = Bus(session, runtime)
    dunst = session.start(["dunst"], log="dunst.log")
    wait_for("dunst on the bus", lambda: subprocess.run(
        ["dunstctl", "is-paused"], env=session.env, capture_output=True).returncode == 0, timeout=10)
    with open(os.path.join(work, xsession.SETTINGS_FILE), "w", newline="") as f:
        f.write(settings(tray_on_open=False))
    program = xsession.Program(session, [program_path, "--demo"], work,
                               os.path.join(work, "state.json"), runtime, "program.log")
    main = session.wait_window(MAIN, timeout=20)
    state = alerts_state(program, "the demo alert on the strip", lambda a: a["strip"] and a["notified"] >= 1)
    check(state["strip"].startswith("Winter Storm Warning until "), "strip: %r" % state["strip"])
    check(state["status"].startswith("alerts: 1 in force"), "status: %r" % state["status"])
    main = session.wait_window(MAIN)
    top = session.x.grab(main.x, main.y, main.width, main.height - 209)
    check(top.count(RED, tolerance=8) > 500, "no red strip above the panel")
    session.screenshot("strip")

    calls = wait_for("the notification on the bus", bus.notify_calls, timeout=10)
    expect_equal(len(calls), 1, "Notify calls after start-up")
    call = calls[0]
    for part in ['string "SkyTicker"', 'string "org.skyticker.SkyTicker"', 'string "Winter Storm Warning"',
                 "(demo data)", 'string "default"', 'string "urgency"', "byte 2"]:
        check(part in call, "%r not in the Notify call:\n%s" % (part, call))
    check(dunst.poll() is None, "dunst ended")

    # Two more reads of the same alert: no second notification.
    reads = state["reads"]
    for n in (1, 2):
        session.keys(main, "ctrl+u")
        alerts_state(program, "read %d after Update Now" % n, lambda a, n=n: a["reads"] >= reads + n)
    time.sleep(1)
    expect_equal(len(bus.notify_calls()), 1, "Notify calls after two more reads")

    # The notification's action opens the Alerts window.
    subprocess.run(["dunstctl", "action", "0"], env=session.env, check=False, timeout=10)
    window = session.wait_window(ALERTS, timeout=10)
    alerts_state(program, "the Alerts window in the dump", lambda a: a["windowOpen"])
    session.screenshot("alerts-window")
    session.x.close_request(window.id)


def without_server(session, program_path, work, runtime, out):
    bus = Bus(session, runtime)
    with open(os.path.join(work, xsession.SETTINGS_FILE), "w", newline="") as f:
        f.write(settings(tray_on_open=True))
    program = xsession.Program(session, [program_path, "--demo"], work,
                               os.path.join(work, "state.json"), runtime, "program.log")
    state = alerts_state(program, "the notice on the tray balloon", lambda a: a["balloons"] >= 1)
    expect_equal(state["notified"], 0, "notifications through a server")
    expect_equal(len(bus.notify_calls()), 0, "Notify calls")
    icon = wait_for("the tray icon", session.tray_icons)[0]

    def framed():
        tile = session.x.grab(icon.x, icon.y, icon.width, icon.height)
        return tile.count(RED, tolerance=8) >= icon.width
    wait_for("the red frame on the tray tile", framed, timeout=10)
    session.screenshot("balloon")


def walk(session, program_path, work, runtime, out):
    with_server(session, program_path, work, runtime, out)


def main():
    parser_args = sys.argv[1:]
    code = xsession.main("alert_notifications", __doc__, walk,
                         logs=("program.log", "dunst.log", "dbus-monitor.log", "dbus-daemon.log"),
                         tools=("dbus-daemon", "dbus-monitor", "dunst", "dunstctl"))
    if code != 0:
        return code
    sys.argv[1:] = parser_args
    return xsession.main("alert_balloon", __doc__, without_server,
                         logs=("program.log", "dbus-monitor.log", "dbus-daemon.log"),
                         tools=("dbus-daemon", "dbus-monitor"))


if __name__ == "__main__":
    sys.exit(main())
