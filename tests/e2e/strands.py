#!/usr/bin/env python3
"""End-to-end: no way of leaving the program running with no window and no icon.

Under a real window manager (openbox) with the trayer notification area, walked
with the mouse where a user uses the mouse:
- a first run whose chooser is closed by its title-bar close box keeps the default
  station (KBIS) and shows its weather;
- File, To System Tray clicked in the menu hides the window for good (the menu,
  closing, must not bring it back), and the close box afterwards still finds the
  icon in the tray;
- the window manager's minimise button hides the window in the tray like the close box;
- a second start while the window sits in the tray (after the close box, Ctrl+S or the
  minimise button) brings the running copy's window back, with its "Previous Instance"
  message on top of it; answering it ends the second copy;
- without a tray, the minimise button leaves the window minimised on the taskbar,
  from where it comes back (a second start brings it back too);
- File, Exit clicked in the menu ends the program and leaves no icon.
"""

import os
import re
import sys
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xsession  # noqa: E402
from xsession import wait_for  # noqa: E402
from first_run import (CHOOSER, MAIN, NOTICE, OPENING, PREVIOUS, SPLASH, check,  # noqa: E402
                       click_ok, expect_equal)

TITLE_BAR = 20  # openbox's title bar above the client area, where the window does not say


def settled(session, name, timeout=10):
    """The window once the window manager has placed it (the same place twice in a row)."""
    last = [None]

    def same_place():
        found = session.x.find(name)
        if not found:
            last[0] = None
            return None
        w = found[0]
        place = (w.x, w.y, w.width, w.height)
        if place == last[0]:
            return w
        last[0] = place
        time.sleep(0.15)
        return None
    return wait_for("the window %r in its place" % name, same_place, timeout=timeout)


def title_button(session, window, which):
    """The centre of a button in openbox's title bar (layout "LIC": label, minimise,
    close, packed against the right edge; openbox-rc.xml fixes the theme and font)."""
    from_right = {"close": 10, "minimise": 26}[which]
    extents = session.x.property_cardinals(window.id, "_NET_FRAME_EXTENTS")  # left right top bottom
    title = extents[2] if len(extents) == 4 and extents[2] > 4 else TITLE_BAR
    return window.x + window.width - from_right, window.y - title // 2


def text_rows(picture, dark=110):
    """The bands of rows that carry dark text, as (first, last) pairs."""
    bands, start = [], None
    for y in range(picture.height):
        row = picture.crop(0, y, picture.width, 1)
        has_text = any(max(row.rgb[i:i + 3]) < dark for i in range(0, len(row.rgb), 3))
        if has_text and start is None:
            start = y
        elif not has_text and start is not None:
            bands.append((start, y - 1))
            start = None
    if start is not None:
        bands.append((start, picture.height - 1))
    return bands


