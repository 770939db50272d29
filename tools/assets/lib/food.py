"""The eighteen ingredients: pot pieces, stocking cards, detail pictures, favourite icons, steam."""
import math

import cairo

from lib.canvas import (Pic, rrect, ellipse, poly, smooth, paint, vgrad, rgrad, hgrad, star, text,
                        mix, col, seeded, glow, INK, CREAM)
from lib.registry import add
from lib import icons

NAMES = ["白玉萝卜", "水煮蛋", "竹轮", "鱼肉山芋饼", "蒟蒻", "山芋油豆腐", "油豆腐包", "蒟蒻丝", "牛筋",
         "油豆腐", "德式香肠卷", "甜不辣", "海带卷", "松阪牛肉", "章鱼脚", "鸡肉丸", "松茸", "龙虾"]
PRICES = [0, 0, 0, 500, 500, 500, 1000, 1000, 1000, 1000, 1000, 1000, 2000, 3000, 5000, 10000, 20000, 50000]

OL = "#3a2414"
SOAK = "#b0662a"   # the colour broth gives everything it soaks into


def tone(c, simmered, amount=0.45):
    return mix(c, SOAK, amount) if simmered else col(c)


def shine(c, x, y, rx, ry, a=0.55):
    ellipse(c, x, y, rx, ry)
    paint(c, fill=(1, 1, 1, a))


def stick(c, x0, y0, x1, y1):
    c.move_to(x0, y0)
    c.line_to(x1, y1)
    paint(c, stroke=OL, lw=7)
    c.move_to(x0, y0)
    c.line_to(x1, y1)
    paint(c, stroke="#e2c08a", lw=4)


def f_daikon(c, s):
    body = tone("#f3eed8", s, 0.5)
    ellipse(c, 0, 16, 40, 14)
    paint(c, fill=body, stroke=OL, lw=3)
    c.rectangle(-40, -10, 80, 26)
    paint(c, fill=body)
    c.move_to(-40, -10)
    c.line_to(-40, 16)
    c.move_to(40, -10)
    c.line_to(40, 16)
    paint(c, stroke=OL, lw=3)
    ellipse(c, 0, -10, 40, 14)
    paint(c, fill=tone("#fffbea", s, 0.38), stroke=OL, lw=3)
    ellipse(c, 0, -10, 26, 8)
    paint(c, stroke=tone("#e8dcb0", s, 0.5), lw=2)
    # the cross cut that helps it soak evenly
    c.move_to(-8, -10)
    c.line_to(8, -10)
    c.move_to(0, -14)
    c.line_to(0, -6)
    paint(c, stroke=tone("#d8c89a", s, 0.5), lw=1.6)
    shine(c, -20, -14, 8, 3, 0.5)


def f_egg(c, s):
    ellipse(c, 0, 2, 30, 38)
    paint(c, fill=rgrad(-8, -10, 2, 44, [(0, tone("#ffffff", s, 0.3)), (1, tone("#efe8d8", s, 0.55))]), stroke=OL, lw=3)
    shine(c, -11, -16, 7, 10, 0.7)


def f_chikuwa(c, s):
    c.save()
    c.rotate(-0.25)
    rrect(c, -44, -16, 84, 32, 16)
    paint(c, fill=tone("#f1dcb0", s, 0.35), stroke=OL, lw=3)
    # toasted bands along the top
    for x in (-30, -12, 6, 24):
        rrect(c, x, -15, 14, 16, 6)
        paint(c, fill=tone("#c27a3a", s, 0.25))
    rrect(c, -44, -16, 84, 32, 16)
    paint(c, stroke=OL, lw=3)
    ellipse(c, 40, 0, 9, 16)
    paint(c, fill=tone("#f6e6c4", s, 0.3), stroke=OL, lw=2.5)
    ellipse(c, 40, 0, 4, 8)
    paint(c, fill="#5a3a20")
    c.restore()


def f_hanpen(c, s):
    rrect(c, -34, -30, 68, 62, 16)
    paint(c, fill=tone("#fdfbf4", s, 0.3), stroke=OL, lw=3)
    rrect(c, -28, -26, 56, 14, 7)
    paint(c, fill=(1, 1, 1, 0.6))
    rrect(c, -34, 18, 68, 14, 7)
    paint(c, fill=(0.6, 0.5, 0.35, 0.15))


