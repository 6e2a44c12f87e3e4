#!/usr/bin/env python3
"""Draws the pictures the picture holder form keeps and writes them as a C++ table of packed
24-bit DIBs (header, bottom-up rows), one resource ID each.

    make_held_pictures.py OUTPUT.cpp

Every picture is drawn here from simple shapes; the sizes are the ones the form gives its
controls. The output depends on nothing but this file.
"""
import sys

# name, width, height, drawing
PICTURES = []


def picture(name, width, height):
    def register(draw):
        PICTURES.append((name, width, height, draw))
        return draw
    return register


class Canvas:
    def __init__(self, width, height, background=(255, 255, 255)):
        self.width, self.height = width, height
        self.pixels = [[background] * width for _ in range(height)]

    def put(self, x, y, colour):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.pixels[y][x] = colour

    def fill(self, x0, y0, x1, y1, colour):
        for y in range(y0, y1):
            for x in range(x0, x1):
                self.put(x, y, colour)

    def frame(self, x0, y0, x1, y1, colour):
        for x in range(x0, x1):
            self.put(x, y0, colour)
            self.put(x, y1 - 1, colour)
        for y in range(y0, y1):
            self.put(x0, y, colour)
            self.put(x1 - 1, y, colour)

    def line(self, x0, y0, x1, y1, colour):
        steps = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(steps + 1):
            self.put(round(x0 + (x1 - x0) * i / steps), round(y0 + (y1 - y0) * i / steps), colour)

    def disc(self, cx, cy, r, colour):
        for y in range(cy - r, cy + r + 1):
            for x in range(cx - r, cx + r + 1):
                if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
                    self.put(x, y, colour)


BLACK, WHITE, GREY, DARK = (0, 0, 0), (255, 255, 255), (192, 192, 192), (128, 128, 128)
RED, GREEN, BLUE, YELLOW, TEAL = (200, 30, 30), (20, 150, 40), (30, 60, 200), (240, 200, 20), (0, 128, 128)


def box(c, x, y, size=13):
    c.fill(x, y, x + size, y + size, WHITE)
    c.frame(x, y, x + size, y + size, DARK)


def tick(c, x, y, colour):
    c.line(x + 3, y + 6, x + 5, y + 9, colour)
    c.line(x + 5, y + 9, x + 10, y + 3, colour)
    c.line(x + 3, y + 7, x + 5, y + 10, colour)
    c.line(x + 5, y + 10, x + 10, y + 4, colour)


def cross(c, x, y, size, colour):
    c.line(x + 3, y + 3, x + size - 4, y + size - 4, colour)
    c.line(x + size - 4, y + 3, x + 3, y + size - 4, colour)


for name, kind in (("imgCheckBox", "empty"), ("imgCheckBoxOld", "empty"), ("imgTickBox", "tick"),
                   ("imgCheck", "tick"), ("imgDunnoBox", "dunno"), ("imgAcceptBox", "accept"),
                   ("imgRejectBox", "reject")):
    def draw(c, kind=kind):
        box(c, 0, 0)
        if kind == "tick":
            tick(c, 0, 0, BLACK)
        elif kind == "accept":
            tick(c, 0, 0, GREEN)
        elif kind == "reject":
            cross(c, 0, 0, 13, RED)
        elif kind == "dunno":
            c.fill(3, 3, 10, 10, GREY)
    picture(name, 13, 13)(draw)


@picture("imgSrcTypes", 80, 16)
def source_types(c):
    # connected, not connected, native, demand-loaded, ODBC
    c.disc(7, 8, 5, GREEN)
    c.disc(23, 8, 5, RED)
    c.fill(34, 3, 45, 13, BLUE)
    c.frame(50, 3, 61, 13, BLUE)
    c.line(50, 12, 60, 3, BLUE)
    for i, x in enumerate((67, 71, 75)):
        c.fill(x, 12 - 3 * i, x + 3, 13, TEAL)


