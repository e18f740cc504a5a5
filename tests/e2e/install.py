#!/usr/bin/env python3
"""End-to-end: the program as a user installs it.

--mode prefix installs the build with `cmake --install` into a scratch prefix; --mode
deb makes the Debian package with cpack, has `lintian` check it (no error, no
warning) and unpacks it with `dpkg-deb -x` into a scratch root (the machine is not
changed). Then: the files are where a desktop looks for them and the desktop entry
and the AppStream metadata pass their validators; the copyright file is well-formed
machine-readable copyright and names files that exist; both programs answer
--version, and --help and a wrong option without a display; the CLI finds the
installed data from an empty working folder; and the program, started from an empty
working folder with a home and configuration folders of its own, walks the first run,
keeps its settings in $XDG_CONFIG_HOME/skyticker/ with the exact bytes, and writes
and removes the start-at-login entry through the Tools menu with the mouse. With
--mode prefix a second run starts with a settings file in its working folder: that
file is used and written, the configuration folder is not touched.
"""

import argparse
import fnmatch
import glob
import gzip
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xsession  # noqa: E402
from xsession import Failure, wait_for  # noqa: E402
from first_run import (CHOOSER, KBIS_NAME, MAIN, OPENING, SPLASH, check, click_ok,  # noqa: E402
                       expect_equal)

APP_ID = "org.skyticker.SkyTicker"
SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
DEP5_FORMAT = "https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/"
ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)
DATA_FILES = ["repstn.dat", "mos-out.stn", "radar-out.stn", "basemap.dat", "places.dat", "splash.png",
              "opening.png", "traynotice.png", "about.png", "splash@2x.png", "opening@2x.png",
              "traynotice@2x.png", "about@2x.png", "help-skytickerlt.html",
              "PICTURES-LICENSES.md", "STATIONS-LICENSES.md", "MAP-LICENSES.md"]
# The file the first run writes after the choice of KBIS: no TrayOnOpen yet.
FIRST_SETTINGS = "".join(v + "\r\n" for v in [
    '"KBIS"', '"KBIS"', '"%s"' % KBIS_NAME, '"English"', "#TRUE#", '""', '"kbis"',
    "46.78", "-100.75"] + ['""'] * 6)
# A station of our own, added to the installed station file: found only there.
TEST_STATION = '"ZZZZ",4678,-10075,"Installed Data Test Station"\n'


def run(argv, **kw):
    return subprocess.run(argv, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                          timeout=120, **kw)


def needed_tools(mode):
    tools = ["desktop-file-validate", "appstreamcli", "cmake"]
    if mode == "deb":
        tools += ["cpack", "dpkg-deb", "dpkg-shlibdeps", "file", "lintian"]
    return [t for t in tools if shutil.which(t) is None]


# ---------------------------------------------------------------- making the tree

def install_prefix(build, scratch):
    prefix = os.path.join(scratch, "prefix")
    r = run(["cmake", "--install", build, "--prefix", prefix])
    check(r.returncode == 0, "cmake --install failed:\n" + r.stdout + r.stderr)
    return prefix, prefix


def install_deb(build, scratch, version):
    out = os.path.join(scratch, "package")
    r = run(["cpack", "-G", "DEB", "-B", out], cwd=build)
    check(r.returncode == 0, "cpack failed:\n" + r.stdout + r.stderr)
    debs = glob.glob(os.path.join(out, "*.deb"))
    expect_equal([os.path.basename(d) for d in debs], ["skyticker_%s_amd64.deb" % version],
                 "the package file")
    fields = {}
    for name in ("Package", "Version", "Architecture", "Depends"):
        fields[name] = run(["dpkg-deb", "-f", debs[0], name]).stdout.strip()
    expect_equal((fields["Package"], fields["Version"], fields["Architecture"]),
                 ("skyticker", version, "amd64"), "package, version, architecture")
    depends = [d.strip().split(" ")[0] for d in fields["Depends"].split(",")]
    for wanted in ("fonts-comic-neue", "fonts-liberation2", "libqt6widgets6", "libqt6network6", "libc6"):
        check(wanted in depends, "the package does not depend on %s: %s" % (wanted, fields["Depends"]))
    check_lintian(debs[0])
    root = os.path.join(scratch, "root")
    r = run(["dpkg-deb", "-x", debs[0], root])
    check(r.returncode == 0, "dpkg-deb -x failed:\n" + r.stderr)
    return os.path.join(root, "usr"), "/usr"


