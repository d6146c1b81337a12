#!/usr/bin/env python3
"""Draws the program's icon strips all_icons_small.bmp (16x16 images) and
all_icons_large.bmp (32x32) in one consistent flat style: a coloured rounded
tile with a white symbol. The key colour (255, 0, 150) is transparent.

Usage: make_icons.py OUTPUT_DIR"""
import math
import struct
import sys

KEY = (255, 0, 150)
S = 64  # drawing size; both strips are scaled down from it

def tile(colour):
    img = [[KEY] * S for _ in range(S)]
    r = 12
    for y in range(2, S - 2):
        for x in range(2, S - 2):
            cx = min(max(x, 2 + r), S - 3 - r)
            cy = min(max(y, 2 + r), S - 3 - r)
            if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
                img[y][x] = colour
    return img

W = (255, 255, 255)

def rect(img, x0, y0, x1, y1, c=W):
    for y in range(max(0, y0), min(S, y1)):
        for x in range(max(0, x0), min(S, x1)):
            img[y][x] = c

def disc(img, cx, cy, r, c=W):
    for y in range(S):
        for x in range(S):
            if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
                img[y][x] = c

def ring(img, cx, cy, r, w, c=W):
    for y in range(S):
        for x in range(S):
            d = math.hypot(x - cx, y - cy)
            if r - w <= d <= r:
                img[y][x] = c

def line(img, x0, y0, x1, y1, w, c=W):
    n = int(max(abs(x1 - x0), abs(y1 - y0))) * 2 + 1
    for i in range(n + 1):
        t = i / n
        disc(img, x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, w / 2, c)

def tri(img, pts, c=W):
    (ax, ay), (bx, by), (cx, cy) = pts
    def side(px, py, qx, qy, rx, ry):
        return (px - rx) * (qy - ry) - (qx - rx) * (py - ry)
    for y in range(S):
        for x in range(S):
            d1 = side(x, y, ax, ay, bx, by)
            d2 = side(x, y, bx, by, cx, cy)
            d3 = side(x, y, cx, cy, ax, ay)
            neg = d1 < 0 or d2 < 0 or d3 < 0
            pos = d1 > 0 or d2 > 0 or d3 > 0
            if not (neg and pos):
                img[y][x] = c

BLUE, GREEN, RED, ORANGE = (43, 87, 154), (46, 139, 87), (192, 57, 43), (211, 120, 30)
TEAL, PURPLE, GREY, BROWN = (22, 128, 140), (110, 70, 160), (96, 104, 112), (140, 90, 50)