def f_konnyaku(c, s):
    poly(c, [(0, -34), (40, 30), (-40, 30)])
    paint(c, fill=tone("#8c8276", s, 0.3), stroke=OL, lw=3)
    rnd = seeded("konnyaku")
    for _ in range(22):
        x, y = rnd.uniform(-28, 28), rnd.uniform(-14, 26)
        if abs(x) < (y + 34) * 0.55:
            c.arc(x, y, 1.3, 0, 2 * math.pi)
            paint(c, fill="#3a342e")
    for k in range(-2, 3):
        c.move_to(k * 10 - 12, 24)
        c.line_to(k * 10 + 6, -4)
        paint(c, stroke=(0.2, 0.16, 0.12, 0.35), lw=1.5)
    shine(c, -6, -6, 5, 9, 0.35)


def f_ganmo(c, s):
    ellipse(c, 0, 0, 40, 30)
    paint(c, fill=rgrad(-8, -8, 4, 44, [(0, tone("#e8b060", s, 0.3)), (1, tone("#b8742e", s, 0.3))]), stroke=OL, lw=3)
    rnd = seeded("ganmo")
    for i in range(14):
        x, y = rnd.uniform(-28, 28), rnd.uniform(-18, 18)
        cc = ["#e8742a", "#4a8a3a", "#2a1e14"][i % 3]
        ellipse(c, x, y, 3.2, 1.8)
        paint(c, fill=cc)
    shine(c, -14, -14, 9, 4, 0.35)


def f_kinchaku(c, s):
    c.move_to(-10, -18)
    c.curve_to(-44, -6, -40, 34, 0, 34)
    c.curve_to(40, 34, 44, -6, 10, -18)
    c.close_path()
    paint(c, fill=rgrad(-6, 4, 4, 46, [(0, tone("#eab868", s, 0.35)), (1, tone("#b87630", s, 0.3))]), stroke=OL, lw=3)
    # frilled top
    poly(c, [(-10, -18), (-20, -34), (-6, -28), (0, -38), (6, -28), (20, -34), (10, -18)])
    paint(c, fill=tone("#e0a858", s, 0.35), stroke=OL, lw=2.5)
    # the gourd-strip tie
    c.move_to(-14, -18)
    c.curve_to(-6, -13, 6, -13, 14, -18)
    paint(c, stroke=OL, lw=6)
    c.move_to(-14, -18)
    c.curve_to(-6, -13, 6, -13, 14, -18)
    paint(c, stroke=tone("#d8c48a", s, 0.3), lw=3)
    shine(c, -18, 6, 6, 9, 0.3)


def f_shirataki(c, s):
    strands = tone("#f4f0e4", s, 0.3)
    for k, (dx, dy) in enumerate([(-8, 0), (0, -4), (8, 2), (-2, 6)]):
        c.move_to(-30 + dx, 30 + dy)
        c.curve_to(-40 + dx, -30, 30 + dx, -40, 10 + dx, 8 + dy)
        c.curve_to(0, 26, -24, 10, 30 + dx, 30)
        paint(c, stroke=OL, lw=7)
    for k, (dx, dy) in enumerate([(-8, 0), (0, -4), (8, 2), (-2, 6)]):
        c.move_to(-30 + dx, 30 + dy)
        c.curve_to(-40 + dx, -30, 30 + dx, -40, 10 + dx, 8 + dy)
        c.curve_to(0, 26, -24, 10, 30 + dx, 30)
        paint(c, stroke=strands, lw=4)
    rrect(c, -8, 4, 16, 10, 3)
    paint(c, fill=tone("#c8a060", s, 0.2), stroke=OL, lw=2)


def f_tendon(c, s):
    # gelatinous, pale amber chunks: nothing like the round meatballs
    stick(c, -40, 40, 30, -40)
    for i, (x, y) in enumerate([(-16, 14), (6, -10)]):
        smooth(c, [(x - 20, y + 8), (x - 14, y - 12), (x + 4, y - 16), (x + 20, y - 6), (x + 16, y + 12), (x - 2, y + 16)])
        paint(c, fill=rgrad(x - 4, y - 4, 2, 24, [(0, tone("#fbe6c0", s, 0.35)), (1, tone("#d8a868", s, 0.35))]),
              stroke=OL, lw=2.8)
        for k in range(3):
            c.move_to(x - 12 + k * 8, y - 8)
            c.curve_to(x - 8 + k * 8, y - 2, x - 10 + k * 8, y + 4, x - 6 + k * 8, y + 10)
            paint(c, stroke=tone("#c0884a", s, 0.3), lw=1.6)
        shine(c, x - 6, y - 8, 7, 3, 0.6)


