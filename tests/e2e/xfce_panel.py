#!/usr/bin/env python3
"""End-to-end: a tray host someone else wrote, Debian's xfce4-panel.

Under openbox on the run's private session bus, the panel (configured by a minimal
panel file of this test: one panel with the notification-area plugin, which hosts
StatusNotifierItems and XEmbed icons) is the tray, walked with the mouse:
- closing the window puts the item in the panel, whose icon shows the temperature
  tile;
- a click on the icon brings the window back (this tray opens programs with one click);
- Ctrl+S (File, To System Tray) and the minimise button hide it again, and a click
  brings it back each time;
- the icon's right-click menu: Update Now asks for the weather while the window stays
  hidden, Restore brings it back;
- a second start brings the window back and its "Previous Instance" message is on
  top of it; answering it ends the second copy;
- the menu's Exit ends the program and the icon goes.
"""

import os
import shutil
import sys
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xsession  # noqa: E402
from xsession import wait_for  # noqa: E402
from first_run import MAIN, PREVIOUS, check, expect_equal  # noqa: E402
from strands import open_popup, settled, title_button  # noqa: E402
from sni_tray import SETTINGS  # noqa: E402

# One bottom panel, 28 px high across the screen, holding the notification area only.
PANEL_CONFIG = """<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=8;x=640;y=1010"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="length" type="uint" value="100"/>
      <property name="size" type="uint" value="28"/>
      <property name="icon-size" type="uint" value="22"/>
      <property name="plugin-ids" type="array">
        <value type="int" value="1"/>
      </property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="systray">
      <property name="square-icons" type="bool" value="true"/>
    </property>
  </property>
</channel>
"""

TILE_FACE = (240, 240, 255)
TILE_TEXT = (128, 0, 64)


def configure_panel(session, runtime):
    """The panel file in the run's configuration folder; the bus starts xfconfd (the
    panel's settings store) on demand, so its activation environment gets that folder."""
    home = xsession.private_home(runtime)
    folder = os.path.join(home["XDG_CONFIG_HOME"], "xfce4", "xfconf", "xfce-perchannel-xml")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "xfce4-panel.xml"), "w") as f:
        f.write(PANEL_CONFIG)
    for name in ("HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"):
        os.makedirs(home[name], exist_ok=True)
    xsession.subprocess.run(
        ["dbus-update-activation-environment"] + ["%s=%s" % kv for kv in sorted(home.items())],
        env=session.env, check=True, timeout=10)
    return home


def panel_window(session):
    found = [w for w in session.x.top_levels()
             if w.viewable and w.y > 900 and w.width > 200 and 20 <= w.height <= 40]
    return found[0] if found else None


def tray_icon(session):
    """The centre of the temperature tile in the panel, found by its face colour and
    its dark red figures (drawn smooth, so near that colour)."""
    panel = panel_window(session)
    if panel is None:
        return None
    picture = session.x.grab(panel.x, panel.y, panel.width, panel.height)
    xs, ys = [], []
    for y in range(picture.height):
        for x in range(picture.width):
            if picture.pixel(x, y) == TILE_FACE:
                xs.append(x)
                ys.append(y)
    if len(xs) < 30:
        return None
    tile = picture.crop(min(xs), min(ys), max(xs) - min(xs) + 1, max(ys) - min(ys) + 1)
    if tile.count(TILE_TEXT, tolerance=40) < 3:
        return None
    return panel.x + (min(xs) + max(xs)) // 2, panel.y + (min(ys) + max(ys)) // 2


def icon_gone(session):
    return tray_icon(session) is None


def restore_by_click(session):
    where = wait_for("the temperature icon in the panel", lambda: tray_icon(session), timeout=10)
    session.click(*where)
    main = settled(session, MAIN)
    wait_for("the icon to leave the panel", lambda: icon_gone(session), timeout=10)
    return main


def tray_menu(session, row):
    """Right-click on the icon, then the row-th entry (0 Restore, 1 Update Now, 2 Exit)."""
    where = wait_for("the temperature icon in the panel", lambda: tray_icon(session), timeout=10)
    menu, rows = open_popup(session, "panel tray menu", 3, lambda: session.click(*where, button=3))
    session.click(menu.x + 40, rows[row])


