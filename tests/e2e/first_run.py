#!/usr/bin/env python3
"""End-to-end: the first run of the desktop program in demo mode, walked as a user would.

Splash, opening screen, the chooser (a click near Bismarck, KBIS, Select), the main
window with the decoded demo observation, close to the tray with the one-time notice,
the temperature icon, restore by double-click, "To System Tray" without the notice,
the radar window, a refused second instance, File, Exit.  The captions are read from
the program's state dump; screenshots of every step go to the output folder.
"""

import argparse
import datetime
import os
import re
import sys
import time
import urllib.request

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xsession  # noqa: E402
from xsession import Failure, wait_for  # noqa: E402

MAIN = r".* - Sky Ticker Lite"
SPLASH = "Sky Ticker LT"
OPENING = "Welcome to Sky Ticker Lite"
CHOOSER = "Choose Location"
NOTICE = "Sky Ticker in the System Tray"
RADAR = "Radar View"
PREVIOUS = "Previous Instance"

# The demo's KBIS sample: KBIS ddhh56Z 12014KT 10SM OVC010 00/M01 A2994 RMK AO2 T00001011
KBIS_NAME = "Bismarck Municipal Airport, ND, United States"
KBIS_LABELS = {
    "lblTempOut": "32", "lblDPOut": "30", "lblVisOut": "10.0", "lblPressOut": "29.94",
    "lblCigOut": "1,000", "lblTemp": "Temp. (F)", "lblDP": "Dew Point (F)",
    "lblVis": "Visibility (mi)", "lblPress": "Press. (in Hg)", "lblCig": "Ceiling (ft)",
}
OK_WIDTH, OK_HEIGHT = 73, 25  # the "Ok" buttons of the borderless windows


def check(condition, message):
    if not condition:
        raise Failure(message)


def expect_equal(actual, expected, what):
    check(actual == expected, "%s: expected %r, got %r" % (what, expected, actual))


def utc_now():
    return datetime.datetime.now(datetime.timezone.utc)


def report_time_ok(report, now):
    """The demo stamps its reports with the latest hh:56 that is not in the future."""
    m = re.match(r"KBIS (\d\d)(\d\d)(\d\d)Z ", report)
    if not m:
        return False
    day, hour, minute = (int(g) for g in m.groups())
    for back in range(0, 3):  # the hour of the fetch, allowing for a slow step
        t = now - datetime.timedelta(hours=back)
        if (t.day, t.hour) == (day, hour) and minute == 56:
            return True
    return False


def demo_guidance(port):
    """The first two values of the max/min row (N/X or X/N, by the run) the demo serves
    for KBIS: (high, low)."""
    url = "http://127.0.0.1:%d/cgi-bin/mos/getmav.pl?sta=KBIS" % port
    with urllib.request.urlopen(url, timeout=10) as reply:
        page = reply.read().decode("latin-1")
    row = re.search(r"^ (?:N/X|X/N) (.*)$", page, re.M)
    check(row is not None, "the demo's guidance page has no N/X or X/N row:\n" + page)
    values = [int(v) for v in row.group(1).split()[:2]]
    return str(max(values)), str(min(values))


def clock_caption_ok(caption):
    m = re.fullmatch(r"Currently: (\d\d)(\d\d)UTC", caption)
    if not m:
        return False
    shown = int(m.group(1)) * 60 + int(m.group(2))
    now = utc_now()
    minutes = now.hour * 60 + now.minute
    return min((minutes - shown) % 1440, (shown - minutes) % 1440) <= 1


def settings_lines(program):
    return program.settings_text().splitlines()


