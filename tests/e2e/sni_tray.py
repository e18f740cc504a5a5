#!/usr/bin/env python3
"""End-to-end: the tray of today's desktops, a StatusNotifierItem on the session bus.

A private session bus (dbus-daemon) carries a StatusNotifierWatcher with a host
(sni_host.py); there is no XEmbed tray.  The program starts with a chosen station;
closing the window registers its item, which offers the temperature tile at every
size and the tip text; the host's Activate brings the window back and the item goes;
the same after File, To System Tray by Ctrl+S; a second start after the close box
and after Ctrl+S brings the window back with its message on top; the item's menu
(DBusMenu) runs "Update Now", "Restore" and "Exit"; after Exit no item is left.
"""

import os
import sys
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xsession  # noqa: E402
from xsession import wait_for  # noqa: E402
from first_run import MAIN, PREVIOUS, check, expect_equal  # noqa: E402

try:
    import dbus
except ImportError:  # checked in main()
    dbus = None

ITEM_PATH = "/StatusNotifierItem"
ITEM = "org.kde.StatusNotifierItem"
MENU_PATH = "/MenuBar"
MENU = "com.canonical.dbusmenu"
WATCHER = "org.kde.StatusNotifierWatcher"
SIZES = [16, 22, 24, 32, 48, 64]
SETTINGS = "\r\n".join([
    '"KBIS"', '"KBIS"', '"Bismarck Municipal Airport, ND, United States"', '"English"', "#FALSE#",
    '""', '"kbis"', "46.78", "-100.75", '""', '""', '""', '""', '""', '""']) + "\r\n"


class Host:
    """The private bus, the watcher on it, and a client connection for the test."""

    def __init__(self, session):
        self.session = session
        self.address = session.bus_address  # the run's private session bus
        script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "sni_host.py")
        self.host = session.start([sys.executable, script], log="sni-host.log")
        self.host_log = os.path.join(session.out_dir, "sni-host.log")
        wait_for("the tray host", lambda: "ready" in self.events(), timeout=10)
        self.bus = dbus.bus.BusConnection(self.address)

    def events(self):
        check(self.host.poll() is None, "the tray host ended:\n" + open(self.host_log).read())
        with open(self.host_log) as f:
            return f.read().split("\n")

    def registered(self):
        """The bus names the watcher holds as items, as a panel reads them."""
        watcher = self.bus.get_object(WATCHER, "/StatusNotifierWatcher")
        return [str(n) for n in watcher.Get(WATCHER, "RegisteredStatusNotifierItems",
                                            dbus_interface="org.freedesktop.DBus.Properties")]

    def wait_item(self):
        items = wait_for("the item to register", self.registered, timeout=10)
        expect_equal(len(items), 1, "registered items")
        return items[0]

    def wait_no_item(self, what):
        wait_for(what, lambda: not self.registered(), timeout=10)

    def item_properties(self, name):
        item = self.bus.get_object(name, ITEM_PATH)
        return item.GetAll(ITEM, dbus_interface="org.freedesktop.DBus.Properties")

    def activate(self, name):
        self.bus.get_object(name, ITEM_PATH).Activate(0, 0, dbus_interface=ITEM)

    def menu_entries(self, name):
        """{label: id} of the item's menu, read with GetLayout as a host does."""
        menu = self.bus.get_object(name, MENU_PATH)
        menu.AboutToShow(0, dbus_interface=MENU)
        _, layout = menu.GetLayout(0, -1, dbus.Array([], signature="s"), dbus_interface=MENU)
        entries = {}
        for child in layout[2]:
            ident, props = int(child[0]), child[1]
            if props.get("type") == "separator" or not props.get("visible", True):
                continue
            entries[str(props.get("label", ""))] = ident
        return entries

    def click_menu(self, name, label):
        entries = self.menu_entries(name)
        check(label in entries, "the menu has no %r: %r" % (label, entries))
        self.bus.get_object(name, MENU_PATH).Event(
            entries[label], "clicked", dbus.Int32(0, variant_level=1), dbus.UInt32(0),
            dbus_interface=MENU)


def tile_colours(width, height, data):
    """(background, text, edge) pixel counts of an ARGB32 picture in network order."""
    back = text = edge = 0
    for i in range(0, width * height * 4, 4):
        rgb = tuple(data[i + 1:i + 4])
        back += rgb == (240, 240, 255)
        text += rgb == (128, 0, 64)
        edge += rgb == (0, 0, 0)
    return back, text, edge


def hide(session):
    main = session.wait_window(MAIN)
    session.x.close_request(main.id)
    session.wait_gone(MAIN)


