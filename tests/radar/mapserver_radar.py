#!/usr/bin/env python3
"""skyticker-cli radar against a real map server: UMN MapServer (Debian's cgi-mapserver)
behind a small CGI front on 127.0.0.1, serving EPSG:3857 GeoTIFFs that this test makes
with GDAL, one per time of a time dimension (a tile index with a time attribute).

What it checks:
- marks at known places land on the pixels where they belong in the composed picture,
  short and long range;
- the template's own query (map=...) reaches the capabilities request, so the image
  time comes through;
- the layer is chosen from the capabilities (the first candidate is not served there);
- the loop's frames are asked with the listed times and come out oldest first.

Exit 77 (skipped) when MapServer or the GDAL tools are not installed
(scripts/install-deps.sh installs them).
"""
import argparse
import datetime
import http.server
import json
import math
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import threading
import urllib.parse
import zlib

SKIP = 77
R = 6378137.0
SITE = ("kbis", 46.770833, -100.76055)  # as radar-out.stn gives it
MARK = (255, 0, 128)
PICTURE = 620


def mapserv_program():
    for path in ("/usr/lib/cgi-bin/mapserv", shutil.which("mapserv") or ""):
        if path and os.access(path, os.X_OK):
            return path
    return None


def mx(lon):
    return R * math.radians(lon)


def my(lat):
    return R * math.log(math.tan(math.pi / 4 + math.radians(lat) / 2))


# --- PNG reading without third-party modules -------------------------------------------

def read_png(path):
    """(width, height, rows of (r, g, b, a)) of an 8-bit RGB, RGBA or palette PNG."""
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path
    pos, idat, palette, trns = 8, b"", None, None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
        elif kind == b"PLTE":
            palette = [tuple(body[i:i + 3]) for i in range(0, len(body), 3)]
        elif kind == b"tRNS":
            trns = body
        elif kind == b"IDAT":
            idat += body
    assert depth == 8 and interlace == 0 and colour in (2, 3, 6), (depth, colour, interlace)
    channels = {2: 3, 3: 1, 6: 4}[colour]
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, prev = [], bytearray(stride)
    for y in range(height):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = prev[i]
            c = prev[i - channels] if i >= channels else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        prev = line
        if colour == 3:
            rows.append([palette[v] + ((trns[v] if trns and v < len(trns) else 255),) for v in line])
        elif colour == 2:
            rows.append([tuple(line[i:i + 3]) + (255,) for i in range(0, stride, 3)])
        else:
            rows.append([tuple(line[i:i + 4]) for i in range(0, stride, 4)])
    return width, height, rows


def mark_centres(path):
    """Centres of the groups of mark-coloured pixels, left to right."""
    width, height, rows = read_png(path)
    assert (width, height) == (PICTURE, PICTURE), (path, width, height)
    points = [(x, y) for y in range(height) for x in range(width) if rows[y][x][:3] == MARK]
    groups = []
    for x, y in points:  # marks lie far apart: group by distance
        for g in groups:
            if abs(g[0][0] - x) < 15 and abs(g[0][1] - y) < 15:
                g.append((x, y))
                break
        else:
            groups.append([(x, y)])
    centres = [(sum(p[0] for p in g) / len(g) + 0.5, sum(p[1] for p in g) / len(g) + 0.5) for g in groups]
    return sorted(centres)


# --- The map server --------------------------------------------------------------------

class Front(http.server.BaseHTTPRequestHandler):
    """A tiny CGI front: /cgi-bin/mapserv?... runs the CGI program and relays its answer."""
    program = None
    asked = []

    def log_message(self, *args):
        pass

    def do_GET(self):
        path, _, query = self.path.partition("?")
        Front.asked.append(self.path)
        if path != "/cgi-bin/mapserv":
            self.send_error(404)
            return
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "GATEWAY_INTERFACE": "CGI/1.1",
               "REQUEST_METHOD": "GET", "QUERY_STRING": query, "SCRIPT_NAME": path,
               "SERVER_NAME": "127.0.0.1", "SERVER_PORT": str(self.server.server_port),
               "SERVER_PROTOCOL": "HTTP/1.1", "REMOTE_ADDR": "127.0.0.1",
               "MAPSERVER_CONFIG_FILE": Front.config}
        out = subprocess.run([Front.program], env=env, capture_output=True, timeout=60).stdout
        head, _, body = out.partition(b"\r\n\r\n")
        if not body and b"\n\n" in out:
            head, _, body = out.partition(b"\n\n")
        status, headers = 200, []
        for line in head.decode("latin-1").splitlines():
            name, _, value = line.partition(":")
            if name.lower() == "status":
                status = int(value.split()[0])
            elif name:
                headers.append((name, value.strip()))
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)


def run(cmd, **kw):
    r = subprocess.run(cmd, capture_output=True, text=True, **kw)
    if r.returncode != 0:
        sys.exit("failed: %s\n%s%s" % (" ".join(cmd), r.stdout, r.stderr))
    return r


