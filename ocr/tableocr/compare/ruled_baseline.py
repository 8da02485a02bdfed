#!/usr/bin/python3
"""A ruled-line table baseline on OpenCV, scored on the form pages that
tableform_tool writes (netpbm pages with a .truth file each), or on their
scans (a BMP of the delivered DIB beside each .truth).

The baseline: Otsu's threshold, morphological opening with long horizontal
and vertical kernels (a fifth of an inch), the line joints where the two
masks meet, the joints grouped into grid rows and columns, a grid cell for
each pair of neighbouring rows and columns, and neighbouring grid cells
joined where no ruled line separates them. A cell's sides are the centres of
its grid lines at the middle of the cell, its row and column the first grid
row and column it covers, its spans the count it covers. Each connected part
of the line masks (the two masks together, grown by a fortieth of an inch so
that a dashed rule's pieces join) is a grid, a table of its own: the joints
and lines within it make its rows and columns.

Prints one line a page: kind seed dpi depth truth found matched seconds boxes,
as tableform_tool measure does (seconds: the table step, from the grey page to
the cells). A cell counts as matched when its sides lie within 2 pixels of a
truth cell's and its spans and its row and column are the truth cell's, the
row and column up to the offset most of its table's cells matched by their
sides take, and the truth cell of the drawn table those cells are of; boxes
counts the cells matched by their sides alone.
"""
import glob
import os
import sys
import time

import cv2
import numpy as np

TOLERANCE = 2.0


def read_truth(path):
    """The page's head and its cells: (x0, y0, x1, y1, row, col, rowSpan, colSpan, table)."""
    cells = []
    with open(path) as f:
        head = f.readline().split()
        for line in f:
            v = line.split()
            if v:
                cells.append(tuple(float(x) for x in v[4:8]) + tuple(int(x) for x in v[0:4]) + (int(v[8]),))
    kind, seed, dpi, depth = head[0], int(head[1]), int(head[2]), int(head[3])
    return kind, seed, dpi, depth, cells


def chain(values, gap):
    """Groups sorted values: a new group where the step exceeds gap."""
    order = np.argsort(values)
    groups, current, last = [], [], None
    for i in order:
        if last is not None and values[i] - last > gap:
            groups.append(current)
            current = []
        current.append(i)
        last = values[i]
    if current:
        groups.append(current)
    return groups


