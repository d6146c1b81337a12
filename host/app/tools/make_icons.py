#!/usr/bin/env python3
"""Draws the program's icon strips all_icons_small.bmp (16x16 images) and
all_icons_large.bmp (32x32) in one consistent flat style: a coloured rounded
tile with a white symbol. The key colour (255, 0, 150) is transparent.

An image's position in the strips is its number everywhere in the program:
functions, grids, record kinds (OBJECT.ICON and OBJECT_TYPE.ICON, seeded in
schema/800_seed.sql) and the tool window. ICONS below lists every position;
14 and 32 are marks drawn over other images (shares and translations in the
directory trees), so they are a badge in the lower left corner only.

Usage: make_icons.py OUTPUT_DIR"""
import math
import struct
import sys

KEY = (255, 0, 150)
S = 64  # drawing size; both strips are scaled down from it
W = (255, 255, 255)


def blank():
    return [[KEY] * S for _ in range(S)]


def tile(colour):
    img = blank()
    r = 12
    for y in range(2, S - 2):
        for x in range(2, S - 2):
            cx = min(max(x, 2 + r), S - 3 - r)
            cy = min(max(y, 2 + r), S - 3 - r)
            if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
                img[y][x] = colour
    return img


def bg(img):
    """The tile's own colour (to cut symbols out of white shapes)."""
    return img[32][4]


def rect(img, x0, y0, x1, y1, c=W):
    for y in range(max(0, y0), min(S, y1)):
        for x in range(max(0, x0), min(S, x1)):
            img[y][x] = c


def frame(img, x0, y0, x1, y1, w, c=W):
    rect(img, x0, y0, x1, y0 + w, c)
    rect(img, x0, y1 - w, x1, y1, c)
    rect(img, x0, y0, x0 + w, y1, c)
    rect(img, x1 - w, y0, x1, y1, c)


def disc(img, cx, cy, r, c=W):
    for y in range(max(0, int(cy - r) - 1), min(S, int(cy + r) + 2)):
        for x in range(max(0, int(cx - r) - 1), min(S, int(cx + r) + 2)):
            if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
                img[y][x] = c


def ring(img, cx, cy, r, w, c=W):
    for y in range(S):
        for x in range(S):
            d = math.hypot(x - cx, y - cy)
            if r - w <= d <= r:
                img[y][x] = c


def ellipse(img, cx, cy, rx, ry, c=W):
    for y in range(S):
        for x in range(S):
            if ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1:
                img[y][x] = c


def line(img, x0, y0, x1, y1, w, c=W):
    n = int(max(abs(x1 - x0), abs(y1 - y0))) * 2 + 1
    for i in range(n + 1):
        t = i / n
        disc(img, x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, w / 2, c)


def poly(img, pts, c=W):
    """Fills a polygon (even-odd rule)."""
    n = len(pts)
    for y in range(S):
        for x in range(S):
            px, py = x + 0.5, y + 0.5
            inside = False
            for i in range(n):
                (ax, ay), (bx, by) = pts[i], pts[(i + 1) % n]
                if (ay > py) != (by > py) and px < ax + (py - ay) * (bx - ax) / (by - ay):
                    inside = not inside
            if inside:
                img[y][x] = c


def tri(img, pts, c=W):
    poly(img, pts, c)


def arrow(img, x0, y0, x1, y1, w, c=W):
    """A line from (x0, y0) with a head at (x1, y1)."""
    d = math.hypot(x1 - x0, y1 - y0)
    ux, uy = (x1 - x0) / d, (y1 - y0) / d
    h = w * 2.2
    bx, by = x1 - ux * h, y1 - uy * h
    line(img, x0, y0, bx, by, w, c)
    tri(img, [(x1 + ux, y1 + uy), (bx - uy * h, by + ux * h), (bx + uy * h, by - ux * h)], c)


# ---- shapes shared by several pictures ---------------------------------------

def person_at(i, cx, cy, s, c=W):
    disc(i, cx, cy - 9 * s, 7 * s, c)
    ellipse(i, cx, cy + 9 * s, 12 * s, 9 * s, c)
    rect(i, int(cx - 13 * s), int(cy + 10 * s), int(cx + 14 * s), int(cy + 20 * s), bg(i))


def envelope(i, x0, y0, x1, y1):
    rect(i, x0, y0, x1, y1)
    line(i, x0 + 2, y0 + 2, (x0 + x1) / 2, (y0 + y1) / 2 + 2, 4, bg(i))
    line(i, x1 - 2, y0 + 2, (x0 + x1) / 2, (y0 + y1) / 2 + 2, 4, bg(i))