def refresh(i):   ring(i, 32, 32, 19, 7); tri(i, [(40, 6), (58, 16), (40, 26)]); rect(i, 36, 10, 46, 22, i[5][5])
def opendoc(i):   rect(i, 12, 20, 52, 50); rect(i, 12, 14, 28, 20); rect(i, 16, 26, 48, 46, BLUE)
def new(i):       rect(i, 28, 12, 36, 52); rect(i, 12, 28, 52, 36)
def delete(i):    line(i, 16, 16, 48, 48, 9); line(i, 48, 16, 16, 48, 9)
def duplicate(i): rect(i, 12, 12, 38, 40); rect(i, 16, 16, 34, 36, i[5][5]); rect(i, 26, 24, 52, 52)
def find(i):      ring(i, 27, 27, 15, 6); line(i, 38, 38, 52, 52, 8)
def owner(i):     disc(i, 32, 22, 10); tri(i, [(12, 54), (32, 30), (52, 54)])
def language(i):  ring(i, 32, 32, 20, 5); rect(i, 12, 30, 52, 34); rect(i, 30, 12, 34, 52)
def details(i):   disc(i, 32, 16, 5); rect(i, 27, 26, 37, 52)
def shares(i):    disc(i, 18, 32, 7); disc(i, 46, 16, 7); disc(i, 46, 48, 7); line(i, 18, 32, 46, 16, 4); line(i, 18, 32, 46, 48, 4)
def translate(i): rect(i, 10, 12, 34, 36); tri(i, [(30, 40), (54, 40), (42, 16)]); rect(i, 16, 18, 28, 30, i[5][5])
def person(i):    disc(i, 32, 20, 10); disc(i, 32, 52, 18); rect(i, 0, 56, S, S, KEY); rect(i, 2, 54, 62, 56, KEY)
def company(i):   rect(i, 16, 14, 48, 52); [rect(i, x, y, x + 6, y + 6, i[5][5]) for x in (22, 36) for y in (20, 31)]; rect(i, 28, 42, 36, 52, i[5][5])
def task(i):      line(i, 14, 34, 27, 46, 8); line(i, 27, 46, 50, 18, 8)
def note(i):      rect(i, 14, 12, 50, 52); [rect(i, 20, y, 44, y + 3, i[5][5]) for y in (20, 28, 36, 44)]
def document(i):  tri(i, [(38, 10), (50, 22), (38, 22)]); rect(i, 14, 10, 38, 54); rect(i, 38, 22, 50, 54)
def mail(i):      rect(i, 10, 18, 54, 46); line(i, 12, 20, 32, 34, 4, i[5][5]); line(i, 52, 20, 32, 34, 4, i[5][5])
def calendar(i):  rect(i, 12, 14, 52, 52); rect(i, 16, 24, 48, 48, i[5][5]); [rect(i, x, y, x + 6, y + 6) for x in (20, 30, 40) for y in (28, 38)]
def folder(i):    rect(i, 10, 20, 54, 50); rect(i, 10, 14, 28, 20)
def link(i):      ring(i, 24, 32, 11, 5); ring(i, 40, 32, 11, 5)
def lock(i):      ring(i, 32, 26, 11, 5); rect(i, 16, 30, 48, 52)
def chart(i):     rect(i, 14, 36, 22, 52); rect(i, 28, 24, 36, 52); rect(i, 42, 14, 50, 52)
def phone(i):     line(i, 20, 16, 20, 32, 10); line(i, 20, 32, 36, 46, 10); line(i, 36, 46, 48, 46, 10)
def gear(i):      disc(i, 32, 32, 16); [disc(i, 32 + 19 * math.cos(a), 32 + 19 * math.sin(a), 5) for a in [k * math.pi / 4 for k in range(8)]]; disc(i, 32, 32, 6, i[5][5])
def console(i):   line(i, 16, 20, 28, 32, 6); line(i, 28, 32, 16, 44, 6); rect(i, 32, 42, 50, 47)
def money(i):     ring(i, 32, 32, 19, 5); rect(i, 29, 18, 35, 46); rect(i, 23, 24, 41, 28); rect(i, 23, 36, 41, 40)

ICONS = [
    (refresh, GREEN), (opendoc, BLUE), (new, GREEN), (delete, RED), (duplicate, BLUE), (find, TEAL),
    (owner, PURPLE), (language, TEAL), (details, BLUE), (shares, ORANGE), (translate, PURPLE),
    (person, BLUE), (company, GREY), (task, GREEN), (note, ORANGE), (document, BROWN), (mail, TEAL),
    (calendar, RED), (folder, ORANGE), (link, GREY), (lock, GREY), (chart, PURPLE), (phone, GREEN),
    (gear, GREY), (console, (40, 40, 48)), (money, GREEN),
]

def scale(img, size):
    f = S // size
    out = [[KEY] * size for _ in range(size)]
    for y in range(size):
        for x in range(size):
            px = [img[y * f + dy][x * f + dx] for dy in range(f) for dx in range(f)]
            solid = [p for p in px if p != KEY]
            if len(solid) * 2 >= len(px):
                out[y][x] = tuple(sum(p[k] for p in solid) // len(solid) for k in range(3))
    return out

def write_bmp(path, rows):
    h, w = len(rows), len(rows[0])
    pad = (4 - (w * 3) % 4) % 4
    data = bytearray()
    for row in reversed(rows):
        for (r, g, b) in row:
            data += bytes((b, g, r))
        data += b"\0" * pad
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + data)

def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "."
    drawn = []
    for draw, colour in ICONS:
        img = tile(colour)
        draw(img)
        drawn.append(img)
    for size, name in ((16, "all_icons_small.bmp"), (32, "all_icons_large.bmp")):
        scaled = [scale(img, size) for img in drawn]
        rows = [sum((s[y] for s in scaled), []) for y in range(size)]
        write_bmp(f"{out}/{name}", rows)

if __name__ == "__main__":
    main()