def f_atsuage(c, s):
    poly(c, [(-38, -8), (-18, -26), (40, -26), (40, 22), (20, 38), (-38, 38)])
    paint(c, fill=tone("#c07a30", s, 0.25), stroke=OL, lw=3)
    poly(c, [(-38, -8), (-18, -26), (40, -26), (20, -8)])
    paint(c, fill=tone("#e0a048", s, 0.25), stroke=OL, lw=2.5)
    poly(c, [(-38, -8), (20, -8), (20, 38), (-38, 38)])
    paint(c, fill=tone("#fbf4e0", s, 0.3), stroke=OL, lw=3)
    rrect(c, -38, -8, 58, 6, 2)
    paint(c, fill=tone("#d08a38", s, 0.25))


def f_sausage(c, s):
    c.save()
    c.rotate(-0.2)
    rrect(c, -40, -22, 76, 44, 22)
    paint(c, fill=tone("#f0d4a0", s, 0.35), stroke=OL, lw=3)
    for x in (-24, -6, 12):
        c.move_to(x, -20)
        c.curve_to(x + 6, -6, x + 6, 6, x, 20)
        paint(c, stroke=(0.55, 0.35, 0.15, 0.4), lw=2)
    ellipse(c, 38, 0, 10, 16)
    paint(c, fill=tone("#e0a07a", s, 0.25), stroke=OL, lw=2.5)
    ellipse(c, 38, 0, 6, 10)
    paint(c, fill=tone("#d04a3a", s, 0.2), stroke=OL, lw=2)
    c.restore()


def f_tempura(c, s):
    smooth(c, [(-42, 4), (-30, -20), (0, -26), (32, -18), (44, 2), (30, 22), (0, 26), (-30, 20)])
    paint(c, fill=rgrad(-10, -6, 4, 50, [(0, tone("#eeb868", s, 0.3)), (1, tone("#b8722a", s, 0.3))]), stroke=OL, lw=3)
    rnd = seeded("tempura")
    for _ in range(10):
        x, y = rnd.uniform(-30, 30), rnd.uniform(-14, 14)
        c.arc(x, y, rnd.uniform(1.5, 3), 0, 2 * math.pi)
        paint(c, fill=(0.5, 0.28, 0.1, 0.35))
    shine(c, -16, -12, 10, 4, 0.4)


def f_kelp(c, s):
    c.save()
    c.rotate(-0.15)
    rrect(c, -38, -22, 76, 44, 20)
    paint(c, fill=tone("#2f5a3a", s, 0.2), stroke=OL, lw=3)
    c.move_to(-30, -14)
    c.curve_to(-10, -22, 10, -22, 30, -14)
    paint(c, stroke=(0.6, 0.8, 0.6, 0.35), lw=3)
    rrect(c, -6, -24, 12, 48, 3)
    paint(c, fill=tone("#d8c48a", s, 0.3), stroke=OL, lw=2.5)
    c.restore()


def f_beef(c, s):
    stick(c, -40, 40, 30, -40)
    meat = tone("#c84a4a", s, 0.55)
    for x, y in [(-14, 12), (8, -12)]:
        rrect(c, x - 20, y - 16, 40, 32, 10)
        paint(c, fill=meat, stroke=OL, lw=3)
        for dx, dy in [(-8, -4), (4, 6), (8, -8), (-4, 8)]:
            c.move_to(x + dx - 5, y + dy)
            c.curve_to(x + dx, y + dy - 4, x + dx + 4, y + dy + 3, x + dx + 8, y + dy - 1)
            paint(c, stroke=tone("#ffe4dc", s, 0.35), lw=2.2)
        shine(c, x - 10, y - 10, 6, 3, 0.4)


def f_octopus(c, s):
    stick(c, -38, 44, -10, -30)
    red = tone("#d8402e", s, 0.25)
    c.move_to(-20, 30)
    c.curve_to(-40, -10, -10, -44, 22, -30)
    c.curve_to(42, -20, 34, 8, 16, 4)
    c.curve_to(4, 0, 10, -14, 20, -12)
    c.curve_to(4, -30, -26, -12, 0, 30)
    c.close_path()
    paint(c, fill=red, stroke=OL, lw=3)
    for t in range(6):
        a = -2.4 + t * 0.42
        x, y = 4 + 24 * math.cos(a) * 0.9, -4 + 24 * math.sin(a)
        c.arc(x + 4, y + 6, 3.2, 0, 2 * math.pi)
        paint(c, fill=tone("#ffd8c8", s, 0.3), stroke=OL, lw=1.2)
    shine(c, -16, -12, 4, 8, 0.35)