def letter(i, x0, y0, x1, y1):
    """An envelope with a stamp (post)."""
    rect(i, x0, y0, x1, y1)
    frame(i, x1 - 14, y0 + 3, x1 - 3, y0 + 14, 2, bg(i))
    for k in range(3):
        rect(i, x0 + 5, y1 - 16 + k * 5, x0 + 24, y1 - 14 + k * 5, bg(i))


def note_at(i, x0, y0, x1, y1, c=W):
    rect(i, x0, y0, x1, y1, c)
    for y in range(y0 + 7, y1 - 4, 7):
        rect(i, x0 + 5, y, x1 - 5, y + 3, bg(i))


def folder_at(i, x0, y0, x1, y1, c=W):
    rect(i, x0, y0 + 6, x1, y1, c)
    rect(i, x0, y0, x0 + (x1 - x0) * 2 // 5, y0 + 6, c)


def clipboard(i):
    rect(i, 14, 12, 50, 54)
    rect(i, 24, 8, 40, 16, bg(i))
    rect(i, 26, 6, 38, 14)


def tick(i, x0, y0, s, w, c=W):
    line(i, x0, y0, x0 + 9 * s, y0 + 9 * s, w, c)
    line(i, x0 + 9 * s, y0 + 9 * s, x0 + 24 * s, y0 - 10 * s, w, c)


def badge(i, colour):
    disc(i, 23, 41, 22, W)
    disc(i, 23, 41, 19, colour)


# ---- the pictures --------------------------------------------------------------

def refresh(i):   ring(i, 32, 32, 19, 7); tri(i, [(40, 6), (58, 16), (40, 26)]); rect(i, 36, 10, 46, 22, bg(i))
def opendoc(i):   rect(i, 12, 20, 52, 50); rect(i, 12, 14, 28, 20); rect(i, 16, 26, 48, 46, (43, 87, 154))
def new(i):       rect(i, 28, 12, 36, 52); rect(i, 12, 28, 52, 36)
def delete(i):    line(i, 16, 16, 48, 48, 9); line(i, 48, 16, 16, 48, 9)
def duplicate(i): rect(i, 12, 12, 38, 40); rect(i, 16, 16, 34, 36, bg(i)); rect(i, 26, 24, 52, 52)
def diary(i):     rect(i, 12, 14, 52, 52); rect(i, 16, 24, 48, 48, bg(i)); [rect(i, x, y, x + 6, y + 6) for x in (20, 30, 40) for y in (28, 38)]; rect(i, 20, 8, 25, 18); rect(i, 39, 8, 44, 18)
def codelist(i):  frame(i, 10, 12, 54, 52, 4); rect(i, 10, 22, 54, 26); rect(i, 10, 32, 54, 35); rect(i, 10, 42, 54, 45); rect(i, 24, 12, 27, 52)
def mail_in(i):   envelope(i, 10, 26, 54, 52); arrow(i, 32, 4, 32, 24, 6)
def mail_out(i):  envelope(i, 10, 30, 54, 56); arrow(i, 32, 24, 32, 4, 6)
def language(i):  ring(i, 32, 32, 20, 5); rect(i, 12, 30, 52, 34); ellipse(i, 32, 32, 8, 20); ellipse(i, 32, 32, 4, 16, bg(i)); rect(i, 30, 12, 34, 52)
def find(i):      ring(i, 27, 27, 15, 6); line(i, 38, 38, 52, 52, 8)
def chowner(i):   person_at(i, 26, 30, 1.0); arrow(i, 40, 44, 56, 44, 5); arrow(i, 56, 52, 40, 52, 4)
def details(i):   disc(i, 32, 16, 5); rect(i, 27, 26, 37, 52)
def shares(i):    disc(i, 18, 32, 7); disc(i, 46, 16, 7); disc(i, 46, 48, 7); line(i, 18, 32, 46, 16, 4); line(i, 18, 32, 46, 48, 4)
def share_mark(i):
    badge(i, (211, 120, 30)); disc(i, 14, 41, 5); disc(i, 31, 31, 5); disc(i, 31, 51, 5)
    line(i, 14, 41, 31, 31, 3.5); line(i, 14, 41, 31, 51, 3.5)
def document(i):  tri(i, [(38, 10), (50, 22), (38, 22)]); rect(i, 14, 10, 38, 54); rect(i, 38, 22, 50, 54)
def translate(i): rect(i, 10, 12, 34, 36); tri(i, [(30, 40), (54, 40), (42, 16)]); rect(i, 16, 18, 28, 30, bg(i))
def category(i):  folder_at(i, 16, 10, 54, 40); folder_at(i, 10, 20, 48, 54, (210, 210, 210)); rect(i, 10, 26, 48, 29, bg(i))
def check(i):     tick(i, 14, 34, 1.25, 9)
def pencil(i):    line(i, 46, 14, 22, 38, 12); tri(i, [(16, 50), (14, 40), (24, 48)]); line(i, 44, 12, 52, 20, 6, (250, 200, 160))
def task(i):      clipboard(i); tick(i, 20, 34, 0.9, 6, (46, 139, 87))
def taskmanager(i): clipboard(i); [(tick(i, 18, y, 0.35, 3, (46, 139, 87)), rect(i, 30, y - 3, 46, y + 1, (96, 104, 112))) for y in (24, 34, 44)]
def link(i):      ring(i, 24, 32, 11, 5); ring(i, 40, 32, 11, 5)
def recurrent(i): ring(i, 32, 32, 21, 6); tri(i, [(42, 4), (58, 14), (42, 22)]); rect(i, 38, 8, 46, 19, bg(i)); tick(i, 22, 32, 0.7, 5)
def simpletask(i): tick(i, 12, 32, 1.35, 10)
def special(i):   [disc(i, x, 26, 8) for x in (22, 42)]; [tri(i, [(x - 8, 26), (x + 8, 26), (x - 6, 44)]) for x in (22, 42)]
def product(i):   poly(i, [(32, 8), (54, 18), (54, 44), (32, 56), (10, 44), (10, 18)]); line(i, 10, 18, 32, 28, 3, bg(i)); line(i, 54, 18, 32, 28, 3, bg(i)); line(i, 32, 28, 32, 56, 3, bg(i))
def indexlist(i): [(disc(i, 16, y, 4), rect(i, 26, y - 3, 52, y + 3)) for y in (16, 32, 48)]
def currency(i):  ring(i, 34, 32, 19, 6); rect(i, 40, 24, 56, 40, bg(i)); rect(i, 8, 25, 40, 30); rect(i, 8, 34, 40, 39)
def geo(i):       disc(i, 32, 24, 15); tri(i, [(19, 30), (45, 30), (32, 56)]); disc(i, 32, 24, 6, bg(i))
def textstr(i):   rect(i, 12, 10, 52, 17); rect(i, 28, 10, 36, 40); rect(i, 12, 46, 52, 50); rect(i, 12, 54, 40, 58)
def translation(i): rect(i, 8, 10, 38, 32); tri(i, [(14, 32), (22, 32), (12, 40)]); rect(i, 26, 28, 56, 50, (220, 220, 220)); tri(i, [(48, 50), (42, 50), (52, 58)], (220, 220, 220)); rect(i, 14, 18, 32, 21, bg(i)); rect(i, 32, 37, 50, 40, bg(i))
def exchange(i):  arrow(i, 12, 22, 52, 22, 6); arrow(i, 52, 42, 12, 42, 6)
def trans_mark(i):
    badge(i, (110, 70, 160)); tri(i, [(10, 55), (23, 26), (36, 55)]); tri(i, [(17, 55), (23, 42), (29, 55)], (110, 70, 160))
    rect(i, 16, 45, 30, 48, (110, 70, 160))
def target(i):    ring(i, 32, 32, 22, 6); ring(i, 32, 32, 12, 5); disc(i, 32, 32, 4)
def reminder(i):  disc(i, 32, 28, 15); rect(i, 17, 28, 47, 44); tri(i, [(10, 46), (54, 46), (47, 38)]); tri(i, [(10, 46), (17, 38), (47, 38)]); disc(i, 32, 50, 5); disc(i, 32, 12, 3)
def folder(i):    folder_at(i, 10, 14, 54, 50)
def share_entry(i): frame(i, 8, 8, 56, 56, 4); disc(i, 20, 32, 6); disc(i, 44, 18, 6); disc(i, 44, 46, 6); line(i, 20, 32, 44, 18, 4); line(i, 20, 32, 44, 46, 4)
def trans_entry(i): frame(i, 8, 8, 56, 56, 4); tri(i, [(16, 48), (32, 14), (48, 48)]); tri(i, [(24, 48), (32, 30), (40, 48)], bg(i)); rect(i, 22, 38, 42, 42)
def note(i):      note_at(i, 14, 12, 50, 52)
def mail(i):      envelope(i, 10, 18, 54, 46)
def phone(i):     line(i, 20, 16, 20, 32, 10); line(i, 20, 32, 36, 46, 10); line(i, 36, 46, 48, 46, 10)
def meeting(i):   person_at(i, 20, 28, 0.8); person_at(i, 44, 28, 0.8); rect(i, 8, 46, 56, 52)
def post(i):      letter(i, 8, 16, 56, 50)
def account(i):   frame(i, 8, 14, 56, 50, 4); disc(i, 22, 28, 6); rect(i, 14, 36, 30, 42); rect(i, 34, 24, 50, 27); rect(i, 34, 32, 50, 35); rect(i, 34, 40, 46, 43)
def notes(i):     note_at(i, 22, 6, 54, 42, (215, 215, 215)); note_at(i, 10, 20, 42, 58)
def person(i):    disc(i, 32, 20, 10); disc(i, 32, 52, 18); rect(i, 0, 56, S, S, KEY); rect(i, 2, 54, 62, 56, KEY)
def addressbook(i): rect(i, 16, 8, 52, 56); [rect(i, 10, y, 20, y + 4) for y in (14, 26, 38, 50)]; person_at(i, 35, 32, 0.7, bg(i))
def company(i):   rect(i, 16, 14, 48, 52); [rect(i, x, y, x + 6, y + 6, bg(i)) for x in (22, 36) for y in (20, 31)]; rect(i, 28, 42, 36, 52, bg(i))
def group(i):     person_at(i, 18, 30, 0.65, (215, 215, 215)); person_at(i, 46, 30, 0.65, (215, 215, 215)); person_at(i, 32, 34, 0.85)
def user(i):      person_at(i, 28, 30, 0.95); rect(i, 40, 40, 58, 56); rect(i, 43, 43, 55, 50, bg(i))
def usergroup(i): person_at(i, 20, 28, 0.75); person_at(i, 40, 28, 0.75); rect(i, 40, 40, 58, 56); rect(i, 43, 43, 55, 50, bg(i))
def locked(i):    ring(i, 32, 26, 12, 5); rect(i, 16, 30, 48, 54); disc(i, 32, 40, 4, bg(i)); rect(i, 30, 40, 34, 48, bg(i))
def unlocked(i):  ring(i, 42, 20, 11, 5); rect(i, 31, 20, 54, 30, bg(i)); rect(i, 48, 18, 53, 28); rect(i, 10, 30, 42, 54); disc(i, 26, 40, 4, bg(i))
def key(i):       ring(i, 20, 32, 11, 6); rect(i, 30, 29, 56, 35); rect(i, 46, 35, 50, 44); rect(i, 52, 35, 56, 42)
def database(i):  ellipse(i, 32, 48, 20, 8); rect(i, 12, 16, 52, 48); ellipse(i, 32, 16, 20, 8); ellipse(i, 32, 16, 16, 5, bg(i)); line(i, 13, 32, 51, 32, 2, bg(i))
def mail_import(i): envelope(i, 14, 6, 50, 28); arrow(i, 32, 28, 32, 46, 6); rect(i, 8, 44, 14, 56); rect(i, 50, 44, 56, 56); rect(i, 8, 52, 56, 56)
def clock(i):     ring(i, 32, 32, 22, 5); line(i, 32, 32, 32, 16, 5); line(i, 32, 32, 44, 38, 5)
def hourglass(i): rect(i, 14, 8, 50, 13); rect(i, 14, 51, 50, 56); tri(i, [(18, 13), (46, 13), (32, 32)]); tri(i, [(32, 32), (18, 51), (46, 51)])
def attachment(i): ring(i, 32, 18, 10, 4); ring(i, 32, 44, 10, 4); rect(i, 22, 18, 26, 44); rect(i, 38, 18, 42, 44); rect(i, 26, 22, 38, 40, bg(i)); line(i, 32, 22, 32, 42, 4)
def post_out(i):  letter(i, 6, 26, 50, 56); arrow(i, 48, 24, 60, 6, 5)
def post_in(i):   letter(i, 14, 26, 58, 56); arrow(i, 4, 6, 16, 22, 5)
def printer(i):   rect(i, 18, 8, 46, 22); rect(i, 8, 22, 56, 44); rect(i, 18, 36, 46, 56); rect(i, 22, 42, 42, 45, bg(i)); rect(i, 22, 48, 38, 51, bg(i))
def worddoc(i):   document(i); line(i, 18, 26, 22, 46, 3, bg(i)); line(i, 22, 46, 26, 32, 3, bg(i)); line(i, 26, 32, 30, 46, 3, bg(i)); line(i, 30, 46, 34, 26, 3, bg(i))
def importing(i): arrow(i, 32, 6, 32, 40, 8); rect(i, 8, 36, 14, 56); rect(i, 50, 36, 56, 56); rect(i, 8, 50, 56, 56)
def funnel(i):    tri(i, [(8, 12), (56, 12), (32, 38)]); rect(i, 28, 34, 36, 56)
def star(i):      poly(i, [(32 + 24 * math.sin(k * math.pi / 5) * (1 if k % 2 == 0 else 0.42), 34 - 24 * math.cos(k * math.pi / 5) * (1 if k % 2 == 0 else 0.42)) for k in range(10)])
def flag(i):      rect(i, 14, 8, 19, 58); poly(i, [(19, 10), (52, 10), (44, 22), (52, 34), (19, 34)])
def gear(i):      disc(i, 32, 32, 16); [disc(i, 32 + 19 * math.cos(a), 32 + 19 * math.sin(a), 5) for a in [k * math.pi / 4 for k in range(8)]]; disc(i, 32, 32, 6, bg(i))
def shield(i):    poly(i, [(32, 6), (54, 14), (50, 40), (32, 58), (14, 40), (10, 14)]); disc(i, 32, 28, 6, bg(i)); tri(i, [(28, 30), (36, 30), (32, 44)], bg(i))
def console(i):   line(i, 16, 20, 28, 32, 6); line(i, 28, 32, 16, 44, 6); rect(i, 32, 42, 50, 47)
def skip(i):      disc(i, 32, 32, 22); disc(i, 32, 32, 15, bg(i)); line(i, 18, 18, 46, 46, 7)
def keep(i):      disc(i, 32, 32, 22); tick(i, 18, 34, 0.95, 7, bg(i))
def chart(i):     rect(i, 14, 36, 22, 52); rect(i, 28, 24, 36, 52); rect(i, 42, 14, 50, 52)
def opportunity(i): rect(i, 10, 52, 54, 56); rect(i, 10, 10, 14, 56); line(i, 16, 44, 28, 32, 5); line(i, 28, 32, 36, 38, 5); arrow(i, 36, 38, 54, 14, 5)
def eye(i):       ellipse(i, 32, 32, 24, 13); ellipse(i, 32, 32, 19, 9, bg(i)); disc(i, 32, 32, 8)
def warning(i):   tri(i, [(32, 6), (58, 54), (6, 54)]); rect(i, 29, 22, 35, 40, bg(i)); disc(i, 32, 46, 3.5, bg(i))
def linked(i):    disc(i, 16, 32, 7); arrow(i, 22, 32, 56, 32, 6)
def unsorted(i):  ring(i, 32, 22, 13, 6); rect(i, 14, 22, 33, 38, bg(i)); line(i, 41, 30, 33, 36, 6); rect(i, 29, 34, 35, 43); disc(i, 32, 51, 4)
def owner(i):     disc(i, 32, 22, 10); tri(i, [(12, 54), (32, 30), (52, 54)])

BLUE, GREEN, RED, ORANGE = (43, 87, 154), (46, 139, 87), (192, 57, 43), (211, 120, 30)
TEAL, PURPLE, GREY, BROWN = (22, 128, 140), (110, 70, 160), (96, 104, 112), (140, 90, 50)
NAVY, DKGREEN, GOLD, SLATE = (30, 50, 100), (20, 100, 60), (190, 140, 20), (70, 90, 120)
DKRED, DKTEAL, PLUM, OLIVE = (130, 30, 40), (10, 90, 100), (150, 50, 120), (110, 120, 40)
CHARCOAL = (40, 40, 48)

# Position: (drawing, tile colour or None for a badge, what it shows).
ICONS = [
    (refresh, GREEN, "refresh"),                      # 0
    (opendoc, BLUE, "open"),                          # 1
    (new, GREEN, "new"),                              # 2
    (delete, RED, "delete"),                          # 3
    (duplicate, BLUE, "duplicate"),                   # 4
    (diary, RED, "diary"),                            # 5
    (codelist, DKTEAL, "code lists"),                 # 6
    (mail_in, GREEN, "mail received"),                # 7
    (mail_out, ORANGE, "mail sent"),                  # 8
    (language, BLUE, "language"),                     # 9
    (find, TEAL, "find text"),                        # 10
    (chowner, PLUM, "change owner"),                  # 11
    (details, NAVY, "record details"),                # 12
    (shares, ORANGE, "shares"),                       # 13
    (share_mark, None, "share mark (drawn over)"),   # 14
    (document, BROWN, "file"),                        # 15
    (translate, PURPLE, "translations"),              # 16
    (category, GREY, "category"),                     # 17
    (check, GREY, "check"),                           # 18
    (pencil, ORANGE, "write permission"),             # 19
    (task, GREEN, "task"),                            # 20
    (link, GREY, "link"),                             # 21
    (recurrent, DKGREEN, "recurrent task"),           # 22
    (simpletask, GREEN, "simple task"),               # 23
    (special, NAVY, "special string"),                # 24
    (product, BROWN, "product class"),                # 25
    (indexlist, DKTEAL, "index list"),                # 26
    (currency, GOLD, "currency"),                     # 27
    (geo, DKGREEN, "geographic classification"),      # 28
    (textstr, BLUE, "text strings"),                  # 29
    (translation, PURPLE, "translation"),             # 30
    (exchange, ORANGE, "shares and translations"),    # 31
    (trans_mark, None, "translation mark (drawn over)"),  # 32
    (target, ORANGE, "responsible person"),           # 33
    (reminder, DKRED, "reminder"),                    # 34
    (folder, ORANGE, "folder"),                       # 35
    (share_entry, TEAL, "share entry"),               # 36
    (trans_entry, PLUM, "translation entry"),         # 37
    (note, ORANGE, "note"),                           # 38
    (mail, TEAL, "mail"),                             # 39
    (phone, GREEN, "phone call"),                     # 40
    (meeting, BROWN, "meeting"),                      # 41
    (post, SLATE, "post"),                            # 42
    (account, SLATE, "simple account"),               # 43
    (notes, DKRED, "note manager"),                   # 44
    (person, BLUE, "person"),                         # 45
    (addressbook, NAVY, "account manager"),           # 46
    (company, GREY, "company"),                       # 47
    (group, TEAL, "group account"),                   # 48
    (user, SLATE, "user"),                            # 49
    (usergroup, PURPLE, "user group"),                # 50
    (locked, DKRED, "locked"),                        # 51
    (unlocked, GREY, "unlocked"),                     # 52
    (key, GOLD, "key"),                               # 53
    (database, BLUE, "database"),                     # 54
    (mail_import, NAVY, "mail import"),               # 55
    (clock, TEAL, "clock"),                           # 56
    (hourglass, BROWN, "hourglass"),                  # 57
    (attachment, GREY, "attachment"),                 # 58
    (post_out, ORANGE, "post sent"),                  # 59
    (post_in, GREEN, "post received"),                # 60
    (printer, CHARCOAL, "printer"),                   # 61
    (worddoc, BLUE, "word-processor document"),       # 62
    (importing, DKGREEN, "import"),                   # 63
    (funnel, TEAL, "filter"),                         # 64
    (star, GOLD, "star"),                             # 65
    (flag, RED, "flag"),                              # 66
    (taskmanager, DKTEAL, "task manager"),            # 67
    (gear, GREY, "settings"),                         # 68
    (shield, NAVY, "access administration"),          # 69
    (console, CHARCOAL, "console"),                   # 70
    (skip, RED, "skip mark"),                         # 71
    (keep, GREEN, "keep mark"),                       # 72
    (chart, PURPLE, "chart"),                         # 73
    (opportunity, OLIVE, "opportunity"),              # 74
    (eye, PURPLE, "supervised"),                      # 75
    (warning, ORANGE, "warning"),                     # 76
    (linked, TEAL, "linked"),                         # 77
    (unsorted, GREY, "unsorted records"),             # 78
    (owner, PURPLE, "current user"),                  # 79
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
    for draw, colour, _ in ICONS:
        img = tile(colour) if colour else blank()
        draw(img)
        drawn.append(img)
    for size, name in ((16, "all_icons_small.bmp"), (32, "all_icons_large.bmp")):
        scaled = [scale(img, size) for img in drawn]
        rows = [sum((s[y] for s in scaled), []) for y in range(size)]
        write_bmp(f"{out}/{name}", rows)


if __name__ == "__main__":
    main()
