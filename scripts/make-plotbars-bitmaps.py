#!/usr/bin/env python3
"""Draws the navigation window's button and panel pictures (16 x 16 cells, 24-bit BMP,
magenta where nothing is drawn) into plot/bitmaps/. Run it again after changing a glyph."""
import math
import os
import struct
import sys

N = 16
MAGENTA = (255, 0, 255)
BLACK = (0, 0, 0)
GREY = (128, 128, 128)
LIGHT = (192, 192, 192)
BLUE = (0, 0, 160)
RED = (192, 0, 0)
GREEN = (0, 128, 0)
WHITE = (255, 255, 255)


class Cell:
    def __init__(self):
        self.px = [[MAGENTA] * N for _ in range(N)]

    def dot(self, x, y, c=BLACK):
        if 0 <= x < N and 0 <= y < N:
            self.px[y][x] = c

    def line(self, x0, y0, x1, y1, c=BLACK):
        steps = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(steps + 1):
            self.dot(round(x0 + (x1 - x0) * i / steps), round(y0 + (y1 - y0) * i / steps), c)

    def rect(self, x0, y0, x1, y1, c=BLACK, fill=None, dashed=False):
        if fill:
            for y in range(y0 + 1, y1):
                for x in range(x0 + 1, x1):
                    self.dot(x, y, fill)
        for x in range(x0, x1 + 1):
            if not dashed or x % 2 == 0:
                self.dot(x, y0, c)
                self.dot(x, y1, c)
        for y in range(y0, y1 + 1):
            if not dashed or y % 2 == 0:
                self.dot(x0, y, c)
                self.dot(x1, y, c)

    def circle(self, cx, cy, r, c=BLACK, start=0, end=360):
        for a in range(start, end, 3):
            t = math.radians(a)
            self.dot(round(cx + r * math.cos(t)), round(cy - r * math.sin(t)), c)

    def tri(self, pts, c=BLACK):
        (ax, ay), (bx, by), (cx, cy) = pts
        for y in range(N):
            for x in range(N):
                d1 = (x - bx) * (ay - by) - (ax - bx) * (y - by)
                d2 = (x - cx) * (by - cy) - (bx - cx) * (y - cy)
                d3 = (x - ax) * (cy - ay) - (cx - ax) * (y - ay)
                neg = d1 < 0 or d2 < 0 or d3 < 0
                pos = d1 > 0 or d2 > 0 or d3 > 0
                if not (neg and pos):
                    self.dot(x, y, c)


def magnifier(sign):
    g = Cell()
    g.circle(6, 6, 5)
    g.line(10, 10, 14, 14)
    g.line(11, 10, 15, 14)
    g.line(4, 6, 8, 6, BLUE)
    if sign == "+":
        g.line(6, 4, 6, 8, BLUE)
    return g


def arrow(direction):
    g = Cell()
    if direction == "left":
        g.tri([(2, 8), (8, 2), (8, 14)])
        g.rect(8, 6, 13, 10, fill=BLACK)
    elif direction == "right":
        g.tri([(13, 8), (7, 2), (7, 14)])
        g.rect(2, 6, 7, 10, fill=BLACK)
    elif direction == "up":
        g.tri([(8, 2), (2, 8), (14, 8)])
        g.rect(6, 8, 10, 13, fill=BLACK)
    else:
        g.tri([(8, 13), (2, 7), (14, 7)])
        g.rect(6, 2, 10, 7, fill=BLACK)
    return g


def rotate(clockwise):
    g = Cell()
    g.circle(8, 8, 5, BLUE, 30, 330)
    if clockwise:
        g.tri([(11, 2), (15, 6), (10, 7)], BLUE)
    else:
        g.tri([(11, 14), (15, 10), (10, 9)], BLUE)
    return g


def pointer(angle):
    g = Cell()
    g.circle(8, 8, 7, GREY)
    pts = {0: [(8, 2), (5, 12), (11, 12)], 90: [(14, 8), (4, 5), (4, 11)],
           180: [(8, 14), (5, 4), (11, 4)], 270: [(2, 8), (12, 5), (12, 11)]}[angle]
    g.tri(pts, RED)
    return g


def from_server():
    g = Cell()
    g.rect(1, 2, 14, 11, fill=LIGHT)
    g.rect(3, 4, 12, 9, BLUE, fill=WHITE)
    g.line(5, 13, 10, 13)
    g.line(7, 12, 8, 12)
    return g


def centre():
    g = Cell()
    g.rect(1, 1, 14, 14, GREY)
    g.line(8, 3, 8, 13, RED)
    g.line(3, 8, 13, 8, RED)
    g.circle(8, 8, 3, RED)
    return g