def f_tsukune(c, s):
    stick(c, -38, 40, 34, -40)
    for x, y in [(-18, 16), (-1, -2), (16, -20)]:
        c.arc(x, y, 15, 0, 2 * math.pi)
        paint(c, fill=rgrad(x - 5, y - 5, 2, 18, [(0, tone("#c8905a", s, 0.25)), (1, tone("#7a4a22", s, 0.25))]),
              stroke=OL, lw=3)
        shine(c, x - 5, y - 6, 4, 2.5, 0.5)


def f_matsutake(c, s):
    c.move_to(-10, -8)
    c.curve_to(-14, 14, -12, 30, -4, 38)
    c.line_to(10, 38)
    c.curve_to(16, 24, 14, 8, 10, -8)
    c.close_path()
    paint(c, fill=tone("#f4ead4", s, 0.35), stroke=OL, lw=3)
    c.move_to(-30, -4)
    c.curve_to(-32, -30, 30, -34, 30, -4)
    c.curve_to(16, 2, -14, 2, -30, -4)
    c.close_path()
    paint(c, fill=rgrad(-6, -20, 2, 34, [(0, tone("#a8683a", s, 0.2)), (1, tone("#6a3a1a", s, 0.2))]), stroke=OL, lw=3)
    for x in (-14, -2, 10):
        c.move_to(x, -4)
        c.line_to(x + 2, 14)
        paint(c, stroke=(0.55, 0.4, 0.25, 0.35), lw=1.5)
    shine(c, -10, -20, 8, 3, 0.3)


def f_lobster(c, s):
    red = tone("#e04a2a", s, 0.2)
    dark = tone("#a82a18", s, 0.2)
    for sx in (-1, 1):
        c.move_to(sx * 8, -10)
        c.curve_to(sx * 30, -14, sx * 36, -30, sx * 30, -38)
        paint(c, stroke=OL, lw=6)
        c.move_to(sx * 8, -10)
        c.curve_to(sx * 30, -14, sx * 36, -30, sx * 30, -38)
        paint(c, stroke=red, lw=3)
        ellipse(c, sx * 30, -36, 9, 7)
        paint(c, fill=red, stroke=OL, lw=2.5)
        c.move_to(sx * 5, -20)
        c.curve_to(sx * 20, -44, sx * 40, -44, sx * 46, -44)
        paint(c, stroke=OL, lw=1.6)
    # tail segments
    for i in range(4):
        ellipse(c, 0, 8 + i * 8, 16 - i * 2.5, 6)
        paint(c, fill=dark if i % 2 else red, stroke=OL, lw=2.5)
    poly(c, [(0, 38), (-14, 46), (14, 46)])
    paint(c, fill=red, stroke=OL, lw=2.5)
    ellipse(c, 0, -10, 16, 16)
    paint(c, fill=rgrad(-4, -16, 2, 18, [(0, "#ff8a5a"), (1, red)]), stroke=OL, lw=3)
    for sx in (-1, 1):
        c.arc(sx * 6, -20, 2.5, 0, 2 * math.pi)
        paint(c, fill="#1a0e08")


DRAW = [f_daikon, f_egg, f_chikuwa, f_hanpen, f_konnyaku, f_ganmo, f_kinchaku, f_shirataki, f_tendon,
        f_atsuage, f_sausage, f_tempura, f_kelp, f_beef, f_octopus, f_tsukune, f_matsutake, f_lobster]


def draw(c, i, cx, cy, size, simmered=False, shadow=True):
    """Ingredient i drawn into a box of about size x size centred on (cx, cy)."""
    c.save()
    c.translate(cx, cy)
    k = size / 100.0
    c.scale(k, k)
    if shadow:
        ellipse(c, 0, 40, 38, 8)
        paint(c, fill=(0.2, 0.1, 0.05, 0.25))
    DRAW[i](c, simmered)
    if simmered:
        # a glaze of broth on top
        ellipse(c, -12, -18, 10, 4)
        paint(c, fill=(1, 0.9, 0.7, 0.25))
    c.restore()


# ---------------------------------------------------------------- single pictures

def pot_piece(i, v):
    p = Pic(120, 100)
    draw(p.ctx, i, 60, 52, 112, simmered=(v == 2), shadow=False)
    return p


for _i in range(18):
    for _v in (1, 2):
        add("oden/od1_%02d_%02d.png" % (_i + 1, _v), (lambda i, v: (lambda: pot_piece(i, v)))(_i, _v))


def price_text(i):
    return "免费" if PRICES[i] == 0 else "%d元" % PRICES[i]