def check_lintian(deb):
    """Debian's own checker: errors and warnings fail; what it only points out
    (informational and pedantic tags, overrides) is printed."""
    r = run(["lintian", "--display-info", "--pedantic", "--show-overrides", deb])
    tags = [line for line in r.stdout.splitlines() if re.match(r"^[EWIPXO]: ", line)]
    bad = [line for line in tags if line[0] in "EW"]
    check(not bad, "lintian:\n" + "\n".join(bad))
    check(r.returncode == 0, "lintian failed (%d):\n%s%s" % (r.returncode, r.stdout, r.stderr))
    for line in tags:
        print("lintian: " + line)


def deb822_paragraphs(text, what):
    """Paragraphs of a Debian control-style file: a dict of field -> value each, a
    value's continuation lines joined with newlines."""
    paragraphs = []
    for block in re.split(r"\n[ \t]*\n", text.strip("\n")):
        fields, name = {}, None
        for line in block.split("\n"):
            if line[:1] in (" ", "\t"):
                check(name is not None, "%s: a continuation line opens a paragraph: %r" % (what, line))
                fields[name] += "\n" + line.strip()
                continue
            m = re.match(r"^([!-9;-~]+):[ \t]*(.*)$", line)
            check(m is not None, "%s: not a field: %r" % (what, line))
            name = m.group(1)
            check(name.lower() not in (k.lower() for k in fields), "%s: %s twice in a paragraph" % (what, name))
            fields[name] = m.group(2).rstrip()
        paragraphs.append(fields)
    return paragraphs


def source_files():
    skip = {".git", "node_modules"}
    for top, dirs, files in os.walk(SOURCE):
        dirs[:] = [d for d in dirs if d not in skip and not (top == SOURCE and d.startswith("build"))]
        for f in files:
            yield os.path.relpath(os.path.join(top, f), SOURCE)


def check_copyright(path):
    """The machine-readable copyright file: a header of that format, then paragraphs of
    files with copyright and licence, every licence it names spelt out once, no
    licence text that nothing uses, and every file pattern matching a file of the
    source tree (a renamed data file keeps its licence)."""
    with open(path, encoding="utf-8") as f:
        paragraphs = deb822_paragraphs(f.read(), "copyright")
    header, rest = paragraphs[0], paragraphs[1:]
    expect_equal(header.get("Format"), DEP5_FORMAT, "the copyright file's format")
    files = [p for p in rest if "Files" in p]
    licences = [p for p in rest if "Files" not in p]
    check(files and files[0].get("Files") == "*",
          "the first files paragraph of the copyright file is not Files: *")
    texts, used = {}, set()
    for p in licences:
        name, _, text = p.get("License", "").partition("\n")
        check(name and text.strip(), "a licence paragraph without a name or text: %r" % p)
        check(name not in texts, "licence %s spelt out twice" % name)
        texts[name] = text
    all_files = sorted(source_files())
    for p in files:
        for field in ("Copyright", "License"):
            check(p.get(field, "").strip(), "Files: %s has no %s" % (p["Files"], field))
        synopsis, _, text = p["License"].partition("\n")
        names = [n.strip() for n in re.split(r"\s+(?:and|or)\s+|,", synopsis) if n.strip()]
        for name in names:
            check(text.strip() or name in texts, "licence %s of Files: %s is not spelt out" % (name, p["Files"]))
            used.add(name)
        for pattern in p["Files"].split():
            if pattern != "*":
                check(any(fnmatch.fnmatchcase(f, pattern) for f in all_files),
                      "Files: %s matches no file of the source tree" % pattern)
    expect_equal(sorted(set(texts) - used), [], "licences spelt out that no files paragraph uses")


