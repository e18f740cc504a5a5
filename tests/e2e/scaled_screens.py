#!/usr/bin/env python3
"""End-to-end: the desktop program on a screen scaled by 2 (QT_SCALE_FACTOR=2), with
settings already there, in demo mode.

The main window comes up twice as large with the decoded observation, its pictures
from the double-size companions (no picture missing); the close box hides it in the
tray, whose icon shows the temperature tile.  Screenshots of the main window and of
the tray corner go to the output folder (main-window-scale2.png, tray-icon-scale2.png).
"""

import os
import sys
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xsession  # noqa: E402
from first_run import clock_caption_ok  # noqa: E402
from xsession import Failure, wait_for  # noqa: E402

MAIN = r".* - Sky Ticker Lite"
SETTINGS = "\n".join([
    '"KBIS"', '"KBIS"', '"Bismarck Municipal Airport, ND, United States"', '"English"',
    "#FALSE#", '""', '"kbis"', "46.78", "-100.75", '""', '""', '""', '""', '""', '""']) + "\n"


def check(condition, message):
    if not condition:
        raise Failure(message)


def walk(session, program_path, work, runtime, out):
    with open(os.path.join(work, xsession.SETTINGS_FILE), "w", newline="\r\n") as f:
        f.write(SETTINGS)
    session.env["QT_SCALE_FACTOR"] = "2"
    program = xsession.Program(session, [program_path, "--demo"], work,
                               os.path.join(work, "state.json"), runtime, "program.log")

    main = session.wait_window(MAIN, timeout=20)
    state = program.wait_state(
        "the observation, the forecast and the clock on the scaled screen",
        lambda s: s["labels"]["lblTempOut"]["text"] == "32"
        and s["labels"]["lblFcstHighOut"]["text"] not in ("Getting...", "Missing")
        and clock_caption_ok(s["menus"]["mnuTime"]), timeout=20)
    check(state["devicePixelRatio"] == 2, "pixel ratio %r, not 2" % state["devicePixelRatio"])
    check(state["missingPictures"] == [], "pictures missing: %r" % state["missingPictures"])
    # The unscaled window is about 480 x 380; scaled, it must be more than twice the
    # 200 x 150 no window of it could fit in.
    check(main.width > 400 and main.height > 300,
          "the main window is %dx%d on a screen scaled by 2" % (main.width, main.height))
    time.sleep(0.5)  # let the menu bar and the pictures finish painting
    main = session.wait_window(MAIN)
    session.screenshot("main-window", main).save_png(os.path.join(out, "main-window-scale2.png"))

    session.x.close_request(main.id)
    session.wait_gone(MAIN)
    icon = wait_for("the tray icon", lambda: (session.tray_icons() or [None])[0])
    program.wait_state("the window hidden", lambda s: not s["visible"], timeout=8)
    time.sleep(0.5)
    picture = session.screenshot("tray-icon", icon)
    check(picture.count((128, 0, 64), tolerance=40) >= 12,
          "the tray icon does not show the temperature (colours %r)" % sorted(picture.colours())[:12])
    panel = session.x.window(session.tray_panel.id)
    session.x.grab(panel.x + panel.width - 64, panel.y - 6, 64, panel.height + 6).scaled(4).save_png(
        os.path.join(out, "tray-icon-scale2.png"))


def main():
    return xsession.main("scaled_screens", __doc__, walk)


if __name__ == "__main__":
    sys.exit(main())