def walk(session, program_path, work, runtime, out):
    configure_panel(session, runtime)
    panel = session.start(["xfce4-panel", "--disable-wm-check"], log="xfce4-panel.log",
                          env=dict(session.env, **xsession.private_home(runtime)))
    wait_for("the panel", lambda: panel_window(session), timeout=20)
    check(panel.poll() is None, "xfce4-panel ended")
    time.sleep(1.0)  # its notification area and watcher on the bus
    with open(os.path.join(work, xsession.SETTINGS_FILE), "w", newline="") as f:
        f.write(SETTINGS)
    argv = [program_path, "--demo"]
    program = xsession.Program(session, argv, work, os.path.join(work, "state.json"),
                               runtime, "program.log")
    main = settled(session, MAIN, timeout=20)
    program.wait_state("the demo observation",
                       lambda s: s["labels"]["lblTempOut"]["text"] == "32", timeout=15)

    # The close box: the item goes into the panel and shows the temperature.
    session.click(*title_button(session, main, "close"))
    session.wait_gone(MAIN)
    where = wait_for("the temperature icon in the panel", lambda: tray_icon(session), timeout=10)
    panel_box = panel_window(session)
    session.screenshot("panel-icon", (panel_box.x + panel_box.width - 120, panel_box.y, 120,
                                      panel_box.height))
    check(where[0] > panel_box.x, "the icon is not in the panel")
    main = restore_by_click(session)

    # Ctrl+S, then a click; the minimise button, then a click.
    session.keys(main, "ctrl+s")
    session.wait_gone(MAIN)
    main = restore_by_click(session)
    session.click(*title_button(session, main, "minimise"))
    session.wait_gone(MAIN)
    main = restore_by_click(session)

    # The icon's menu with the mouse: Update Now keeps the window hidden, Restore.
    session.click(*title_button(session, main, "close"))
    session.wait_gone(MAIN)
    updates = program.wait_state("a state dump", lambda s: True)["updates"]
    tray_menu(session, 1)
    program.wait_state("an update after Update Now", lambda s: s["updates"] > updates, timeout=10)
    check(not session.x.find(MAIN), "Update Now showed the window")
    tray_menu(session, 0)
    main = settled(session, MAIN)
    wait_for("the icon to leave the panel", lambda: icon_gone(session), timeout=10)

    # A second start after Ctrl+S: the window comes back, the message is on top of it.
    session.keys(main, "ctrl+s")
    session.wait_gone(MAIN)
    wait_for("the temperature icon in the panel", lambda: tray_icon(session), timeout=10)
    second = xsession.Program(session, argv, work, os.path.join(work, "second-state.json"),
                              runtime, "second.log")
    box = settled(session, PREVIOUS, timeout=15)
    main = settled(session, MAIN, timeout=10)
    time.sleep(0.5)  # what the window manager does with the window that came back
    box = settled(session, PREVIOUS)
    check(session.stacking(box.id) > session.stacking(main.id),
          "the Previous Instance message is behind the window it brought back")
    session.screenshot("second-start")
    session.keys(box, "Return")
    expect_equal(second.wait_exit(10), 0, "exit code of the second copy")

    # Exit from the icon's menu ends the program; the icon goes.
    session.click(*title_button(session, main, "close"))
    session.wait_gone(MAIN)
    tray_menu(session, 2)
    expect_equal(program.wait_exit(10), 0, "exit code after the menu's Exit")
    wait_for("the icon to leave the panel", lambda: icon_gone(session), timeout=10)


def main():
    if shutil.which("xfce4-panel") is None or shutil.which("dbus-update-activation-environment") is None:
        print("SKIP: not installed: xfce4-panel")
        return xsession.SKIP
    return xsession.main("xfce_panel", __doc__, walk,
                         logs=("program.log", "second.log", "xfce4-panel.log", "openbox.log"),
                         tools=("openbox",), window_manager=True, tray=False)


if __name__ == "__main__":
    sys.exit(main())