def make_rasters(folder, times):
    """One GeoTIFF per time around the site, marks moving 20 km east from one to the next.
    Returns the marks of each time in EPSG:3857 metres."""
    _, lat, lon = SITE
    sx, sy = mx(lon), my(lat)
    half, pixel = 800000.0, 800.0
    size = int(2 * half / pixel)
    # Marks north-west, south-east and due north of the site, in ground kilometres.
    stretch = 1 / math.cos(math.radians(lat))
    offsets = [(-90, 60), (70, -110), (0, 170)]
    index = {"type": "FeatureCollection", "name": "tindex",
             "crs": {"type": "name", "properties": {"name": "urn:ogc:def:crs:EPSG::3857"}}, "features": []}
    marks = []
    for k, t in enumerate(times):
        tif = os.path.join(folder, "frame-%d.tif" % k)
        run(["gdal_create", "-q", "-of", "GTiff", "-outsize", str(size), str(size), "-bands", "4", "-ot", "Byte",
             "-burn", "0", "-a_srs", "EPSG:3857", "-a_ullr", repr(sx - half), repr(sy + half), repr(sx + half),
             repr(sy - half), "-co", "ALPHA=YES", "-co", "COMPRESS=DEFLATE", tif])
        these = [(sx + (e + 20 * k) * 1000 * stretch, sy + n * 1000 * stretch) for e, n in offsets]
        marks.append(these)
        squares = {"type": "FeatureCollection",
                   "crs": {"type": "name", "properties": {"name": "urn:ogc:def:crs:EPSG::3857"}},
                   "features": []}
        for x, y in these:
            d = 2800.0 * stretch  # about five pixels of the short-range picture
            squares["features"].append({"type": "Feature", "properties": {}, "geometry": {
                "type": "Polygon", "coordinates": [[[x - d, y - d], [x + d, y - d], [x + d, y + d], [x - d, y + d],
                                                    [x - d, y - d]]]}})
        geojson = os.path.join(folder, "marks-%d.geojson" % k)
        with open(geojson, "w") as f:
            json.dump(squares, f)
        run(["gdal_rasterize", "-q", "-b", "1", "-b", "2", "-b", "3", "-b", "4", "-burn", str(MARK[0]), "-burn",
             str(MARK[1]), "-burn", str(MARK[2]), "-burn", "255", geojson, tif])
        index["features"].append({"type": "Feature", "properties": {"location": tif, "time": t}, "geometry": {
            "type": "Polygon", "coordinates": [[[sx - half, sy - half], [sx + half, sy - half],
                                                [sx + half, sy + half], [sx - half, sy + half],
                                                [sx - half, sy - half]]]}})
    with open(os.path.join(folder, "index.geojson"), "w") as f:
        json.dump(index, f)
    return marks


