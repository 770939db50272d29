"""Small pictograms drawn into buttons, banners and panels: icon(ctx, cx, cy, size)."""
import math

from lib.canvas import rrect, ellipse, poly, paint, vgrad, rgrad, star, glow, col, CREAM, INK

OL = "#2b1a12"


def basket(c, cx, cy, s):
    u = s / 40.0
    c.save()
    c.translate(cx, cy)
    c.scale(u, u)
    c.move_to(-14, -4)
    c.curve_to(-14, -24, 14, -24, 14, -4)
    paint(c, stroke=OL, lw=6)
    c.move_to(-14, -4)
    c.curve_to(-14, -24, 14, -24, 14, -4)
    paint(c, stroke="#c88a4a", lw=3)
    poly(c, [(-19, -4), (19, -4), (14, 16), (-14, 16)])
    paint(c, fill="#d9a05a", stroke=OL, lw=2.5)
    for x in (-8, 0, 8):
        c.move_to(x * 1.1, -2)
        c.line_to(x * 0.85, 14)
        paint(c, stroke="#8a5a2a", lw=1.6)
    c.arc(-6, -8, 6, 0, 2 * math.pi)
    paint(c, fill="#f4f0e4", stroke=OL, lw=2)
    c.arc(6, -9, 5, 0, 2 * math.pi)
    paint(c, fill="#e8c26a", stroke=OL, lw=2)
    c.restore()


def pot(c, cx, cy, s):
    u = s / 40.0
    c.save()
    c.translate(cx, cy)
    c.scale(u, u)
    for i, x in enumerate((-9, 0, 9)):
        c.move_to(x, -6)
        c.curve_to(x - 4, -11, x + 4, -14, x, -19)
        paint(c, stroke=(1, 1, 1, 0.8), lw=2.2)
    rrect(c, -19, -4, 38, 20, 6)
    paint(c, fill=vgrad(-4, 16, [(0, "#c9ccd6"), (1, "#7d8190")]), stroke=OL, lw=2.5)
    ellipse(c, 0, -4, 19, 5)
    paint(c, fill="#e0a04a", stroke=OL, lw=2.5)
    ellipse(c, -7, -5, 5, 3)
    paint(c, fill="#f6f1e2", stroke=OL, lw=1.5)
    poly(c, [(3, -8), (11, -8), (7, -2)])
    paint(c, fill="#8a8a98", stroke=OL, lw=1.5)
    c.restore()


def person(c, cx, cy, s):
    u = s / 40.0
    c.save()
    c.translate(cx, cy)
    c.scale(u, u)
    c.move_to(-16, 18)
    c.curve_to(-16, 0, 16, 0, 16, 18)
    c.close_path()
    paint(c, fill="#5a7ac8", stroke=OL, lw=2.5)
    c.arc(0, -6, 10, 0, 2 * math.pi)
    paint(c, fill="#f6d2b0", stroke=OL, lw=2.5)
    c.arc(0, -9, 10.5, math.pi * 1.02, math.pi * 1.98)
    c.close_path()
    paint(c, fill="#3a2a22", stroke=OL, lw=2)
    c.restore()


def owner(c, cx, cy, s):
    u = s / 40.0
    c.save()
    c.translate(cx, cy)
    c.scale(u, u)
    c.move_to(-16, 18)
    c.curve_to(-16, 2, 16, 2, 16, 18)
    c.close_path()
    paint(c, fill="#2e3472", stroke=OL, lw=2.5)
    c.arc(0, -4, 11, 0, 2 * math.pi)
    paint(c, fill="#e8b890", stroke=OL, lw=2.5)
    # headband
    rrect(c, -12, -12, 24, 6, 2)
    paint(c, fill="#f4f0e8", stroke=OL, lw=1.8)
    poly(c, [(11, -10), (18, -15), (17, -6)])
    paint(c, fill="#f4f0e8", stroke=OL, lw=1.5)
    c.move_to(-5, 1)
    c.curve_to(-2, 4, 2, 4, 5, 1)
    paint(c, stroke=OL, lw=1.8)
    c.restore()