def walk(session, program_path, work, runtime, out):
    host = Host(session)
    with open(os.path.join(work, xsession.SETTINGS_FILE), "w", newline="") as f:
        f.write(SETTINGS)
    program = xsession.Program(session, [program_path, "--demo"], work,
                               os.path.join(work, "state.json"), runtime, "program.log")
    session.wait_window(MAIN, timeout=20)
    state = program.wait_state("the demo observation",
                               lambda s: s["labels"]["lblTempOut"]["text"] == "32", timeout=15)
    alert = program.wait_state("the demo's weather alert", lambda s: s["alerts"]["strip"], timeout=15)["alerts"]
    check(not host.registered(), "an item is registered while the window is shown")

    # Closing the window puts the item on the bus.
    hide(session)
    name = host.wait_item()
    props = host.item_properties(name)
    expect_equal(str(props["Title"]), "SkyTicker", "item title")
    expect_equal(str(props["Id"]), "SkyTicker", "item id")
    expect_equal(str(props["Status"]), "Active", "item status")
    expect_equal(str(props["Menu"]), MENU_PATH, "item menu")
    tip = state["trayTip"].replace("\r\n", "\n")
    check(tip.startswith("Valid: ") and "Temp: 32" in tip, "tip in the state dump: %r" % tip)
    # The demo's weather alert leads the tip (the 64-character field cuts the rest).
    event = alert["strip"].split(" until ")[0]
    tip = (event + "\r\n" + state["trayTip"])[:63].replace("\r\n", "\n")
    expect_equal(str(props["ToolTip"][2]), tip, "item tooltip")
    pixmaps = {int(w): (int(w), int(h), bytes(d)) for w, h, d in props["IconPixmap"]}
    expect_equal(sorted(pixmaps), SIZES, "icon sizes")
    for size, (w, h, data) in sorted(pixmaps.items()):
        expect_equal((w, h, len(data)), (size, size, size * size * 4), "icon %d" % size)
        back, text, edge = tile_colours(w, h, data)
        check(back > size * size // 3 and text >= size and edge >= 2 * size - 3,
              "the %d px icon is not the temperature tile (%d, %d, %d)" % (size, back, text, edge))

    # The host's Activate (a single click) brings the window back; the item goes.
    host.activate(name)
    session.wait_window(MAIN, timeout=10)
    host.wait_no_item("the item to go after Activate")
    program.wait_state("the window shown", lambda s: s["visible"], timeout=8)

    # The same after File, To System Tray by its shortcut, and the window stays, even
    # when the keys are still held down as the click brings it back (the shortcut
    # repeating into the window hid it again).
    main = session.wait_window(MAIN)
    session.xdotool("windowfocus", "--sync", main.id)
    session.xdotool("keydown", "ctrl+s")
    try:
        session.wait_gone(MAIN)
        host.activate(host.wait_item())
        session.wait_window(MAIN, timeout=10)
        time.sleep(1.0)  # held: the keyboard repeats
    finally:
        session.xdotool("keyup", "ctrl+s")
    host.wait_no_item("the item to go after Activate")
    time.sleep(0.3)
    check(session.x.find(MAIN) and not host.registered(), "the window went back to the tray")

    # A second start after the close box and after Ctrl+S brings the window back, with
    # its message on top; answering it ends the second copy.
    for n, how in enumerate(("close box", "ctrl+s")):
        main = session.wait_window(MAIN)
        if how == "ctrl+s":
            session.keys(main, "ctrl+s")
        else:
            session.x.close_request(main.id)
        session.wait_gone(MAIN)
        host.wait_item()
        second = xsession.Program(session, [program_path, "--demo"], work,
                                  os.path.join(work, "second-state.json"), runtime,
                                  "second-%d.log" % n)
        box = session.wait_window(PREVIOUS, timeout=15)
        main = session.wait_window(MAIN, timeout=10)
        host.wait_no_item("the item to go after a second start (%s)" % how)
        time.sleep(0.3)
        check(session.stacking(box.id) > session.stacking(main.id),
              "the Previous Instance message is behind the window (%s)" % how)
        session.keys(box, "Return")
        expect_equal(second.wait_exit(10), 0, "exit code of the second copy (%s)" % how)

    # The item's menu: Update Now asks for the weather again, the window stays hidden.
    hide(session)
    name = host.wait_item()
    expect_equal(sorted(host.menu_entries(name)), ["Exit", "Restore", "Update Now"], "menu entries")
    updates = program.wait_state("a state dump", lambda s: True)["updates"]
    host.click_menu(name, "Update Now")
    program.wait_state("an update after Update Now", lambda s: s["updates"] > updates, timeout=10)
    check(not session.x.find(MAIN), "Update Now showed the window")

    # Restore from the menu.
    host.click_menu(name, "Restore")
    session.wait_window(MAIN, timeout=10)
    host.wait_no_item("the item to go after Restore")

    # Exit from the menu ends the program; no item is left.
    hide(session)
    name = host.wait_item()
    host.click_menu(name, "Exit")
    expect_equal(program.wait_exit(10), 0, "exit code after the menu's Exit")
    host.wait_no_item("the item to go after Exit")
    check(("unregistered " + name) in host.events(), "the host saw no unregistration")


def main():
    if dbus is None:
        # Debian's python3-dbus and python3-gi belong to the system interpreter, which
        # need not be the first python3 on the path.
        system = "/usr/bin/python3"
        if os.path.realpath(sys.executable) != os.path.realpath(system) and os.path.exists(system):
            os.execv(system, [system, os.path.abspath(__file__)] + sys.argv[1:])
        print("SKIP: python3-dbus is not installed")
        return xsession.SKIP
    try:
        import gi  # noqa: F401  (the host's main loop)
    except ImportError:
        print("SKIP: python3-gi is not installed")
        return xsession.SKIP
    return xsession.main("sni_tray", __doc__, walk,
                         logs=("program.log", "second-0.log", "second-1.log", "sni-host.log",
                               "dbus-daemon.log"),
                         tools=("dbus-daemon",), tray=False)


if __name__ == "__main__":
    sys.exit(main())