def click_ok(session, window, width, height):
    """The centred "Ok" near the bottom edge of a borderless picture window."""
    session.click(window.x + (width - OK_WIDTH) // 2 + OK_WIDTH // 2,
                  window.y + height - OK_HEIGHT - 10 + OK_HEIGHT // 2)


def tray_icon_shows_temperature(picture):
    # The 16 x 16 tile: light background, dark red caption text, black shadow edges.
    return (picture.count((240, 240, 255)) >= 80 and picture.count((128, 0, 64)) >= 12
            and picture.count((0, 0, 0)) >= 15)


def walk(session, program_path, work, runtime, out):
    state_file = os.path.join(work, "state.json")
    argv = [program_path, "--demo"]
    check(not os.path.exists(os.path.join(work, xsession.SETTINGS_FILE)), "the folder already has settings")
    program = xsession.Program(session, argv, work, state_file, runtime, "program.log")

    # Splash: on screen by itself for 3.8 s.
    splash = session.wait_window(SPLASH, timeout=15)
    shown_at = time.monotonic()
    session.screenshot("splash", splash)
    session.wait_gone(SPLASH, timeout=15)
    check(time.monotonic() - shown_at >= 3.0, "the splash went after %.1f s" % (time.monotonic() - shown_at))

    port_line = wait_for("the demo's address", lambda: re.search(
        r"demo data at http://127\.0\.0\.1:(\d+)", program.output()), timeout=5)
    demo_port = int(port_line.group(1))

    # Opening screen, first run only.
    opening = session.wait_window(OPENING)
    session.screenshot("opening")
    click_ok(session, opening, 618, 533)
    session.wait_gone(OPENING)

    # Chooser: a click on the map near Bismarck lists the stations around it.
    chooser = session.wait_window(CHOOSER)
    check(not session.x.find(MAIN), "the main window is up before a station was chosen")
    session.click(chooser.x + 8 + 109, chooser.y + 40 + 83)
    list_area = (chooser.x + 8, chooser.y + 368, 505, 121)

    def list_has_text():
        picture = session.x.grab(*list_area)
        return sum(1 for i in range(0, len(picture.rgb), 3) if max(picture.rgb[i:i + 3]) < 90) > 200
    wait_for("the station list to fill", list_has_text, timeout=5)
    session.screenshot("chooser-list")
    # Focus the list on its first row, then type the identifier: the list jumps to it.
    session.click(chooser.x + 8 + 60, chooser.y + 368 + 6)
    session.keys(chooser, "k", "b", "i", "s")

    def kbis_highlighted():
        picture = session.x.grab(*list_area)
        rgb = picture.rgb
        return sum(1 for i in range(0, len(rgb), 3) if rgb[i + 2] > rgb[i] + 80) > 500
    wait_for("the chosen row to be highlighted", kbis_highlighted, timeout=5)
    session.screenshot("chooser-kbis", chooser)
    session.click(chooser.x + 416 + 48, chooser.y + 497 + 16)
    session.wait_gone(CHOOSER)
    lines = settings_lines(program)
    expect_equal(lines[0], '"KBIS"', "settings line 1 after the choice")
    expect_equal(lines[4], "#TRUE#", "settings line 5 after the choice")

    # Main window: the decoded demo observation, the guidance and the clock.
    main = session.wait_window(MAIN)
    high, low = demo_guidance(demo_port)
    state = program.wait_state(
        "the observation and the guidance on screen",
        lambda s: s["labels"]["lblTempOut"]["text"] == "32"
        and s["labels"]["lblFcstHighOut"]["text"] not in ("Getting...", "Missing"),
        timeout=15)
    labels = {name: value["text"] for name, value in state["labels"].items()}
    for name, text in KBIS_LABELS.items():
        expect_equal(labels[name], text, name)
    expect_equal((labels["lblFcstHighOut"], labels["lblFcstLowOut"]), (high, low), "forecast high, low")
    expect_equal(state["caption"], KBIS_NAME + " - Sky Ticker Lite", "window caption")
    report = state["menus"]["mnuValidOb"]
    check(report.startswith("KBIS ") and " 12014KT 10SM OVC010 00/M01 A2994 " in report,
          "raw report: %r" % report)
    check(report_time_ok(report, utc_now()), "the report is not stamped with the current hour: %r" % report)
    expect_equal(state["menus"]["mnuValid"], "Valid: %sUTC" % report[7:11], "Valid caption")
    expect_equal(state["pictures"]["picWxOut"]["key"], "NOWX", "weather picture")
    check(state["pictures"]["picSkyOut"]["key"] in ("OVD", "OVN") and state["pictures"]["picSkyOut"]["loaded"],
          "sky picture: %r" % state["pictures"]["picSkyOut"])
    expect_equal(state["pictures"]["PicWindOut"]["text"], "From the SE @ 16MPH", "wind text")
    expect_equal(state["settings"]["StationId"], "KBIS", "StationId")
    expect_equal(state["settings"]["MosStationId"], "KBIS", "MosStationId")
    # The report's age follows its time: the demo stamps it within the hour.
    tray_tip = r"Valid: %sZ \((just now|\d+ min ago)\)\r\nOvercast Sky\r\nTemp: 32\r\nDP: 30" % report[7:11]
    check(re.fullmatch(tray_tip, state["trayTip"]), "tray tip: %r" % state["trayTip"])
    state = program.wait_state("the clock caption with the demo's UTC time",
                               lambda s: clock_caption_ok(s["menus"]["mnuTime"]), timeout=10)
    time.sleep(0.3)  # the menu bar repaints after the dump is written
    session.screenshot("main-window", session.wait_window(MAIN)).save_png(os.path.join(out, "main-window.png"))

    # The close box hides the window in the tray; the notice comes once.
    session.x.close_request(main.id)
    session.wait_gone(MAIN)
    icons = wait_for("the tray icon", session.tray_icons)
    expect_equal(len(icons), 1, "tray icons after the close")
    notice = session.wait_window(NOTICE)
    expect_equal(settings_lines(program)[4], "#FALSE#", "settings line 5 once the notice shows")
    session.screenshot("tray-notice")
    click_ok(session, notice, 300, 150)
    session.wait_gone(NOTICE)
    check(program.alive(), "the program ended on the close request")
    program.wait_state("the dump to show the window hidden", lambda s: not s["visible"], timeout=8)

    # The icon shows the temperature.
    icon = session.tray_icons()[0]
    picture = session.screenshot("tray-icon", icon)
    check(tray_icon_shows_temperature(picture),
          "the tray icon does not show the temperature tile (colours %r)" % sorted(picture.colours())[:12])
    # The tray corner, enlarged, for the README.
    panel = session.x.window(session.tray_panel.id)
    session.x.grab(panel.x + panel.width - 64, panel.y - 6, 64, panel.height + 6).scaled(4).save_png(
        os.path.join(out, "tray-icon.png"))

    # A double-click on the icon brings the window back and removes the icon.
    session.click(*icon.centre(), repeat=2)
    main = session.wait_window(MAIN)
    wait_for("the tray icon to go", lambda: not session.tray_icons())
    program.wait_state("the dump to show the window again", lambda s: s["visible"], timeout=8)
    session.screenshot("restored")

    # "To System Tray" hides it again, this time without the notice.
    session.keys(main, "ctrl+s")
    session.wait_gone(MAIN)
    icon = wait_for("the tray icon", session.tray_icons)[0]
    time.sleep(0.5)
    check(not session.x.find(NOTICE), "the tray notice came a second time")
    session.screenshot("to-system-tray")
    session.click(*icon.centre(), repeat=2)
    main = session.wait_window(MAIN)
    wait_for("the tray icon to go", lambda: not session.tray_icons())

    # The radar window shows the demo's sample layer composed over the base map.
    client_top = main.y + main.height - 209
    session.click(main.x + 368 + 32, client_top + 176 + 12)
    radar = session.wait_window(RADAR)

    def radar_picture_shown():
        picture = session.x.grab(radar.x, radar.y, 617, 620)
        land = picture.count((226, 223, 214), tolerance=6)
        echoes = picture.count((2, 253, 2), tolerance=12) + picture.count((253, 248, 2), tolerance=12)
        return land > 60000 and echoes > 2000
    wait_for("the composed demo radar picture", radar_picture_shown, timeout=10)
    session.screenshot("radar")
    program.wait_state("the dump to show the radar window", lambda s: s["radarOpen"], timeout=8)

    # A second start while this one runs: splash, "Previous Instance", then it ends
    # without touching the settings file.
    settings_path = program.settings_path()
    before = (program.settings_text(), os.stat(settings_path).st_mtime_ns)
    second = xsession.Program(session, argv, work, os.path.join(work, "second-state.json"),
                              runtime, "second.log")
    box = session.wait_window(PREVIOUS, timeout=15)
    session.screenshot("previous-instance")
    check(second.alive(), "the second instance ended before its message was answered")
    session.keys(box, "Return")
    expect_equal(second.wait_exit(10), 0, "exit code of the second instance")
    expect_equal((program.settings_text(), os.stat(settings_path).st_mtime_ns), before,
                 "settings file after the second instance")
    check(program.alive(), "the first instance ended with the second")
    check(not os.path.exists(os.path.join(work, "second-state.json")),
          "the refused instance wrote a state dump")

    # File, Exit ends the process and leaves no icon behind.
    main = session.wait_window(MAIN)
    session.keys(main, "ctrl+x")
    expect_equal(program.wait_exit(10), 0, "exit code after File, Exit")
    check(not session.tray_icons(), "a tray icon is left after the exit")
    session.screenshot("after-exit")
    text = program.settings_text()
    lines = text.splitlines()
    expect_equal(lines[0], '"KBIS"', "settings line 1 at the end")
    expect_equal(lines[4], "#FALSE#", "settings line 5 at the end")
    check(KBIS_NAME in text, "the settings file lacks the station name")


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--program", required=True)
    parser.add_argument("--out", required=True)
    args = parser.parse_args()

    program = os.path.abspath(args.program)
    return xsession.run_scenario(
        "first_run", args.out,
        lambda session, work, runtime, out: walk(session, program, work, runtime, out),
        logs=("program.log", "second.log"), bus=False)


if __name__ == "__main__":
    sys.exit(main())