def check_tree(prefix, installed_prefix, version):
    share = os.path.join(prefix, "share")
    for name in ("bin/skyticker", "bin/skyticker-cli"):
        check(os.access(os.path.join(prefix, name), os.X_OK), "not installed: " + name)
    data = os.path.join(share, "skyticker")
    for name in DATA_FILES:
        check(os.path.isfile(os.path.join(data, name)), "not installed: share/skyticker/" + name)
    pictures = glob.glob(os.path.join(data, "Graphics", "*.jpg"))
    expect_equal(len([p for p in pictures if "@2x" not in p]), 30, "pictures in Graphics/")
    expect_equal(len([p for p in pictures if p.endswith("@2x.jpg")]), 30, "@2x pictures in Graphics/")
    expect_equal(sorted(os.listdir(os.path.join(data, "demo"))),
                 ["radar-%d.gif" % i for i in range(6)], "the demo's radar pictures")
    check(not os.path.exists(os.path.join(data, xsession.SETTINGS_FILE)), "a settings file was installed")
    check(os.path.isfile(os.path.join(share, "icons/hicolor/scalable/apps/%s.svg" % APP_ID)),
          "the scalable icon is not installed")
    for n in ICON_SIZES:
        path = os.path.join(share, "icons/hicolor/%dx%d/apps/%s.png" % (n, n, APP_ID))
        check(os.path.isfile(path), "the %d-pixel icon is not installed" % n)
    for page in ("skyticker", "skyticker-cli"):
        path = os.path.join(share, "man/man1/%s.1.gz" % page)
        check(os.path.isfile(path), "no compressed manual page " + page)
        with gzip.open(path, "rt") as f:
            check(f.readline().startswith(".TH "), "manual page %s does not start with .TH" % page)

    doc = os.path.join(share, "doc", "skyticker")
    check_copyright(os.path.join(doc, "copyright"))
    with gzip.open(os.path.join(doc, "changelog.gz"), "rt") as f:
        top = f.readline()
    check(top.startswith("skyticker (%s) " % version), "the changelog's top entry: " + top)

    desktop = os.path.join(share, "applications", APP_ID + ".desktop")
    r = run(["desktop-file-validate", desktop])
    check(r.returncode == 0 and not (r.stdout + r.stderr).strip(),
          "desktop-file-validate: " + r.stdout + r.stderr)
    with open(desktop) as f:
        entry = f.read()
    check('\nExec="%s/bin/skyticker"\n' % installed_prefix in entry or
          "\nExec=%s/bin/skyticker\n" % installed_prefix in entry,
          "the desktop entry does not start the installed program:\n" + entry)
    check("\nIcon=%s\n" % APP_ID in entry, "the desktop entry names another icon")

    metainfo = os.path.join(share, "metainfo", APP_ID + ".metainfo.xml")
    r = run(["appstreamcli", "validate", "--no-net", metainfo])
    messages = [line for line in (r.stdout + r.stderr).splitlines() if re.match(r"^[EWI]: ", line)]
    check(r.returncode == 0 and not messages, "appstreamcli validate: " + r.stdout + r.stderr)