def write_map(folder, port, times):
    path = os.path.join(folder, "radar.map")
    with open(path, "w") as f:
        f.write("""MAP
  NAME "radar"
  EXTENT -20037508 -20037508 20037508 20037508
  SIZE 620 620
  UNITS METERS
  PROJECTION "init=epsg:3857" END
  OUTPUTFORMAT
    NAME "png"
    DRIVER AGG/PNG
    MIMETYPE "image/png"
    IMAGEMODE RGBA
    EXTENSION "png"
    TRANSPARENT ON
  END
  WEB
    METADATA
      "wms_title" "radar"
      "wms_onlineresource" "http://127.0.0.1:%(port)d/cgi-bin/mapserv?map=%(path)s&"
      "wms_srs" "EPSG:3857"
      "wms_enable_request" "*"
    END
  END
  LAYER
    NAME "tindex"
    TYPE POLYGON
    STATUS OFF
    CONNECTIONTYPE OGR
    CONNECTION "%(index)s"
    PROJECTION "init=epsg:3857" END
  END
  LAYER
    NAME "kbis_bref_raw"
    TYPE RASTER
    STATUS ON
    TILEINDEX "tindex"
    TILEITEM "location"
    PROJECTION "init=epsg:3857" END
    PROCESSING "RESAMPLE=NEAREST"
    METADATA
      "wms_title" "kbis_bref_raw"
      "wms_timeextent" "%(extent)s"
      "wms_timeitem" "time"
      "wms_timedefault" "%(latest)s"
    END
  END
END
""" % {"port": port, "path": path, "index": os.path.join(folder, "index.geojson"), "extent": ",".join(times),
       "latest": times[-1]})
    return path


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli", required=True)
    parser.add_argument("--data", required=True)
    args = parser.parse_args()
    program = mapserv_program()
    missing = [t for t in ("gdal_create", "gdal_rasterize") if not shutil.which(t)]
    if not program or missing:
        print("skipped: needs cgi-mapserver and gdal-bin (scripts/install-deps.sh)", (missing or ["mapserv"]))
        return SKIP

    folder = tempfile.mkdtemp(prefix="skyticker-mapserver-")
    try:
        return check(folder, program, args)
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def check(folder, program, args):
    for name in ("radar-out.stn", "basemap.dat"):
        shutil.copy(os.path.join(args.data, name), folder)
    config = os.path.join(folder, "mapserver.conf")
    with open(config, "w") as f:
        f.write('CONFIG\n  ENV\n    MS_MAP_PATTERN "^%s/"\n  END\nEND\n' % folder)
    Front.program, Front.config = program, config
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Front)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    port = server.server_port
    try:
        latest = datetime.datetime.now(datetime.timezone.utc).replace(second=0, microsecond=0)
        latest -= datetime.timedelta(minutes=latest.minute % 5 + 10)
        times = [(latest - datetime.timedelta(minutes=5 * k)).strftime("%Y-%m-%dT%H:%M:%SZ") for k in (2, 1, 0)]
        marks = make_rasters(folder, times)
        mapfile = write_map(folder, port, times)
        failures = []

        base = "http://127.0.0.1:%d/cgi-bin/mapserv?map=%s" % (port, mapfile)
        getmap = (base + "&SERVICE=WMS&VERSION=1.3.0&REQUEST=GetMap&STYLES=&CRS=EPSG:3857&BBOX={bbox}"
                  "&WIDTH={width}&HEIGHT={height}&FORMAT=image/png&TRANSPARENT=TRUE&LAYERS=")
        # Two candidates: the first is not served there, the capabilities say so.
        templates = getmap + "{site}_sr_bref " + getmap + "{site}_bref_raw"
        _, lat, lon = SITE
        for product, range_km in ((0, 230), (1, 460)):
            Front.asked.clear()
            out = os.path.join(folder, "p%d.png" % product)
            r = subprocess.run([args.cli, "radar", "--site", "kbis", "--product", str(product), "--frames", "3",
                                "--out", out, "--timeout", "60", "--endpoint", "radar%d=%s" % (product, templates)],
                               cwd=folder, capture_output=True, text=True, timeout=300,
                               # This folder as the data folder: the map without towns' names,
                               # which could sit on a mark.
                               env=dict(os.environ, SKYTICKER_DATA_DIR=folder))
            if r.returncode != 0:
                failures.append("product %d: exit %d: %s" % (product, r.returncode, r.stderr))
                continue
            lines = r.stdout.splitlines()
            stem = out[:-4]
            want = ["%s-%02d.png: %s, kbis, Image time %s UTC" % (
                stem, k + 1, "Base Reflectivity - " + ("Short" if product == 0 else "Long") + " Range",
                t[:10] + " " + t[11:16]) for k, t in enumerate(times)]
            if lines != want:
                failures.append("product %d: lines\n  %s\nwanted\n  %s" % (product, "\n  ".join(lines),
                                                                           "\n  ".join(want)))
            # The capabilities were asked at the map, and the chosen layer alone.
            caps = [a for a in Front.asked if "GetCapabilities" in a]
            if not caps or not all(("map=" + mapfile) in urllib.parse.unquote(a) for a in caps):
                failures.append("product %d: capabilities requests without map=: %s" % (product, caps))
            maps = [urllib.parse.parse_qs(a.partition("?")[2]) for a in Front.asked if "GetMap" in a]
            layers = sorted({m.get("LAYERS", [""])[0] for m in maps})
            if layers != ["kbis_bref_raw"]:
                failures.append("product %d: layers asked %s" % (product, layers))
            asked_times = sorted(m["TIME"][0] for m in maps if "TIME" in m)
            if asked_times != times:
                failures.append("product %d: times asked %s, listed %s" % (product, asked_times, times))
            # Each mark on its pixel, in every frame.  A mark is drawn as whole pixels of the
            # picture, so its centre sits on a half pixel: 0.75 px allows that and no more.
            h = range_km * 1000 / math.cos(math.radians(lat))
            min_x, max_y = mx(lon) - h, my(lat) + h
            for k in range(3):
                frame = "%s-%02d.png" % (stem, k + 1)
                expected = sorted(((x - min_x) / (2 * h) * PICTURE, (max_y - y) / (2 * h) * PICTURE)
                                  for x, y in marks[k])
                shown = mark_centres(frame)
                if len(shown) != len(expected):
                    failures.append("%s: %d marks shown, %d expected" % (frame, len(shown), len(expected)))
                    continue
                for (ex, ey), (sx, sy) in zip(expected, shown):
                    if abs(ex - sx) > 0.75 or abs(ey - sy) > 0.75:
                        failures.append("%s: mark at (%.2f, %.2f), expected (%.2f, %.2f)" % (frame, sx, sy, ex, ey))
            print("product %d: %d frames, marks checked" % (product, len(lines)))

        # Without --frames: the one latest picture and its time, as before.
        r = subprocess.run([args.cli, "radar", "--site", "kbis", "--out", os.path.join(folder, "one.png"),
                            "--endpoint", "radar0=%s" % templates], cwd=folder, capture_output=True, text=True,
                           timeout=120)
        t = times[-1]
        want = "%s: Base Reflectivity - Short Range, kbis, Image time %s %s UTC\n" % (
            os.path.join(folder, "one.png"), t[:10], t[11:16])
        if r.returncode != 0 or r.stdout != want:
            failures.append("single picture: exit %d, %r, wanted %r; %s" % (r.returncode, r.stdout, want, r.stderr))
    finally:
        server.shutdown()
        server.server_close()
    for f in failures:
        print("FAIL:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