@picture("imgFeatureClasses", 128, 15)
def feature_classes(c):
    # Slot 0 stays blank (a code 0 ends a row's text); then by the kind codes of a list row:
    # 1 polygon, 2 polyline, 3 symbol, 4 arc, 5 dimension, 6 raster, 7 text.
    c.fill(19, 3, 29, 12, GREEN)
    c.frame(19, 3, 29, 12, BLACK)
    c.fill(22, 6, 26, 9, WHITE)
    c.line(34, 12, 38, 4, BLUE)
    c.line(38, 4, 42, 10, BLUE)
    c.line(42, 10, 46, 2, BLUE)
    c.disc(55, 7, 3, BLACK)
    for x in range(66, 78):
        c.put(x, round(12 - (36 - (x - 71.5) ** 2) ** 0.5), BLUE)
    c.line(82, 7, 93, 7, RED)
    c.line(82, 4, 82, 10, RED)
    c.line(93, 4, 93, 10, RED)
    for y in range(3, 13):
        for x in range(99, 109):
            if (x // 3 + y // 3) % 2 == 0:
                c.put(x, y, TEAL)
    c.frame(99, 3, 109, 13, DARK)
    c.line(115, 3, 124, 3, BLACK)
    c.line(119, 3, 119, 12, BLACK)
    c.line(120, 3, 120, 12, BLACK)


def padlock(c, shut):
    c.fill(3, 7, 13, 15, YELLOW)
    c.frame(3, 7, 13, 15, DARK)
    c.frame(5, 2, 11, 8 if shut else 5, DARK)


picture("imgPadlock", 16, 16)(lambda c: padlock(c, True))
picture("imgPadlockOld", 16, 16)(lambda c: padlock(c, False))
picture("imgNone", 16, 16)(lambda c: None)
picture("imgChain", 16, 16)(lambda c: (c.frame(1, 5, 9, 11, DARK), c.frame(7, 5, 15, 11, DARK)))
picture("imgDragFrom", 16, 16)(lambda c: (c.frame(1, 1, 10, 10, BLUE), c.line(8, 8, 14, 14, BLACK)))
picture("imgDragTo", 16, 16)(lambda c: (c.frame(6, 6, 15, 15, BLUE), c.line(1, 1, 7, 7, BLACK)))
picture("imgNoDrag", 16, 16)(lambda c: (c.disc(8, 8, 6, RED), c.disc(8, 8, 4, WHITE), c.line(4, 12, 12, 4, RED)))
picture("imgDimE", 16, 16)(lambda c: (c.line(1, 8, 14, 8, BLACK), c.line(1, 4, 1, 12, BLACK), c.line(14, 4, 14, 12, BLACK)))
picture("imgDimD", 16, 16)(lambda c: (c.line(1, 8, 14, 8, DARK), c.line(1, 4, 1, 12, DARK), c.line(14, 4, 14, 12, DARK)))


@picture("imgClkFace", 32, 32)
def clock_face(c):
    c.disc(16, 16, 14, BLACK)
    c.disc(16, 16, 12, WHITE)
    c.line(16, 16, 16, 6, BLACK)
    c.line(16, 16, 23, 16, BLACK)


# The gestures: a stroke of its own on a pale tile.
GESTURES = ("Toggleselection", "Closedrightangle", "Join", "Help", "Cut", "Floatingview", "Close",
            "Delete", "Vertexfilter", "Undo", "Dimension", "Copy", "Merge")
for i, gesture in enumerate(GESTURES):
    def draw(c, i=i):
        c.fill(0, 0, 32, 32, (235, 240, 250))
        c.frame(0, 0, 32, 32, DARK)
        points = [(4 + (7 * (i + k) * 5) % 24, 4 + (11 * (i + 2 * k)) % 24) for k in range(4)]
        for (x0, y0), (x1, y1) in zip(points, points[1:]):
            c.line(x0, y0, x1, y1, BLUE)
        c.disc(points[0][0], points[0][1], 2, RED)
    picture("pic%sGesture" % gesture, 32, 32)(draw)


def tool(c, kind):
    c.fill(0, 0, c.width, c.height, GREY)
    if kind == "point":
        c.disc(8, 8, 3, BLACK)
    elif kind == "line":
        c.line(2, 13, 13, 2, BLACK)
    elif kind == "area":
        c.fill(3, 3, 13, 13, GREEN)
        c.frame(3, 3, 13, 13, BLACK)
    elif kind == "text":
        c.line(3, 3, 12, 3, BLACK)
        c.line(8, 3, 8, 13, BLACK)
    elif kind == "arc":
        for x in range(2, 14):
            c.put(x, 12 - round(((36 - (x - 8) ** 2) ** 0.5) * 1.4) if abs(x - 8) <= 6 else 12, BLACK)
    elif kind == "triangle":
        c.line(2, 13, 8, 2, BLACK)
        c.line(8, 2, 14, 13, BLACK)
        c.line(2, 13, 14, 13, BLACK)
    elif kind == "dimension":
        c.line(2, 8, 13, 8, RED)
        c.line(2, 5, 2, 11, RED)
        c.line(13, 5, 13, 11, RED)
    elif kind == "raster":
        for y in range(2, 14, 3):
            for x in range(2, 14, 3):
                c.fill(x, y, x + 2, y + 2, TEAL if (x + y) % 2 else BLUE)
    elif kind == "cards":
        c.fill(2, 4, 11, 14, WHITE)
        c.frame(2, 4, 11, 14, BLACK)
        c.fill(5, 1, 14, 11, WHITE)
        c.frame(5, 1, 14, 11, BLACK)
    elif kind == "menu":
        for y in (3, 7, 11):
            c.line(3, y, 12, y, BLACK)
    elif kind == "menuitem":
        c.fill(2, 6, 14, 10, BLUE)
    elif kind == "gps":
        c.disc(8, 8, 5, GREEN)
        c.disc(8, 8, 2, WHITE)
    elif kind == "nogps":
        c.disc(8, 8, 5, DARK)
        c.line(3, 13, 13, 3, RED)
    elif kind == "edit":
        c.line(3, 13, 12, 4, BLACK)
        c.line(4, 13, 13, 4, YELLOW)


for name, kind in (("picPoint", "point"), ("picLine", "line"), ("picArea", "area"), ("picText", "text"),
                   ("picArc", "arc"), ("picTriangle", "triangle"), ("picDimension", "dimension"),
                   ("picRaster", "raster"), ("picCards", "cards"), ("picMenu", "menu"),
                   ("picMenuItem", "menuitem"), ("picUseGps", "gps"), ("picDontUseGPS", "nogps"),
                   ("picSymPalEdit", "edit")):
    picture(name, 16, 16)(lambda c, kind=kind: tool(c, kind))


def strip(kinds):
    def draw(c):
        c.fill(0, 0, c.width, c.height, GREY)
        for i, kind in enumerate(kinds):
            cell = Canvas(16, 16)
            tool(cell, kind)
            for y in range(16):
                for x in range(16):
                    c.put(16 * i + x, y, cell.pixels[y][x])
    return draw


picture("picDrawtools", 96, 16)(strip(("point", "line", "area", "text", "arc", "triangle")))
picture("pictoolbar", 128, 16)(strip(("edit", "point", "line", "area", "text", "dimension", "gps", "nogps")))


@picture("picVCR", 80, 16)
def vcr(c):
    c.fill(0, 0, 80, 16, GREY)
    for i in range(5):
        x = 16 * i
        if i == 2:
            c.fill(x + 5, 4, x + 11, 12, BLACK)
            continue
        forward = i > 2
        for k in range(6):
            top, bottom = 8 - k, 8 + k
            column = x + (4 + k if forward else 11 - k)
            c.line(column, top, column, bottom, BLACK)
        if i in (0, 4):
            c.line(x + (2 if i == 0 else 13), 2, x + (2 if i == 0 else 13), 13, BLACK)


def packed_dib(width, height, pixels):
    row_bytes = (width * 24 + 31) // 32 * 4
    bits = bytearray()
    for y in range(height - 1, -1, -1):
        row = bytearray()
        for r, g, b in pixels[y]:
            row += bytes((b, g, r))
        row += bytes(row_bytes - len(row))
        bits += row
    header = (40).to_bytes(4, "little") + width.to_bytes(4, "little", signed=True) + \
        height.to_bytes(4, "little", signed=True) + (1).to_bytes(2, "little") + (24).to_bytes(2, "little") + \
        (0).to_bytes(4, "little") + len(bits).to_bytes(4, "little") + bytes(16)
    return header + bits


FIRST_ID = 1001


def main(out):
    lines = ["// Made by vanilla/mainwin/pictures/make_held_pictures.py: do not edit.",
             '#include "vanilla/mainwin/frmBitmaps.h"', "", "namespace {", ""]
    table = []
    for n, (name, width, height, draw) in enumerate(sorted(PICTURES)):
        canvas = Canvas(width, height)
        draw(canvas)
        data = packed_dib(width, height, canvas.pixels)
        lines.append("const std::uint8_t kHeld%d[] = {" % n)
        for i in range(0, len(data), 24):
            lines.append("    " + ", ".join(str(b) for b in data[i:i + 24]) + ",")
        lines.append("};")
        table.append('    {"%s", %d, %d, %d, kHeld%d, sizeof kHeld%d},' % (name, FIRST_ID + n, width, height, n, n))
    lines += ["", "}  // namespace", "",
              "const frmBitmaps::HeldPicture frmBitmaps::kHeldPictures[] = {"] + table + ["};", "",
              "const std::size_t frmBitmaps::kHeldPictureCount = sizeof kHeldPictures / sizeof kHeldPictures[0];", ""]
    with open(out, "w", encoding="ascii") as f:
        f.write("\n".join(lines))


if __name__ == "__main__":
    main(sys.argv[1])
