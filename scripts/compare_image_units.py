#!/usr/bin/env python3
"""Compares the pipeline's deskew, blank-page, colour and barcode units with
public tools on the same pages, drawn by code: the simulated scanner draws
each sheet ("sheet ..." commands of control.ini) and twainapp scans it through
the whole stack, once with the unit at work and once without (the raw page,
with the backing around the document, is what the public tools get). Prints,
per unit, the error and the seconds per page of each side by side.

  scripts/compare_image_units.py [BUILD]       (default build-rel)

The public tools are used when installed: unpaper and ImageMagick's
`convert -deskew` for the deskew, ImageMagick's statistics for the blank page
and the colour, zbarimg for the barcode. Not run by CI; nothing of it is a
build or test dependency. A unit's seconds per page are the scan's seconds
with the unit less those without it, divided by the pages.
"""
import math
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time

BUILD = sys.argv[1] if len(sys.argv) > 1 else "build-rel"
ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TWAINAPP = os.path.join(ROOT, BUILD, "bin", "twainapp") if not os.path.isabs(BUILD) else os.path.join(BUILD, "bin", "twainapp")
DPI = 300
DOC = "size 7 9.5 at 0.75 0.7"  # the document on the letter window, inches


def have(tool):
    return shutil.which(tool) is not None and not (tool == "convert" and not imagemagick())


def imagemagick():
    try:
        out = subprocess.run(["convert", "-version"], capture_output=True, text=True, timeout=10).stdout
    except (OSError, subprocess.TimeoutExpired):
        return False
    return "ImageMagick" in out