def check_command_line(prefix, version, scratch):
    """--help, --version and a wrong option need no display; the CLI reads the installed data."""
    bare = {k: v for k, v in os.environ.items()
            if k not in ("DISPLAY", "WAYLAND_DISPLAY", "SKYTICKER_DATA_DIR", "QT_QPA_PLATFORM")}
    program = os.path.join(prefix, "bin", "skyticker")
    cli = os.path.join(prefix, "bin", "skyticker-cli")
    empty = os.path.join(scratch, "cli-work")
    os.makedirs(empty)
    cases = [
        ([program, "--help"], 0, "stdout", "usage: skyticker"),
        ([program, "--bogus"], 2, "stderr", "usage: skyticker"),
        ([program, "-platform", "offscreen", "--nonsense"], 2, "stderr", "unknown option --nonsense"),
        ([program, "--read-timeout", "0"], 2, "stderr", "usage: skyticker"),
        ([program, "--version"], 0, "stdout", "skyticker %s\n" % version),
        ([cli, "--version"], 0, "stdout", "skyticker-cli %s\n" % version),
        ([cli, "stations", "select", "ZZZZ"], 0, "stdout", '"StationId":"ZZZZ"'),
        ([cli, "stations", "near", "109", "82"], 0, "stdout", "KBIS - Bismarck Municipal Airport"),
    ]
    for argv, code, stream, text in cases:
        r = run(argv, env=bare, cwd=empty)
        what = " ".join(os.path.basename(a) if a.startswith("/") else a for a in argv)
        expect_equal(r.returncode, code, "exit code of " + what)
        out = r.stdout if stream == "stdout" else r.stderr
        check(text in out, "%s: %r not in its %s:\n%s" % (what, text, stream, out))
    expect_equal(os.listdir(empty), [], "the CLI's working folder afterwards")


# ---------------------------------------------------------------- the desktop program