def open_popup(session, what, rows, click):
    """Opens a menu with click(); returns its popup window and the centres of its
    rows of text, top to bottom."""
    before = {w.id for w in session.x.top_levels() if w.viewable}
    click()

    def popup():
        new = [w for w in session.x.top_levels()
               if w.viewable and w.id not in before and w.width > 40 and w.height > 20]
        return new[0] if new else None
    menu = wait_for("the %s to open" % what, popup, timeout=5)
    time.sleep(0.2)  # painted
    inner = session.x.grab(menu.x + 8, menu.y + 2, menu.width - 16, menu.height - 4)
    found = [menu.y + 2 + (a + b) // 2 for a, b in text_rows(inner) if b - a >= 4]
    check(len(found) == rows, "the %s shows %d rows of text, not %d" % (what, len(found), rows))
    session.screenshot(what.replace(" ", "-"))
    return menu, found


def menu_command(session, main, row):
    """File, then the row-th command of the menu (0 "To System Tray", 1 "Exit"),
    both with the mouse."""
    menu, rows = open_popup(session, "File menu", 2, lambda: session.click(main.x + 18, main.y + 10))
    session.click(menu.x + 40, rows[row])


def tray_menu_command(session, row):
    """A right-click on the tray icon, then the row-th entry of its menu (0 "Restore",
    1 "Update Now", 2 "Exit")."""
    icon = wait_for("the tray icon", session.tray_icons)[0]

    def right_click():
        session.click(*icon.centre(), button=3)
    menu, rows = open_popup(session, "tray menu", 3, right_click)
    session.click(menu.x + 40, rows[row])


def stays_hidden(session, seconds=1.0):
    """The window stays off the screen for a while (a late activation would show it)."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        check(not session.x.find(MAIN), "the hidden window came back on its own")
        time.sleep(0.05)


def no_message_box(session):
    check(not session.x.find("System Tray"), "a no-tray message came while the icon is in the tray")


def restore_by_double_click(session):
    icons = wait_for("the tray icon", session.tray_icons)
    expect_equal(len(icons), 1, "tray icons")
    session.click(*icons[0].centre(), repeat=2)
    main = settled(session, MAIN)
    wait_for("the tray icon to go", lambda: not session.tray_icons())
    return main


def second_start(session, argv, work, runtime, name):
    """Starts a second copy; waits for its "Previous Instance" message."""
    second = xsession.Program(session, argv, work, os.path.join(work, name + "-state.json"),
                              runtime, name + ".log")
    box = settled(session, PREVIOUS, timeout=10)
    return second, box


def answer_second(session, second, box):
    session.keys(box, "Return")
    expect_equal(second.wait_exit(10), 0, "exit code of the second copy")
    check("demo data at" not in second.output(), "the second copy started its own demo server")


def walk(session, program_path, work, runtime, out):
    state_file = os.path.join(work, "state.json")
    argv = [program_path, "--demo"]
    program = xsession.Program(session, argv, work, state_file, runtime, "program.log")

    # (b) First run: the opening screen, then the chooser closed by its close box.
    session.wait_window(SPLASH, timeout=15)
    opening = settled(session, OPENING, timeout=15)
    click_ok(session, opening, 618, 533)
    chooser = settled(session, CHOOSER)
    session.screenshot("chooser")
    # Centred on the screen (the main window is not shown yet), not in its corner.
    screen = session.x.window(session.x.root)
    cx, cy = chooser.centre()
    check(abs(cx - screen.width // 2) <= 40 and abs(cy - screen.height // 2) <= 60,
          "the first chooser is not centred: %r" % chooser)
    session.click(*title_button(session, chooser, "close"))
    session.wait_gone(CHOOSER)
    lines = program.settings_text().splitlines()
    expect_equal(lines[:3], ['"KBIS"', '"KBIS"', '"Bismarck"'], "station saved after the closed chooser")
    expect_equal(lines[6], '"kbis"', "radar site saved after the closed chooser")
    main = settled(session, MAIN)
    # The class docks and desktop entries match the window by.
    expect_equal(session.x.property_texts(main.id, "WM_CLASS"), ["skyticker", "SkyTicker"], "WM_CLASS")
    program.wait_state("the default station's weather",
                       lambda s: s["labels"]["lblTempOut"]["text"] == "32", timeout=15)
    session.screenshot("default-station")

    # (0) File, To System Tray with the mouse: hidden, with the icon; the first hide
    # brings the tray notice, and neither its closing nor the menu's brings the window back.
    menu_command(session, main, 0)
    session.wait_gone(MAIN)
    wait_for("the tray icon", session.tray_icons)
    notice = settled(session, NOTICE)
    click_ok(session, notice, 300, 150)
    session.wait_gone(NOTICE)
    stays_hidden(session)
    expect_equal(len(session.tray_icons()), 1, "tray icons after To System Tray")
    session.screenshot("menu-to-tray")
    main = restore_by_double_click(session)

    # The close box afterwards: the icon is found, no "no tray" message.
    session.click(*title_button(session, main, "close"))
    session.wait_gone(MAIN)
    stays_hidden(session, 0.6)
    no_message_box(session)
    main = restore_by_double_click(session)

    # And once more through the menu, now without the notice.
    menu_command(session, main, 0)
    session.wait_gone(MAIN)
    stays_hidden(session)
    no_message_box(session)
    main = restore_by_double_click(session)

    # (a) The window manager's minimise button: into the tray like the close box.
    session.click(*title_button(session, main, "minimise"))
    session.wait_gone(MAIN)
    icons = wait_for("the tray icon after the minimise", session.tray_icons)
    expect_equal(len(icons), 1, "tray icons after the minimise")
    session.screenshot("minimised-to-tray")
    # This time back through the icon's menu.
    tray_menu_command(session, 0)
    main = settled(session, MAIN)
    wait_for("the tray icon to go", lambda: not session.tray_icons())
    check(not session.x.iconic(main.id), "the window came back minimised")

    # (c) A second start while the window sits in the tray, whatever put it there: the
    # window comes back and the message is on top of it.
    for way in ("close", "ctrl+s", "minimise"):
        if way == "ctrl+s":
            session.keys(main, "ctrl+s")
        else:
            session.click(*title_button(session, main, way))
        session.wait_gone(MAIN)
        wait_for("the tray icon", session.tray_icons)
        second, box = second_start(session, argv, work, runtime, "second-" + way.replace("+", ""))
        main = settled(session, MAIN, timeout=10)
        wait_for("the tray icon to go", lambda: not session.tray_icons())
        box = settled(session, PREVIOUS)
        check(session.stacking(box.id) > session.stacking(main.id),
              "the Previous Instance message is behind the window (after %s)" % way)
        session.screenshot("second-start-" + way)
        answer_second(session, second, box)
        check(program.alive(), "the first copy ended with the second")
        check(not session.x.iconic(main.id), "the window came back minimised")

    # (a) without a tray: the minimise leaves the window on the taskbar.
    session.stop_tray()

    def back_on_screen():
        found = session.x.find(MAIN)
        return found and not session.x.iconic(found[0].id)
    session.click(*title_button(session, main, "minimise"))
    wait_for("the window to be minimised", lambda: session.x.iconic(main.id), timeout=5)
    time.sleep(0.6)
    check(session.x.iconic(main.id), "the minimised window did not stay minimised")
    check(session.x.window(main.id) is not None, "the minimised window was destroyed")
    no_message_box(session)
    session.xdotool("windowactivate", main.id)  # what a taskbar click sends
    wait_for("the window back from the taskbar", back_on_screen, timeout=5)
    main = settled(session, MAIN)
    # Minimised again, a second start brings it back as well.
    session.click(*title_button(session, main, "minimise"))
    wait_for("the window to be minimised", lambda: session.x.iconic(main.id), timeout=5)
    second, box = second_start(session, argv, work, runtime, "third")
    wait_for("the window back after a second start", back_on_screen, timeout=10)
    answer_second(session, second, box)
    main = settled(session, MAIN)

    # File, Exit with the mouse, the tray back on the screen first.
    session.start_tray()
    menu_command(session, main, 1)
    expect_equal(program.wait_exit(10), 0, "exit code after File, Exit")
    check(not session.tray_icons(), "a tray icon is left after the exit")
    check(re.search(r'^"KBIS"', program.settings_text()), "the settings lost the station")


def main():
    return xsession.main("strands", __doc__, walk,
                         logs=("program.log", "second-close.log", "second-ctrls.log", "second-minimise.log",
                               "third.log", "openbox.log"),
                         tools=("openbox",), window_manager=True)


if __name__ == "__main__":
    sys.exit(main())