def show_all():
    g = Cell()
    g.rect(4, 4, 11, 11, GREY, fill=LIGHT)
    for (x, y, dx, dy) in [(1, 1, 1, 1), (14, 1, -1, 1), (1, 14, 1, -1), (14, 14, -1, -1)]:
        g.line(x, y, x + 3 * dx, y)
        g.line(x, y, x, y + 3 * dy)
    return g


def clear_mask():
    g = Cell()
    g.rect(1, 3, 14, 12, GREY)
    for y in range(4, 12):
        for x in range(2, 14):
            if (x + y) % 3 == 0:
                g.dot(x, y, GREY)
    g.line(3, 4, 12, 11, RED)
    g.line(12, 4, 3, 11, RED)
    return g


def single_area():
    g = Cell()
    g.rect(1, 1, 10, 13, fill=WHITE)
    for y in (4, 7, 10):
        g.line(3, y, 8, y, BLUE)
    g.tri([(11, 9), (15, 9), (13, 12)])
    return g


def show_origin():
    g = Cell()
    g.rect(4, 1, 14, 11, GREY)
    g.rect(2, 9, 6, 13, RED, fill=RED)
    return g


def show_centre():
    g = Cell()
    g.rect(1, 1, 14, 14, GREY)
    g.circle(8, 8, 4, RED)
    g.rect(7, 7, 9, 9, RED, fill=RED)
    return g


def grid(colour=BLACK):
    g = Cell()
    for v in (2, 6, 10, 14):
        g.line(v, 1, v, 14, colour)
        g.line(1, v, 14, v, colour)
    return g


def show_grid_origin():
    g = grid(GREY)
    g.rect(0, 12, 4, 15, RED, fill=RED)
    return g


def lock():
    g = Cell()
    g.circle(8, 6, 3, BLACK, 0, 181)
    g.line(5, 6, 5, 8)
    g.line(11, 6, 11, 8)
    g.rect(3, 8, 13, 14, fill=(200, 160, 0))
    g.dot(8, 11)
    return g


def pickup():
    g = Cell()
    g.line(10, 2, 10, 8, RED)
    g.line(7, 5, 13, 5, RED)
    g.tri([(2, 6), (2, 15), (8, 12)])
    return g


def drag_scroll():
    g = Cell()
    g.tri([(8, 0), (5, 4), (11, 4)])
    g.tri([(8, 15), (5, 11), (11, 11)])
    g.tri([(0, 8), (4, 5), (4, 11)])
    g.tri([(15, 8), (11, 5), (11, 11)])
    g.line(8, 3, 8, 12)
    g.line(3, 8, 12, 8)
    return g


def zoom_marquee():
    g = Cell()
    g.rect(1, 1, 12, 10, dashed=True)
    g.line(11, 11, 15, 15, BLUE)
    g.line(4, 5, 8, 5, BLUE)
    g.line(6, 3, 6, 7, BLUE)
    return g


def mask_marquee():
    g = Cell()
    g.rect(1, 2, 14, 13, dashed=True, fill=LIGHT)
    g.rect(4, 5, 11, 10, GREY, fill=GREY)
    return g


def props():
    g = Cell()
    g.rect(2, 1, 13, 14, fill=WHITE)
    for y in (4, 7, 10):
        g.line(4, y, 11, y, GREY)
    g.rect(4, 12, 7, 13, GREEN, fill=GREEN)
    return g


def mouse_position():
    g = Cell()
    g.tri([(3, 1), (3, 12), (10, 9)])
    g.line(6, 9, 9, 14)
    g.line(7, 9, 10, 14)
    return g


BUTTONS = [magnifier("+"), magnifier("-"), arrow("left"), arrow("right"), arrow("up"), arrow("down"),
           rotate(False), rotate(True), pointer(0), pointer(90), pointer(180), pointer(270), from_server(),
           centre(), show_all(), clear_mask(), single_area(), show_origin(), show_centre(), show_grid_origin(),
           lock(), pickup(), drag_scroll(), zoom_marquee(), mask_marquee(), props()]
# Panel pictures by index: 1 the mouse position, 5 centre, 6 origin, 7 grid origin.
PANELS = [Cell(), mouse_position(), Cell(), Cell(), Cell(), show_centre(), show_origin(), show_grid_origin()]


def write_bmp(path, cells):
    width, height = N * len(cells), N
    stride = (width * 3 + 3) & ~3
    rows = []
    for y in reversed(range(height)):
        row = bytearray()
        for cell in cells:
            for x in range(N):
                r, g, b = cell.px[y][x]
                row += bytes((b, g, r))
        row += b"\0" * (stride - len(row))
        rows.append(bytes(row))
    pixels = b"".join(rows)
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + pixels)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "plot", "bitmaps")
    os.makedirs(folder, exist_ok=True)
    write_bmp(os.path.join(folder, "navigate.bmp"), BUTTONS)
    write_bmp(os.path.join(folder, "navpanel.bmp"), PANELS)


if __name__ == "__main__":
    main()