def arrow(c, cx, cy, s, fill, ol, left=False):
    u = s / 30.0
    c.save()
    c.translate(cx, cy)
    c.scale(-u if left else u, u)
    poly(c, [(-10, -6), (2, -6), (2, -13), (14, 0), (2, 13), (2, 6), (-10, 6)])
    paint(c, fill=fill, stroke=ol, lw=2.5)
    c.restore()


def gear(c, cx, cy, s, fill, ol):
    r1, r2 = s * 0.46, s * 0.34
    pts = []
    for i in range(32):
        a = i * math.pi / 16
        r = r1 if (i // 2) % 2 == 0 else r2
        pts.append((cx + r * math.cos(a + 0.1), cy + r * math.sin(a + 0.1)))
    poly(c, pts)
    paint(c, fill=fill, stroke=ol, lw=2.5)
    c.arc(cx, cy, s * 0.15, 0, 2 * math.pi)
    paint(c, fill="#2a2d70", stroke=ol, lw=2)


def gear_icon(c, cx, cy, s):
    gear(c, cx, cy, s, "#ffe1a0", OL)


def coin(c, cx, cy, r):
    c.arc(cx, cy + r * 0.08, r, 0, 2 * math.pi)
    paint(c, fill="#a86a10")
    c.arc(cx, cy, r, 0, 2 * math.pi)
    paint(c, fill=rgrad(cx - r * 0.3, cy - r * 0.3, r * 0.1, r * 1.2, [(0, "#fff2a8"), (0.6, "#f2c040"), (1, "#c88a18")]),
          stroke="#6a3a06", lw=max(1.5, r * 0.1))
    # square hole, like old copper coins
    rrect(c, cx - r * 0.22, cy - r * 0.22, r * 0.44, r * 0.44, r * 0.05)
    paint(c, fill="#8a5208", stroke="#6a3a06", lw=max(1, r * 0.06))
    c.arc(cx, cy, r * 0.72, math.pi * 1.1, math.pi * 1.5)
    paint(c, stroke=(1, 1, 1, 0.6), lw=max(1, r * 0.1))


def lantern(c, cx, cy, s):
    """A red paper lantern (chochin), s = height."""
    w, h = s * 0.62, s * 0.78
    glow(c, cx, cy, s * 0.9, "#ffb347", 0.35)
    rrect(c, cx - w * 0.28, cy - h / 2 - s * 0.1, w * 0.56, s * 0.12, 2)
    paint(c, fill="#2a1a10")
    rrect(c, cx - w * 0.28, cy + h / 2 - s * 0.02, w * 0.56, s * 0.12, 2)
    paint(c, fill="#2a1a10")
    ellipse(c, cx, cy, w / 2, h / 2)
    paint(c, fill=rgrad(cx - w * 0.15, cy - h * 0.1, 1, w * 0.7, [(0, "#ffd27a"), (0.45, "#f0602a"), (1, "#b0281a")]),
          stroke="#5a140a", lw=max(1.2, s * 0.03))
    for k in (-0.3, 0, 0.3):
        ellipse(c, cx, cy + k * h, w / 2 * math.cos(k * 1.6) * 0.98, h * 0.02)
        paint(c, stroke=(0.45, 0.1, 0.05, 0.5), lw=max(0.8, s * 0.015))


def note(c, cx, cy, s):
    u = s / 40.0
    c.save()
    c.translate(cx, cy)
    c.scale(u, u)
    ellipse(c, -8, 11, 7, 5.5)
    paint(c, fill="#d9442f", stroke=OL, lw=2)
    ellipse(c, 10, 7, 7, 5.5)
    paint(c, fill="#d9442f", stroke=OL, lw=2)
    poly(c, [(-2, 11), (-2, -14), (16, -18), (16, 7)], close=False)
    paint(c, stroke=OL, lw=3)
    c.restore()


def speaker(c, cx, cy, s):
    u = s / 40.0
    c.save()
    c.translate(cx, cy)
    c.scale(u, u)
    poly(c, [(-16, -6), (-8, -6), (4, -15), (4, 15), (-8, 6), (-16, 6)])
    paint(c, fill="#3f6fc0", stroke=OL, lw=2.5)
    for r in (8, 14):
        c.arc(6, 0, r, -0.8, 0.8)
        paint(c, stroke=OL, lw=2.5)
    c.restore()


def bell(c, cx, cy, s):
    u = s / 40.0
    c.save()
    c.translate(cx, cy)
    c.scale(u, u)
    c.move_to(-14, 10)
    c.curve_to(-12, 6, -12, -14, 0, -14)
    c.curve_to(12, -14, 12, 6, 14, 10)
    c.close_path()
    paint(c, fill="#f2c040", stroke=OL, lw=2.5)
    c.arc(0, 13, 4, 0, 2 * math.pi)
    paint(c, fill="#f2c040", stroke=OL, lw=2)
    c.restore()


def book(c, cx, cy, s):
    u = s / 40.0
    c.save()
    c.translate(cx, cy)
    c.scale(u, u)
    poly(c, [(0, -10), (-17, -14), (-17, 12), (0, 16)])
    paint(c, fill="#fff6e0", stroke=OL, lw=2.5)
    poly(c, [(0, -10), (17, -14), (17, 12), (0, 16)])
    paint(c, fill="#f6e8c8", stroke=OL, lw=2.5)
    for y in (-4, 2, 8):
        c.move_to(-13, y - 3)
        c.line_to(-4, y - 1)
        c.move_to(4, y - 1)
        c.line_to(13, y - 3)
        paint(c, stroke=(0.4, 0.25, 0.15, 0.6), lw=1.5)
    c.restore()


def star_icon(c, cx, cy, s):
    star(c, cx, cy, s * 0.45, s * 0.2)
    paint(c, fill="#ffd84a", stroke=OL, lw=2.5)


def bubble(c, cx, cy, s, rim):
    u = s / 22.0
    c.save()
    c.translate(cx, cy)
    c.scale(u, u)
    ellipse(c, 0, -1, 9, 7)
    paint(c, fill="#ffffff", stroke=rim, lw=2)
    poly(c, [(-4, 4), (-7, 10), (1, 5)])
    paint(c, fill="#ffffff", stroke=rim, lw=1.5)
    for x in (-4, 0, 4):
        c.arc(x, -1, 1.2, 0, 2 * math.pi)
        paint(c, fill=rim)
    c.restore()


def lock(c, cx, cy, s):
    u = s / 26.0
    c.save()
    c.translate(cx, cy)
    c.scale(u, u)
    c.arc(0, -4, 6, math.pi, 0)
    paint(c, stroke=(0.3, 0.28, 0.35, 0.9), lw=3)
    rrect(c, -9, -4, 18, 14, 3)
    paint(c, fill=(0.3, 0.28, 0.35, 0.9))
    c.restore()


def tv(c, cx, cy, s):
    u = s / 46.0
    c.save()
    c.translate(cx, cy)
    c.scale(u, u)
    c.move_to(-8, -20)
    c.line_to(0, -13)
    c.line_to(8, -20)
    paint(c, stroke=OL, lw=2.5)
    rrect(c, -22, -14, 44, 32, 6)
    paint(c, fill="#3a3a48", stroke=OL, lw=2.5)
    rrect(c, -17, -9, 34, 22, 3)
    paint(c, fill=vgrad(-9, 13, [(0, "#9ad0ff"), (1, "#4a7ac0")]))
    poly(c, [(-5, -5), (8, 2), (-5, 9)])
    paint(c, fill="#fff6e0")
    c.restore()