def read_bmp(path):
    """(width, height, bits, rows of grey levels 0-255) of a written BMP."""
    d = open(path, "rb").read()
    off = struct.unpack("<I", d[10:14])[0]
    w, h = struct.unpack("<ii", d[18:26])
    bits = struct.unpack("<H", d[28:30])[0]
    stride = ((w * bits + 31) // 32) * 4
    rows = []
    for y in range(abs(h)):
        r = d[off + (abs(h) - 1 - y if h > 0 else y) * stride:][:stride]
        if bits == 8:
            rows.append(bytes(r[:w]))
        elif bits == 24:
            rows.append(bytes((r[3 * x] * 114 + r[3 * x + 1] * 587 + r[3 * x + 2] * 299) // 1000 for x in range(w)))
        else:
            black = d[54] < 128  # palette entry 0
            rows.append(bytes(0 if ((r[x >> 3] >> (7 - (x & 7))) & 1) == (0 if black else 1) else 255 for x in range(w)))
    return w, abs(h), bits, rows


def write_pgm(path, w, h, rows):
    with open(path, "wb") as f:
        f.write(b"P5\n%d %d\n255\n" % (w, h))
        for r in rows:
            f.write(r)


def read_pgm(path):
    d = open(path, "rb").read()
    fields, pos = [], 0
    while len(fields) < 4:
        while d[pos:pos + 1].isspace():
            pos += 1
        start = pos
        while not d[pos:pos + 1].isspace():
            pos += 1
        fields.append(d[start:pos])
    pos += 1
    w, h = int(fields[1]), int(fields[2])
    ch = 1 if fields[0] == b"P5" else 3
    px = d[pos:]
    return w, h, [bytes(px[(y * w) * ch:(y * w + w) * ch:ch]) for y in range(h)]


def skew_left(w, h, rows):
    """Degrees of skew of the first red form line of the document, measured
    at 20% and 80% of the page's width (the backing above it skipped)."""
    def line_row(x):
        total = 0.0
        for c in range(x - 4, x + 5):
            y = 0
            while y < h and rows[y][c] < 200:  # backing
                y += 1
            while y < h and rows[y][c] >= 200:  # paper
                y += 1
            top = y
            while y < h and rows[y][c] < 200:  # the form line, light grey after the tone curve
                y += 1
            if top >= h:
                return float("nan")
            total += (top + y - 1) / 2.0
        return total / 9
    xl, xr = w // 5, w * 4 // 5
    return math.degrees(math.atan2(line_row(xr) - line_row(xl), xr - xl))


class Scanner:
    def __init__(self):
        self.root = tempfile.mkdtemp(prefix="korvane-compare-")
        os.makedirs(os.path.join(self.root, "simscanner"), exist_ok=True)
        self.env = dict(os.environ, KORVANE_ROOT=self.root)

    def scan(self, sheets, options, name):
        """Scans the sheets (one "sheet" command each); (seconds, pages)."""
        with open(os.path.join(self.root, "simscanner", "control.ini"), "w") as f:
            f.write("[Device0]\nCommands=" + "; ".join("sheet " + s for s in sheets) + "\n")
        out = os.path.join(self.root, name)
        start = time.perf_counter()
        run = subprocess.run([TWAINAPP, "scan", "Korvane", "--out", out, "--count", str(len(sheets)), "--quiet",
                              "--dpi", str(DPI)] + options, env=self.env, capture_output=True, text=True)
        seconds = time.perf_counter() - start
        if run.returncode != 0:
            sys.exit("twainapp failed: " + run.stderr)
        return seconds, sorted(os.path.join(out, p) for p in os.listdir(out))

    def close(self):
        shutil.rmtree(self.root, ignore_errors=True)


def timed(command):
    start = time.perf_counter()
    run = subprocess.run(command, capture_output=True, text=True)
    return time.perf_counter() - start, run


def row(*cells):
    print("%-34s %-24s %s" % cells)


def deskew(s):
    skews = [-4, -1.5, 0.3, 3]
    sheets = ["lines %s skew %s" % (DOC, a) for a in skews]
    raw_t, raw = s.scan(sheets, ["--pixel", "gray", "--set", "ICAP_AUTOMATICBORDERDETECTION=0"], "deskew_raw")
    our_t, ours = s.scan(sheets, ["--pixel", "gray"], "deskew_ours")
    n = len(sheets)
    left = [abs(skew_left(*(lambda p: (p[0], p[1], p[3]))(read_bmp(p)))) for p in ours]
    print("\nDeskew: %d grey pages at %s degrees, %d dpi; skew left (degrees, mean / largest)" % (n, skews, DPI))
    row("tool", "skew left", "seconds per page")
    row("the deskew-and-crop unit", "%.3f / %.3f" % (sum(left) / n, max(left)),
        "%.3f (whole scan; %.3f without the unit)" % (our_t / n, raw_t / n))
    pgms = []
    for i, p in enumerate(raw):
        w, h, _, rows = read_bmp(p)
        pgm = os.path.join(s.root, "raw%d.pgm" % i)
        write_pgm(pgm, w, h, rows)
        pgms.append(pgm)
    for name, command in [("unpaper", lambda i, o: ["unpaper", "--overwrite", i, o]),
                          ("convert -deskew 40%", lambda i, o: ["convert", i, "-deskew", "40%", o])]:
        tool = name.split()[0]
        if not have(tool):
            row(name, "not installed", "")
            continue
        seconds, left = 0.0, []
        for i, pgm in enumerate(pgms):
            out = pgm.replace(".pgm", "_%s.pgm" % tool)
            t, run = timed(command(pgm, out))
            seconds += t
            left.append(abs(skew_left(*read_pgm(out))) if run.returncode == 0 and os.path.exists(out) else float("nan"))
        row(name, "%.3f / %.3f" % (sum(left) / n, max(left)), "%.3f" % (seconds / n))


def blank_pages(s):
    sheets = ["text " + DOC, "blank " + DOC, "text " + DOC, "blank " + DOC, "greys " + DOC, "blank " + DOC]
    truth = ["blank" in x.split()[0] for x in sheets]
    raw_t, raw = s.scan(sheets, ["--pixel", "gray"], "blank_raw")
    our_t, ours = s.scan(sheets, ["--pixel", "gray", "--set", "ICAP_AUTODISCARDBLANKPAGES=-1"], "blank_ours")
    n = len(sheets)
    print("\nBlank pages: %d grey pages, %d of them blank; pages judged wrongly" % (n, sum(truth)))
    row("tool", "wrong", "seconds per page")
    # Fewer pages go through the transfer when blank ones are dropped: the
    # unit's time is not told apart from the scan's.
    row("the blank-page unit (discarding)", "%d" % abs(len(ours) - (n - sum(truth))),
        "%.3f (whole scan; %.3f without the unit)" % (our_t / n, raw_t / n))
    if not have("convert"):
        row("ImageMagick standard deviation", "not installed", "")
        return
    wrong, seconds = 0, 0.0
    for p, blank in zip(raw, truth):
        # The document's inside (the scanner's record gives its place): no backing.
        t, run = timed(["convert", p, "-crop", "%dx%d+%d+%d" % (6.8 * DPI, 9.3 * DPI, 0.85 * DPI, 0.8 * DPI),
                        "-format", "%[fx:standard_deviation]", "info:"])
        seconds += t
        deviation = float(run.stdout or "1")
        deviation = 0.0 if math.isnan(deviation) else deviation  # a plain page gives nan
        wrong += (deviation < 0.02) != blank
    row("ImageMagick standard deviation", "%d" % wrong, "%.3f" % (seconds / n))


def colour(s):
    sheets = ["patches text " + DOC, "greys text " + DOC, "text " + DOC, "patches " + DOC]
    truth = [24, 8, 1, 24]
    options = ["--pixel", "rgb"]
    raw_t, raw = s.scan(sheets, options, "colour_raw")
    our_t, ours = s.scan(sheets, options + ["--set", "ICAP_AUTOMATICCOLORENABLED=1",
                                            "--set", "ICAP_AUTOMATICCOLORNONCOLORPIXELTYPE=1"], "colour_ours")
    n = len(sheets)
    print("\nColour: %d colour pages (colour, grey, black and white, colour); pages judged colour wrongly" % n)
    row("tool", "wrong", "seconds per page")
    got = [struct.unpack("<H", open(p, "rb").read()[28:30])[0] for p in ours]
    row("the colour detection unit", "%d (bits %s)" % (sum((g == 24) != (t == 24) for g, t in zip(got, truth)), got),
        "%.3f (whole scan; %.3f without the unit)" % (our_t / n, raw_t / n))
    if not have("convert"):
        row("ImageMagick saturation", "not installed", "")
        return
    wrong, seconds = 0, 0.0
    for p, t in zip(raw, truth):
        cmd = ["convert", p, "-colorspace", "HSL", "-channel", "G", "-separate", "+channel", "-format",
               "%[fx:maxima]", "info:"]
        d, run = timed(cmd)
        seconds += d
        wrong += (float(run.stdout or "0") > 0.5) != (t == 24)
    row("ImageMagick saturation", "%d" % wrong, "%.3f" % (seconds / n))


def barcodes(s):
    texts = ["KV-1", "KV-22", "KV-333", "KV-4444"]
    sheets = ["barcode %s text %s skew %s" % (t, DOC, a) for t, a in zip(texts, [0, 1.5, -2, 3])]
    raw_t, raw = s.scan(sheets, ["--pixel", "gray"], "barcode_raw")
    n = len(sheets)
    print("\nBarcodes: %d grey pages with a Code 39 symbol at 0 to 3 degrees; symbols not read" % n)
    row("tool", "not read", "seconds per page")
    # The codes the unit reads reach an application as extended image
    # information, which twainapp does not ask for, and the unit needs its
    # search priorities, an array twainapp cannot set: the end-to-end tests
    # read them back, OnxipBarcode_bench times the unit.
    row("the barcode unit", "(end-to-end tests)", "(OnxipBarcode_bench)")
    if not have("zbarimg"):
        row("zbarimg", "not installed", "")
        return
    missed, seconds = 0, 0.0
    for p, t in zip(raw, texts):
        d, run = timed(["zbarimg", "--quiet", "--raw", p])
        seconds += d
        missed += t not in run.stdout
    row("zbarimg", "%d" % missed, "%.3f" % (seconds / n))


def main():
    if not os.access(TWAINAPP, os.X_OK):
        sys.exit("no %s: build twainapp and the plug-ins first" % TWAINAPP)
    s = Scanner()
    try:
        deskew(s)
        blank_pages(s)
        colour(s)
        barcodes(s)
    finally:
        s.close()


if __name__ == "__main__":
    main()