def card(c, i, x, y, selected):
    w, h = 166, 214
    c.save()
    c.translate(x, y)
    rrect(c, 2, 5, w - 4, h - 6, 14)
    paint(c, fill=(0, 0, 0, 0.3))
    rrect(c, 2, 2, w - 4, h - 6, 14)
    if selected:
        paint(c, fill=vgrad(0, h, [(0, "#fff9ea"), (1, "#f4dcae")]), stroke="#c0501e", lw=4)
    else:
        paint(c, fill=vgrad(0, h, [(0, "#d8d2c8"), (1, "#b4aca0")]), stroke="#6a6258", lw=3)
    rrect(c, 12, 12, w - 24, 122, 10)
    paint(c, fill=(0.55, 0.32, 0.14, 0.16) if selected else (0.2, 0.2, 0.2, 0.12))
    draw(c, i, w / 2, 76, 104, simmered=True)
    if not selected:
        rrect(c, 2, 2, w - 4, h - 6, 14)
        paint(c, fill=(0.45, 0.43, 0.42, 0.42))
    text(c, NAMES[i], w / 2, 152, 22, color="#3a2414" if selected else "#4a4440", max_width=w - 18)
    rrect(c, 24, 172, w - 48, 30, 15)
    paint(c, fill="#c0501e" if selected else "#7a726a")
    text(c, price_text(i), w / 2, 187, 20, color=CREAM, max_width=w - 56)
    if selected:
        # the tick on the left: the third card's right corner lies under the offer button
        c.arc(24, 24, 16, 0, 2 * math.pi)
        paint(c, fill="#e0562a", stroke="#5a1a08", lw=2.5)
        poly(c, [(16, 24), (22, 31), (33, 17)], close=False)
        paint(c, stroke=CREAM, lw=4)
    c.restore()


def siire_sheet(selected):
    p = Pic(1632, 472)
    for i in range(18):
        x = 13 + 544 * (i // 6) + 176 * (i % 3)
        y = 13 + 232 * ((i % 6) // 3)
        card(p.ctx, i, x, y, selected)
    return p


add("oden/od0_01.png", lambda: siire_sheet(True))
add("oden/od0_02.png", lambda: siire_sheet(False))


def locked_card():
    p = Pic(166, 214)
    c = p.ctx
    rrect(c, 2, 5, 162, 208, 14)
    paint(c, fill=(0, 0, 0, 0.3))
    rrect(c, 2, 2, 162, 208, 14)
    paint(c, fill=vgrad(0, 214, [(0, "#4a4660"), (1, "#2e2a40")]), stroke="#17151f", lw=3)
    c.set_dash([8, 6])
    rrect(c, 12, 12, 142, 188, 10)
    paint(c, stroke=(1, 1, 1, 0.3), lw=2)
    c.set_dash([])
    icons.lock(c, 83, 80, 60)
    text(c, "尚未解锁", 83, 152, 22, color=(1, 1, 1, 0.7))
    text(c, "？？？", 83, 184, 20, color=(1, 1, 1, 0.45))
    return p


add("oden/od0_00.png", locked_card)


def property_sheet():
    p = Pic(616, 1216)
    for i in range(18):
        x = 8 + 200 * (i % 3)
        y = 8 + 200 * (i // 3)
        # a little below the cell centre: the top of the cell may sit under a menu banner
        draw(p.ctx, i, x + 100, y + 112, 150, simmered=True)
    return p


add("oden/od2_01.png", property_sheet)


def favourite_sheet():
    p = Pic(1272, 304)
    c = p.ctx
    for i in range(18):
        x = 16 + 424 * (i // 6) + 136 * (i % 3)
        y = 16 + 152 * ((i % 6) // 3)
        c.arc(x + 60, y + 60, 57, 0, 2 * math.pi)
        paint(c, fill=rgrad(x + 60, y + 50, 4, 60, [(0, "#fff8e4"), (1, "#f0cf92")]), stroke="#8a5a32", lw=3)
        draw(c, i, x + 60, y + 58, 84, simmered=True)
    return p


add("oden/od3.png", favourite_sheet)


def steam():
    p = Pic(64, 64)
    c = p.ctx
    for x, y, r in [(32, 36, 20), (22, 28, 12), (42, 24, 13), (32, 18, 10)]:
        c.set_source(rgrad(x, y, 0, r, [(0, (1, 1, 1, 0.75)), (1, (1, 1, 1, 0))]))
        c.arc(x, y, r, 0, 2 * math.pi)
        c.fill()
    return p


add("oden/steam.png", steam)