def cells_of(grey, dpi):
    """The cells of every grid of the page, each with its grid's number last."""
    ink = cv2.threshold(grey, 0, 255, cv2.THRESH_BINARY_INV | cv2.THRESH_OTSU)[1]
    length = max(10, dpi // 5)
    horizontal = cv2.morphologyEx(ink, cv2.MORPH_OPEN, cv2.getStructuringElement(cv2.MORPH_RECT, (length, 1)))
    vertical = cv2.morphologyEx(ink, cv2.MORPH_OPEN, cv2.getStructuringElement(cv2.MORPH_RECT, (1, length)))
    grow = cv2.getStructuringElement(cv2.MORPH_RECT, (3, 3))
    joints = cv2.bitwise_and(cv2.dilate(horizontal, grow), cv2.dilate(vertical, grow))
    count, _, stats, centres = cv2.connectedComponentsWithStats(joints, connectivity=8)
    if count < 5:
        return []
    # The grids apart: the connected parts of both masks, grown.
    reach = max(3, dpi // 40) | 1
    lines = cv2.dilate(cv2.bitwise_or(horizontal, vertical), cv2.getStructuringElement(cv2.MORPH_RECT, (reach, reach)))
    parts, label = cv2.connectedComponents(lines, connectivity=8)
    at = label[np.clip(np.rint(centres[1:, 1]).astype(int), 0, label.shape[0] - 1),
               np.clip(np.rint(centres[1:, 0]).astype(int), 0, label.shape[1] - 1)]
    cells = []
    for part in range(1, parts):
        if np.count_nonzero(at == part) < 4:
            continue
        mine = label == part
        grid = grid_cells(centres[1:][at == part], np.where(mine, horizontal, 0), np.where(mine, vertical, 0), dpi)
        cells += [c + (part,) for c in grid]
    return cells


def grid_cells(pts, horizontal, vertical, dpi):
    """The cells of one grid: its joints pts and its line masks."""
    gap = dpi / 20.0
    rows = [g for g in chain(pts[:, 1], gap) if len(g) >= 2]
    cols = [g for g in chain(pts[:, 0], gap) if len(g) >= 2]
    if len(rows) < 2 or len(cols) < 2:
        return []

    # Each grid line as a straight fit through its joints: y(x) for rows, x(y) for columns.
    def fit(group, along, across):
        a, c = pts[group, along], pts[group, across]
        if np.ptp(a) < 1:
            return 0.0, float(np.mean(c))
        slope, offset = np.polyfit(a, c, 1)
        return float(slope), float(offset)

    row_fit = sorted((fit(g, 0, 1) for g in rows), key=lambda f: f[1])
    col_fit = sorted((fit(g, 1, 0) for g in cols), key=lambda f: f[1])
    R, C = len(row_fit) - 1, len(col_fit) - 1

    def corner(r, c):
        # Where row line r meets column line c.
        (sr, orow), (sc, ocol) = row_fit[r], col_fit[c]
        y = (sr * ocol + orow) / (1 - sr * sc)
        return sc * y + ocol, y

    def ruled(mask, p, q):
        # Whether the middle half of the segment p-q is mostly ink in the mask.
        n = max(4, int(np.hypot(q[0] - p[0], q[1] - p[1]) / 2))
        hits = 0
        for k in range(n):
            t = 0.25 + 0.5 * k / (n - 1)
            x, y = int(round(p[0] + (q[0] - p[0]) * t)), int(round(p[1] + (q[1] - p[1]) * t))
            if 0 <= y < mask.shape[0] and 0 <= x < mask.shape[1]:
                hits += mask[max(0, y - 2):y + 3, max(0, x - 2):x + 3].any()
        return hits >= 0.6 * n

    parent = list(range(R * C))

    def find(i):
        while parent[i] != i:
            parent[i] = parent[parent[i]]
            i = parent[i]
        return i

    # A grid cell is inside the table when it has ruled lines on at least
    # two sides; neighbours join where their shared side is not ruled.
    top = [[ruled(horizontal, corner(r, c), corner(r, c + 1)) for c in range(C)] for r in range(R + 1)]
    left = [[ruled(vertical, corner(r, c), corner(r + 1, c)) for c in range(C + 1)] for r in range(R)]
    for r in range(R):
        for c in range(C):
            if c + 1 < C and not left[r][c + 1]:
                parent[find(r * C + c)] = find(r * C + c + 1)
            if r + 1 < R and not top[r + 1][c]:
                parent[find(r * C + c)] = find((r + 1) * C + c)
    groups = {}
    for r in range(R):
        for c in range(C):
            groups.setdefault(find(r * C + c), []).append((r, c))
    cells = []
    for members in groups.values():
        r0, r1 = min(m[0] for m in members), max(m[0] for m in members) + 1
        c0, c1 = min(m[1] for m in members), max(m[1] for m in members) + 1
        if len(members) != (r1 - r0) * (c1 - c0):
            continue
        # Closed on every side.
        if not (all(top[r0][c] for c in range(c0, c1)) and all(top[r1][c] for c in range(c0, c1))
                and all(left[r][c0] for r in range(r0, r1)) and all(left[r][c1] for r in range(r0, r1))):
            continue
        tl, br = corner(r0, c0), corner(r1, c1)
        mx, my = (tl[0] + br[0]) / 2, (tl[1] + br[1]) / 2
        x0 = col_fit[c0][0] * my + col_fit[c0][1]
        x1 = col_fit[c1][0] * my + col_fit[c1][1]
        y0 = row_fit[r0][0] * mx + row_fit[r0][1]
        y1 = row_fit[r1][0] * mx + row_fit[r1][1]
        cells.append((x0, y0, x1, y1, r0, c0, r1 - r0, c1 - c0))
    return cells


def score(truth, found):
    """Matched and matched by the sides alone (see the module's text)."""
    used = [False] * len(found)
    pairs = []
    for t in truth:
        for j, f in enumerate(found):
            if not used[j] and all(abs(a - b) <= TOLERANCE for a, b in zip(t[:4], f[:4])):
                used[j] = True
                pairs.append((t, f))
                break
    spans = [(t, f) for t, f in pairs if t[6:8] == f[6:8]]
    # Per found table its (drawn table, row and column offset) votes; the
    # most common is the table's, the first of a tie.
    votes = {}
    for t, f in spans:
        key = (t[8], t[4] - f[4], t[5] - f[5])
        table = votes.setdefault(f[8], {})
        table[key] = table.get(key, 0) + 1
    chosen = {}
    for table, keys in votes.items():
        best = max(keys.values())
        chosen[table] = next(k for k in keys if keys[k] == best)
    matched = sum(1 for t, f in spans if chosen[f[8]] == (t[8], t[4] - f[4], t[5] - f[5]))
    return matched, len(pairs)


def main():
    folder = sys.argv[1]
    for truth_path in sorted(glob.glob(os.path.join(folder, "*.truth"))):
        base = truth_path[:-len(".truth")]
        kind, seed, dpi, depth, truth = read_truth(truth_path)
        image = next(p for p in (base + ".pbm", base + ".pgm", base + ".ppm", base + ".bmp") if os.path.exists(p))
        grey = cv2.imread(image, cv2.IMREAD_GRAYSCALE)
        start = time.perf_counter()
        found = cells_of(grey, dpi)
        seconds = time.perf_counter() - start
        matched, boxes = score(truth, found)
        print(f"{kind} {seed} {dpi} {depth} {len(truth)} {len(found)} {matched} {seconds:.4f} {boxes}")


if __name__ == "__main__":
    main()