def menu_click(session, program, item):
    """Opens the Tools menu and clicks one of its items, with the mouse."""
    state = program.wait_state("the Tools menu on screen", lambda s: "mnuTools" in s["geometry"])
    x, y, w, h = state["geometry"]["mnuTools"]
    session.click(x + w // 2, y + h // 2)
    state = program.wait_state("the open Tools menu", lambda s: item in s["geometry"], timeout=5)
    x, y, w, h = state["geometry"][item]
    session.click(x + w // 2, y + h // 2)


def first_run(session, program_path, work, runtime, scratch):
    home = xsession.private_home(runtime)
    config = home["XDG_CONFIG_HOME"]
    state_file = os.path.join(scratch, "state.json")
    program = xsession.Program(session, [program_path, "--demo"], work, state_file, runtime,
                               "program.log")

    session.wait_window(SPLASH, timeout=15)
    session.wait_gone(SPLASH, timeout=15)
    opening = session.wait_window(OPENING)
    click_ok(session, opening, 618, 533)
    session.wait_gone(OPENING)
    chooser = session.wait_window(CHOOSER)
    session.click(chooser.x + 8 + 109, chooser.y + 40 + 83)
    time.sleep(0.5)
    session.click(chooser.x + 8 + 60, chooser.y + 368 + 6)
    session.keys(chooser, "k", "b", "i", "s")
    time.sleep(0.5)
    session.click(chooser.x + 416 + 48, chooser.y + 497 + 16)
    session.wait_gone(CHOOSER)

    session.wait_window(MAIN)
    state = program.wait_state("the decoded observation",
                               lambda s: s["labels"]["lblTempOut"]["text"] == "32", timeout=15)
    expect_equal(state["caption"], KBIS_NAME + " - Sky Ticker Lite", "window caption")
    check(state["pictures"]["picSkyOut"]["loaded"], "the sky picture was not loaded from the data")
    expect_equal(state["missingPictures"], [], "missing pictures")
    settings = os.path.join(config, "skyticker", xsession.SETTINGS_FILE)
    expect_equal(program.settings_path(), settings, "where the settings are")
    with open(settings, "rb") as f:
        expect_equal(f.read(), FIRST_SETTINGS.encode("latin-1"), "the settings file's bytes")
    session.screenshot("installed-main-window")

    # Start at Login, on and off.
    autostart = os.path.join(config, "autostart", APP_ID + ".desktop")
    check(not state["startAtLoginTicked"], "Start at Login is ticked before it was chosen")
    menu_click(session, program, "mnuToolsLogin")
    program.wait_state("Start at Login ticked", lambda s: s["startAtLoginTicked"])
    check(os.path.isfile(autostart), "no start-at-login entry at " + autostart)
    with open(autostart) as f:
        entry = f.read()
    check('\nExec="%s"\n' % program_path in entry, "the entry does not start this program:\n" + entry)
    r = run(["desktop-file-validate", autostart])
    check(r.returncode == 0 and not (r.stdout + r.stderr).strip(),
          "desktop-file-validate of the entry: " + r.stdout + r.stderr)
    session.screenshot("start-at-login-on")
    menu_click(session, program, "mnuToolsLogin")
    program.wait_state("Start at Login unticked", lambda s: not s["startAtLoginTicked"])
    check(not os.path.exists(autostart), "the start-at-login entry is still there")

    session.keys(session.wait_window(MAIN), "ctrl+x")
    expect_equal(program.wait_exit(10), 0, "exit code after File, Exit")
    expect_equal(os.listdir(work), [], "the working folder afterwards")
    written = sorted(os.path.relpath(os.path.join(d, f), config)
                     for d, _, files in os.walk(config) for f in files)
    expect_equal(written, ["skyticker/" + xsession.SETTINGS_FILE], "files in the configuration folder")


def settings_in_working_folder(session, program_path, runtime, scratch):
    """A settings file in the working folder stays in use; the configuration folder is
    not touched."""
    work = os.path.join(scratch, "old-work")
    os.makedirs(work)
    old = os.path.join(work, xsession.SETTINGS_FILE)
    with open(old, "wb") as f:
        f.write(FIRST_SETTINGS.replace("#TRUE#", "#FALSE#").encode("latin-1"))
    fresh = os.path.join(scratch, "runtime2")
    os.makedirs(fresh)
    program = xsession.Program(session, [program_path, "--demo"], work,
                               os.path.join(scratch, "state2.json"), fresh, "program2.log")
    session.wait_window(MAIN, timeout=20)
    program.wait_state("the observation", lambda s: s["labels"]["lblTempOut"]["text"] == "32", timeout=15)
    session.keys(session.wait_window(MAIN), "ctrl+m")
    program.wait_state("metric units", lambda s: s["settings"]["UnitSystem"] == "Metric")
    wait_for("Metric in the working folder's file",
             lambda: b'"Metric"\r\n' in open(old, "rb").read(), timeout=5)
    session.keys(session.wait_window(MAIN), "ctrl+x")
    expect_equal(program.wait_exit(10), 0, "exit code after File, Exit")
    expect_equal(os.listdir(work), [xsession.SETTINGS_FILE], "the working folder afterwards")
    config = xsession.private_home(fresh)["XDG_CONFIG_HOME"]
    if os.path.exists(config):
        raise Failure("the configuration folder was written: %s" % list(os.walk(config)))


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--mode", choices=("prefix", "deb"), required=True)
    parser.add_argument("--build", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--out", required=True)
    args = parser.parse_args()

    missing = needed_tools(args.mode)
    if missing:
        print("SKIP: not installed: " + ", ".join(missing))
        return xsession.SKIP
    started = time.monotonic()
    scratch = tempfile.mkdtemp(prefix="skyticker-install-")
    try:
        if args.mode == "prefix":
            prefix, installed_prefix = install_prefix(args.build, scratch)
        else:
            prefix, installed_prefix = install_deb(args.build, scratch, args.version)
        check_tree(prefix, installed_prefix, args.version)
        with open(os.path.join(prefix, "share", "skyticker", "repstn.dat"), "a") as f:
            f.write(TEST_STATION)
        check_command_line(prefix, args.version, scratch)
        print("install checks passed in %.1f s" % (time.monotonic() - started))
    except Failure as e:
        print("FAIL: %s" % e)
        shutil.rmtree(scratch, ignore_errors=True)
        return 1

    program = os.path.join(prefix, "bin", "skyticker")

    def walk(session, work, runtime, out):
        first_run(session, program, work, runtime, scratch)
        if args.mode == "prefix":
            settings_in_working_folder(session, program, runtime, scratch)

    try:
        return xsession.run_scenario("install_" + args.mode, args.out, walk,
                                     logs=("program.log", "program2.log"))
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
