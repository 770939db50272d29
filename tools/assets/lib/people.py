"""The twelve guests and the owner: counter pictures, portraits, icons.

A figure is drawn in a 220 x 330 box (head centre (110, 100)); every other picture of a
person places and scales that same drawing. Moods 0..3 warm up: tired, easing, smiling, laughing.
"""
import math

from lib.canvas import (Pic, rrect, ellipse, poly, smooth, paint, vgrad, rgrad, star, text, mix, col,
                        glow, seeded, NIGHT0, NIGHT1, GLOW, CREAM)
from lib.registry import add
from lib import icons

OL = "#2b1a12"
LW = 3.0
HX, HY = 110, 100

SKIN = {"fair": "#fbe2cc", "light": "#f6d4b6", "warm": "#eec3a0", "tan": "#d9a47c", "pale": "#f4e6e0"}

GUESTS = [
    # 0 女孩: a young woman from an old flat, duffle coat and red scarf
    dict(skin="fair", hair="#4a2b20", style="long", clothes="coat", c1="#f1b7b0", c2="#d8847e", extra="scarf",
         x1="#d9453a", build=60, eyes="big", brows="soft", female=True),
    # 1 青年: an easy-going young man in a hoodie
    dict(skin="light", hair="#6b4426", style="messy", clothes="hoodie", c1="#7f9a78", c2="#5e7a58", build=68,
         eyes="plain", brows="thick", prop="beer"),
    # 2 没用的老伯: a jobless old man, bald with grey tufts, red nose, quilted vest
    dict(skin="warm", hair="#cfc8bc", style="bald", clothes="vest", c1="#8b6a3c", c2="#e9e2d0", build=82,
         eyes="narrow", brows="grey", stubble=True, nose_red=True, wrinkles=True, prop="sake"),
    # 3 课长: a worn-out section chief, glasses, loose tie
    dict(skin="light", hair="#3a3330", style="combover", clothes="suit", c1="#6e7178", c2="#f2f2ee", tie="#b8342c",
         tie_loose=True, build=72, eyes="plain", brows="worried", glasses="#3a3a3a", wrinkles=True, prop="sake"),
    # 4 新进社员: a nervous new recruit, fresh navy suit
    dict(skin="fair", hair="#1f1a1c", style="neat", clothes="suit", c1="#2e3c6a", c2="#ffffff", tie="#4a8ad0",
         build=64, eyes="plain", brows="worried", sweat=True),
    # 5 谜之上班族: a mysterious office worker, black suit and dark glasses
    dict(skin="light", hair="#141214", style="slick", clothes="suit", c1="#1d1d24", c2="#f0f0f0", tie="#141418",
         build=68, eyes="shades", brows="none", hat="#2a2a34"),
    # 6 女强人太太: a career woman, sharp bob, wine blazer, pearls
    dict(skin="fair", hair="#2a1a22", style="bob", clothes="blazer", c1="#7a2a4a", c2="#f6e8ec", extra="pearls",
         build=60, eyes="sharp", brows="sharp", female=True, lips="#c8303c", earrings="#f4ead8"),
    # 7 大婶: a cheerful auntie, tight perm, apron over a flowered blouse
    dict(skin="warm", hair="#5a3a3a", style="perm", clothes="apron", c1="#e8a040", c2="#f3d36a", build=84,
         eyes="narrow", brows="soft", female=True, lips="#d0584a", wrinkles=True),
    # 8 家庭主妇: a lonely housewife, low side ponytail, beige cardigan
    dict(skin="fair", hair="#6a4630", style="side", clothes="cardigan", c1="#d8c2a0", c2="#a8c8e0", build=60,
         eyes="big", brows="worried", female=True, lips="#d87878", prop="tea"),
    # 9 存在感薄的少女: a girl nobody notices, long bangs over her eyes, pale sweater
    dict(skin="pale", hair="#8a8298", style="veil", clothes="sweater", c1="#d6d0e6", c2="#bab2d0", build=56,
         eyes="hidden", brows="none", female=True, faint=True),
    # 10 夜店小恶魔: a club hostess, wavy dyed hair, magenta dress
    dict(skin="fair", hair="#e0b060", style="wavy", clothes="dress", c1="#d8307a", c2="#a0185a", build=58,
         eyes="lashes", brows="sharp", female=True, lips="#e0204a", earrings="#ff9ac8", extra="choker"),
    # 11 上进青年: a go-getter, spiky hair, headband, orange track jacket
    dict(skin="tan", hair="#2a1a12", style="spiky", clothes="track", c1="#ee7a2a", c2="#ffffff", build=70,
         eyes="plain", brows="thick", headband="#d8332a"),
]

OWNER = dict(skin="warm", hair="#8a8680", style="crop", clothes="samue", c1="#2e3472", c2="#f4efe4", build=76,
             eyes="narrow", brows="grey", moustache=True, headband="#f4f0e8", twisted=True, wrinkles=True)


def darker(c, t=0.22):
    return mix(c, "#2a140a", t)


def lighter(c, t=0.3):
    return mix(c, "#ffffff", t)


# ---------------------------------------------------------------- parts

def back_hair(c, d):
    h, st = d["hair"], d["style"]
    if st == "long":
        smooth(c, [(HX - 50, 90), (HX - 56, 180), (HX - 60, 250), (HX - 20, 262), (HX + 20, 262), (HX + 60, 250),
                   (HX + 56, 180), (HX + 50, 90), (HX, 40)])
        paint(c, fill=h, stroke=OL, lw=LW)
    elif st == "veil":
        smooth(c, [(HX - 50, 90), (HX - 58, 200), (HX - 62, 290), (HX, 300), (HX + 62, 290), (HX + 58, 200),
                   (HX + 50, 90), (HX, 40)])
        paint(c, fill=h, stroke=OL, lw=LW)
    elif st == "wavy":
        pts = [(HX, 40), (HX - 52, 86)]
        for i in range(5):
            y = 110 + i * 32
            pts.append((HX - 60 - (10 if i % 2 else 0), y))
        pts += [(HX - 30, 276), (HX + 30, 276)]
        for i in reversed(range(5)):
            y = 110 + i * 32
            pts.append((HX + 60 + (10 if i % 2 else 0), y))
        pts.append((HX + 52, 86))
        smooth(c, pts)
        paint(c, fill=h, stroke=OL, lw=LW)
    elif st == "bob":
        smooth(c, [(HX - 48, 90), (HX - 54, 140), (HX - 46, 160), (HX + 46, 160), (HX + 54, 140), (HX + 48, 90),
                   (HX, 42)])
        paint(c, fill=h, stroke=OL, lw=LW)
    elif st == "perm":
        rnd = seeded("perm")
        for i in range(26):
            a = math.pi * (0.75 + 1.5 * i / 25)
            r = 50 + rnd.uniform(-2, 4)
            x, y = HX + r * math.cos(a), HY - 6 + r * 0.95 * math.sin(a)
            c.arc(x, y, 15, 0, 2 * math.pi)
            paint(c, fill=h, stroke=OL, lw=LW)
    elif st == "side":
        smooth(c, [(HX - 48, 80), (HX - 50, 140), (HX + 48, 140), (HX + 48, 80), (HX, 44)])
        paint(c, fill=h, stroke=OL, lw=LW)


def body_outline(c, bw, top=168):
    c.move_to(HX - bw, 330)
    c.line_to(HX - bw - 4, 220)
    c.curve_to(HX - bw - 4, 190, HX - bw + 4, top + 6, HX - 30, top - 2)
    c.line_to(HX + 30, top - 2)
    c.curve_to(HX + bw - 4, top + 6, HX + bw + 4, 190, HX + bw + 4, 220)
    c.line_to(HX + bw, 330)
    c.close_path()


def shade(c, d):
    """One soft flat shadow on the figure's right, as if lit by the lantern on its left."""
    c.save()
    body_outline(c, d["build"])
    c.clip()
    c.move_to(HX + d["build"] * 0.35, 150)
    c.curve_to(HX + d["build"] * 0.2, 230, HX + d["build"] * 0.5, 300, HX + d["build"] * 0.45, 340)
    c.line_to(HX + d["build"] + 20, 340)
    c.line_to(HX + d["build"] + 20, 150)
    c.close_path()
    c.set_source_rgba(0.1, 0.04, 0.1, 0.13)
    c.fill()
    c.restore()


def torso(c, d):
    bw = d["build"]
    cl = d["clothes"]
    c1, c2 = d["c1"], d["c2"]
    top = 168
    # shoulders and chest, cut off by the picture's bottom edge
    path = [(HX - bw, 330), (HX - bw - 4, 220), (HX - bw + 8, top + 12), (HX - 30, top - 2), (HX + 30, top - 2),
            (HX + bw - 8, top + 12), (HX + bw + 4, 220), (HX + bw, 330)]

    def body(fill):
        c.move_to(*path[0])
        c.line_to(*path[1])
        c.curve_to(HX - bw - 4, 190, HX - bw + 4, top + 6, HX - 30, top - 2)
        c.line_to(HX + 30, top - 2)
        c.curve_to(HX + bw - 4, top + 6, HX + bw + 4, 190, HX + bw + 4, 220)
        c.line_to(HX + bw, 330)
        c.close_path()
        paint(c, fill=fill, stroke=OL, lw=LW)

    if cl in ("suit", "blazer"):
        body(c1)
        # shirt and lapels
        poly(c, [(HX - 24, top - 2), (HX + 24, top - 2), (HX + 12, 250), (HX - 12, 250)])
        paint(c, fill=c2, stroke=OL, lw=2.5)
        if "tie" in d:
            tx = 4 if d.get("tie_loose") else 0
            poly(c, [(HX - 8 + tx, top + 4), (HX + 8 + tx, top + 4), (HX + 4 + tx, top + 14), (HX - 4 + tx, top + 14)])
            paint(c, fill=d["tie"], stroke=OL, lw=2)
            poly(c, [(HX - 4 + tx, top + 14), (HX + 4 + tx, top + 14), (HX + 10 + tx * 2, 246), (HX + tx * 2, 258),
                     (HX - 10 + tx * 2, 246)])
            paint(c, fill=d["tie"], stroke=OL, lw=2)
        for sx in (-1, 1):
            poly(c, [(HX + sx * 26, top - 4), (HX + sx * 40, top + 4), (HX + sx * 30, 206), (HX + sx * 16, 262),
                     (HX + sx * 10, 250)])
            paint(c, fill=darker(c1, 0.12), stroke=OL, lw=2.5)
        if cl == "blazer":
            for sx in (-1, 1):
                c.arc(HX + sx * 16, 276, 3.5, 0, 2 * math.pi)
                paint(c, fill="#e8c870", stroke=OL, lw=1.5)
    elif cl == "coat":
        body(c1)
        for x in (HX - 14, HX + 14):
            for y in (236, 276):
                rrect(c, x - 3, y - 9, 6, 18, 3)
                paint(c, fill="#f4e6c8", stroke=OL, lw=1.8)
        c.move_to(HX, top + 20)
        c.line_to(HX, 330)
        paint(c, stroke=darker(c1, 0.25), lw=2.5)
    elif cl == "hoodie":
        body(c1)
        # hood round the neck
        smooth(c, [(HX - 44, top + 4), (HX - 30, top - 12), (HX + 30, top - 12), (HX + 44, top + 4), (HX + 20, top + 20),
                   (HX - 20, top + 20)])
        paint(c, fill=darker(c1, 0.1), stroke=OL, lw=2.5)
        for sx in (-1, 1):
            c.move_to(HX + sx * 10, top + 18)
            c.line_to(HX + sx * 12, top + 62)
            paint(c, stroke="#f0efe8", lw=3)
        rrect(c, HX - 34, 270, 68, 40, 8)
        paint(c, fill=darker(c1, 0.08), stroke=OL, lw=2.5)
    elif cl == "vest":
        body(c2)  # undershirt
        for sx in (-1, 1):
            c.move_to(HX + sx * 18, top + 4)
            c.line_to(HX + sx * (bw - 6), top + 12)
            c.curve_to(HX + sx * (bw + 4), 190, HX + sx * (bw + 4), 220, HX + sx * (bw + 4), 220)
            c.line_to(HX + sx * bw, 330)
            c.line_to(HX + sx * 14, 330)
            c.close_path()
            paint(c, fill=c1, stroke=OL, lw=LW)
            for y in (210, 250, 290):
                c.move_to(HX + sx * 18, y)
                c.line_to(HX + sx * (bw - 4), y + 4)
                paint(c, stroke=darker(c1, 0.25), lw=2)
        # belly warmer band
        rrect(c, HX - 30, 292, 60, 38, 4)
        paint(c, fill="#c8403a", stroke=OL, lw=2.5)
    elif cl == "apron":
        body(c1)
        rnd = seeded("flowers")
        for _ in range(16):
            x, y = HX + rnd.uniform(-bw + 10, bw - 10), rnd.uniform(top + 16, 320)
            for k in range(5):
                a = k * 2 * math.pi / 5
                c.arc(x + 4 * math.cos(a), y + 4 * math.sin(a), 3, 0, 2 * math.pi)
                paint(c, fill="#fff2d8")
            c.arc(x, y, 2.2, 0, 2 * math.pi)
            paint(c, fill="#d0483a")
        poly(c, [(HX - 46, 212), (HX + 46, 212), (HX + 54, 330), (HX - 54, 330)])
        paint(c, fill="#f6f0f8", stroke=OL, lw=2.5)
        rrect(c, HX - 46, 212, 92, 10, 3)
        paint(c, fill="#8ab0d8", stroke=OL, lw=2)
        for sx in (-1, 1):
            c.move_to(HX + sx * 44, 214)
            c.line_to(HX + sx * 36, top + 4)
            paint(c, stroke="#8ab0d8", lw=6)
    elif cl == "cardigan":
        body(c1)
        poly(c, [(HX - 22, top - 2), (HX + 22, top - 2), (HX + 16, 330), (HX - 16, 330)])
        paint(c, fill=c2, stroke=OL, lw=2.5)
        for y in (226, 262, 298):
            c.arc(HX - 20, y, 3.5, 0, 2 * math.pi)
            paint(c, fill="#fff6e8", stroke=OL, lw=1.5)
        for sx in (-1, 1):
            c.move_to(HX + sx * 22, top)
            c.line_to(HX + sx * 18, 330)
            paint(c, stroke=darker(c1, 0.2), lw=2)
    elif cl == "sweater":
        body(c1)
        ellipse(c, HX, top + 2, 30, 10)
        paint(c, fill=darker(c1, 0.08), stroke=OL, lw=2.5)
        for y in range(200, 330, 16):
            c.move_to(HX - bw + 6, y)
            c.line_to(HX + bw - 6, y)
            paint(c, stroke=(1, 1, 1, 0.22), lw=2)
    elif cl == "dress":
        # bare shoulders, dress starts at the chest
        body(SKIN[d["skin"]])
        smooth(c, [(HX - bw + 2, 222), (HX - 30, 206), (HX, 214), (HX + 30, 206), (HX + bw - 2, 222), (HX + bw + 2, 330),
                   (HX - bw - 2, 330)], close=True, tension=0.3)
        paint(c, fill=c1, stroke=OL, lw=LW)
        for sx in (-1, 1):
            c.move_to(HX + sx * 30, 208)
            c.line_to(HX + sx * 38, top + 6)
            paint(c, stroke=c2, lw=3)
        c.move_to(HX - bw + 10, 236)
        c.curve_to(HX - 20, 226, HX + 20, 226, HX + bw - 10, 236)
        paint(c, stroke=(1, 1, 1, 0.3), lw=3)
    elif cl == "track":
        body(c1)
        poly(c, [(HX - 20, top - 2), (HX + 20, top - 2), (HX + 8, 200), (HX - 8, 200)])
        paint(c, fill="#fafafa", stroke=OL, lw=2.5)
        c.move_to(HX, 200)
        c.line_to(HX, 330)
        paint(c, stroke="#8a8a8a", lw=3)
        for sx in (-1, 1):
            c.move_to(HX + sx * (bw - 6), top + 20)
            c.line_to(HX + sx * (bw + 2), 330)
            paint(c, stroke=c2, lw=6)
        smooth(c, [(HX - 34, top + 2), (HX - 24, top - 10), (HX + 24, top - 10), (HX + 34, top + 2), (HX, top + 8)])
        paint(c, fill=darker(c1, 0.1), stroke=OL, lw=2.5)
    elif cl == "samue":
        body(c1)
        poly(c, [(HX - 26, top - 2), (HX + 14, top - 2), (HX + 40, 300), (HX + 26, 310)], close=False)
        paint(c, stroke=lighter(c1, 0.15), lw=10)
        c.move_to(HX - 26, top - 2)
        c.line_to(HX + 32, 304)
        paint(c, stroke=OL, lw=2)
        # apron bib
        rrect(c, HX - 40, 236, 80, 100, 6)
        paint(c, fill=c2, stroke=OL, lw=2.5)
        text(c, "关东煮", HX, 256, 18, color="#2e3472")

    # neckline extras
    ex = d.get("extra")
    if ex == "scarf":
        x1 = d["x1"]
        smooth(c, [(HX - 44, top - 2), (HX - 30, top - 18), (HX + 30, top - 18), (HX + 44, top - 2), (HX + 30, top + 16),
                   (HX - 30, top + 16)])
        paint(c, fill=x1, stroke=OL, lw=LW)
        rrect(c, HX + 14, top + 6, 22, 62, 6)
        paint(c, fill=darker(x1, 0.08), stroke=OL, lw=LW)
        for y in (top + 56, top + 62):
            c.move_to(HX + 16, y)
            c.line_to(HX + 34, y)
            paint(c, stroke=lighter(x1, 0.4), lw=2)
    elif ex == "pearls":
        for i in range(11):
            a = math.pi * (0.15 + 0.7 * i / 10)
            c.arc(HX + 26 * math.cos(a), top - 4 + 18 * math.sin(a), 3.6, 0, 2 * math.pi)
            paint(c, fill="#fbf6ee", stroke=OL, lw=1.2)
    elif ex == "choker":
        rrect(c, HX - 16, top - 16, 32, 6, 3)
        paint(c, fill="#1a1018")
        star(c, HX, top - 6, 6, 2.8, 4)
        paint(c, fill="#ffd0e8", stroke=OL, lw=1.2)


def arms(c, d, mood):
    """Forearms resting on the counter in front of the chest."""
    bw = d["build"]
    c1 = d["c1"] if d["clothes"] not in ("vest", "dress") else (d["c2"] if d["clothes"] == "vest" else SKIN[d["skin"]])
    skin = SKIN[d["skin"]]
    y = 226
    for sx in (-1, 1):
        c.move_to(HX + sx * (bw + 2), 200)
        c.curve_to(HX + sx * (bw + 8), y + 10, HX + sx * (bw - 10), y + 22, HX + sx * 34, y + 16)
        c.line_to(HX + sx * 30, y - 8)
        c.curve_to(HX + sx * (bw - 24), y - 10, HX + sx * (bw - 12), 206, HX + sx * (bw - 14), 196)
        c.close_path()
        paint(c, fill=darker(c1, 0.06), stroke=OL, lw=LW)
        ellipse(c, HX + sx * 24, y + 4, 13, 11)
        paint(c, fill=skin, stroke=OL, lw=2.5)
    prop = d.get("prop")
    if prop:
        px, py = HX + 30, y - 12
        if prop == "sake":
            poly(c, [(px - 11, py - 10), (px + 11, py - 10), (px + 7, py + 8), (px - 7, py + 8)])
            paint(c, fill="#f6f4ee", stroke=OL, lw=2.2)
            ellipse(c, px, py - 10, 11, 3)
            paint(c, fill="#e8d8a0", stroke=OL, lw=1.5)
        elif prop == "beer":
            rrect(c, px - 11, py - 26, 22, 34, 4)
            paint(c, fill="#f0b030", stroke=OL, lw=2.2)
            rrect(c, px - 11, py - 30, 22, 10, 4)
            paint(c, fill="#fffdf4", stroke=OL, lw=2)
        elif prop == "tea":
            rrect(c, px - 10, py - 16, 20, 24, 6)
            paint(c, fill="#8ab080", stroke=OL, lw=2.2)
        ellipse(c, px - 2, py + 8, 12, 9)
        paint(c, fill=skin, stroke=OL, lw=2.2)


def head(c, d, mood):
    skin = SKIN[d["skin"]]
    # neck
    rrect(c, HX - 15, 128, 30, 46, 10)
    paint(c, fill=darker(skin, 0.12), stroke=OL, lw=LW)
    # ears
    for sx in (-1, 1):
        ellipse(c, HX + sx * 41, HY + 8, 8, 11)
        paint(c, fill=skin, stroke=OL, lw=2.5)
        if d.get("earrings"):
            c.arc(HX + sx * 42, HY + 24, 4, 0, 2 * math.pi)
            paint(c, fill=d["earrings"], stroke=OL, lw=1.5)
    # face: a soft rounded shape, chin a little narrower
    smooth(c, [(HX, HY - 46), (HX + 36, HY - 36), (HX + 42, HY), (HX + 34, HY + 32), (HX, HY + 48), (HX - 34, HY + 32),
               (HX - 42, HY), (HX - 36, HY - 36)])
    paint(c, fill=skin, stroke=OL, lw=LW)


def eyes(c, d, mood):
    kind = d.get("eyes", "plain")
    ey = HY + 6
    if kind == "hidden":
        return
    if kind == "shades":
        for sx in (-1, 1):
            rrect(c, HX + sx * 18 - 15, ey - 9, 30, 18, 7)
            paint(c, fill="#101014", stroke=OL, lw=2.5)
            c.move_to(HX + sx * 18 - 8, ey - 4)
            c.line_to(HX + sx * 18 - 2, ey - 6)
            paint(c, stroke=(1, 1, 1, 0.5), lw=2)
        c.move_to(HX - 3, ey - 3)
        c.line_to(HX + 3, ey - 3)
        paint(c, stroke=OL, lw=2.5)
        for sx in (-1, 1):
            c.move_to(HX + sx * 33, ey - 4)
            c.line_to(HX + sx * 42, ey - 6)
            paint(c, stroke=OL, lw=2.5)
        return
    for sx in (-1, 1):
        x = HX + sx * 17
        if mood == 3 or (mood == 2 and kind == "narrow"):
            # closed, laughing arcs
            c.move_to(x - 8, ey + 2)
            c.curve_to(x - 4, ey - 7, x + 4, ey - 7, x + 8, ey + 2)
            paint(c, stroke=OL, lw=3)
            continue
        if kind == "narrow":
            c.move_to(x - 8, ey)
            c.curve_to(x - 3, ey + 3 - mood, x + 3, ey + 3 - mood, x + 8, ey)
            paint(c, stroke=OL, lw=3)
            continue
        big = kind in ("big", "lashes")
        ry = 8.5 if big else 6
        rx = 6.5 if big else 4.5
        if kind == "sharp":
            rx, ry = 6, 5.5
        ellipse(c, x, ey, rx, ry)
        paint(c, fill="#2a1810")
        c.arc(x - rx * 0.35, ey - ry * 0.4, rx * 0.38, 0, 2 * math.pi)
        paint(c, fill=(1, 1, 1, 0.95))
        if mood == 0:
            # heavy, tired lids
            c.move_to(x - rx - 2, ey - ry * 0.2)
            c.line_to(x + rx + 2, ey - ry * 0.2)
            paint(c, stroke=OL, lw=2.5)
            c.rectangle(x - rx - 1, ey - ry - 2, 2 * rx + 2, ry * 0.8 + 2)
            paint(c, fill=SKIN[d["skin"]])
        if kind in ("lashes", "sharp", "big"):
            c.move_to(x - rx - 2, ey - ry * 0.5 + (3 if mood == 0 else 0))
            c.curve_to(x - 2, ey - ry - 3 + (4 if mood == 0 else 0), x + 3, ey - ry - 3 + (4 if mood == 0 else 0),
                       x + rx + 3, ey - ry * 0.6 + (3 if mood == 0 else 0))
            paint(c, stroke=OL, lw=3 if kind == "lashes" else 2.5)
            if kind == "lashes":
                c.move_to(x + sx * (rx + 2), ey - ry * 0.6)
                c.line_to(x + sx * (rx + 6), ey - ry)
                paint(c, stroke=OL, lw=2)


def brows(c, d, mood):
    kind = d.get("brows", "soft")
    if kind == "none" or d.get("eyes") == "hidden":
        return
    col_b = d["hair"] if kind != "grey" else "#9a948c"
    lw = {"thick": 5, "grey": 5, "sharp": 3, "soft": 3, "worried": 3.5}.get(kind, 3)
    by = HY - 12
    for sx in (-1, 1):
        x = HX + sx * 17
        # worry lifts the inner ends; happiness relaxes them
        inner = {0: -5, 1: -2, 2: 0, 3: -1}[mood] if kind in ("worried", "soft", "thick", "grey") else 2
        if kind == "sharp":
            inner = 3 - mood
        c.move_to(x - sx * 9, by + inner * -1 + (0 if kind != "worried" else -2))
        c.curve_to(x - sx * 3, by - 4, x + sx * 3, by - 4, x + sx * 10, by + 1)
        paint(c, stroke=OL, lw=lw + 2)
        c.move_to(x - sx * 9, by + inner * -1 + (0 if kind != "worried" else -2))
        c.curve_to(x - sx * 3, by - 4, x + sx * 3, by - 4, x + sx * 10, by + 1)
        paint(c, stroke=col_b, lw=lw)


def mouth(c, d, mood):
    my = HY + 30
    lips = d.get("lips")
    if mood == 0:
        c.move_to(HX - 8, my + 2)
        c.curve_to(HX - 3, my - 1, HX + 3, my - 1, HX + 8, my + 2)
        paint(c, stroke=lips or OL, lw=3)
    elif mood == 1:
        c.move_to(HX - 9, my - 1)
        c.curve_to(HX - 4, my + 5, HX + 4, my + 5, HX + 9, my - 1)
        paint(c, stroke=lips or OL, lw=3)
    elif mood == 2:
        c.move_to(HX - 11, my - 3)
        c.curve_to(HX - 6, my + 10, HX + 6, my + 10, HX + 11, my - 3)
        c.close_path()
        paint(c, fill="#8a2a22", stroke=OL, lw=2.5)
        c.move_to(HX - 9, my - 2)
        c.line_to(HX + 9, my - 2)
        paint(c, stroke="#ffffff", lw=2.5)
    else:
        c.move_to(HX - 14, my - 5)
        c.curve_to(HX - 10, my + 16, HX + 10, my + 16, HX + 14, my - 5)
        c.close_path()
        paint(c, fill="#8a2a22", stroke=OL, lw=2.5)
        ellipse(c, HX, my + 7, 7, 4)
        paint(c, fill="#e8706a")
    # nose
    c.move_to(HX - 1, HY + 14)
    c.curve_to(HX + 3, HY + 18, HX + 3, HY + 19, HX - 2, HY + 20)
    paint(c, stroke=darker(SKIN[d["skin"]], 0.35), lw=2)
    if d.get("nose_red"):
        ellipse(c, HX + 1, HY + 18, 6, 5)
        paint(c, fill=(0.9, 0.3, 0.3, 0.55))


def cheeks(c, d, mood):
    a = [0.0, 0.18, 0.35, 0.55][mood]
    if d.get("nose_red"):
        a = max(a, 0.25)
    if d.get("female"):
        a += 0.1
    if a <= 0:
        return
    for sx in (-1, 1):
        ellipse(c, HX + sx * 26, HY + 22, 9, 5)
        paint(c, fill=(0.95, 0.42, 0.42, a))
        if mood == 3:
            for k in range(3):
                c.move_to(HX + sx * 26 - 5 + k * 4, HY + 24)
                c.line_to(HX + sx * 26 - 3 + k * 4, HY + 20)
                paint(c, stroke=(0.8, 0.25, 0.25, 0.6), lw=1.5)


def face_extras(c, d, mood):
    if d.get("wrinkles"):
        for sx in (-1, 1):
            c.move_to(HX + sx * 28, HY + 2)
            c.line_to(HX + sx * 33, HY + 6)
            paint(c, stroke=(0.4, 0.2, 0.1, 0.4), lw=1.8)
        c.move_to(HX - 12, HY - 28)
        c.curve_to(HX - 4, HY - 31, HX + 4, HY - 31, HX + 12, HY - 28)
        paint(c, stroke=(0.4, 0.2, 0.1, 0.25), lw=1.8)
    if d.get("stubble"):
        rnd = seeded("stubble")
        for _ in range(40):
            a = rnd.uniform(0.2, math.pi - 0.2)
            r = rnd.uniform(24, 40)
            c.arc(HX + r * math.cos(a) * 0.95, HY + 18 + r * math.sin(a) * 0.6, 0.9, 0, 2 * math.pi)
            paint(c, fill=(0.3, 0.25, 0.2, 0.5))
    if d.get("moustache"):
        for sx in (-1, 1):
            c.move_to(HX, HY + 22)
            c.curve_to(HX + sx * 8, HY + 18, HX + sx * 16, HY + 20, HX + sx * 20, HY + 28)
            c.curve_to(HX + sx * 12, HY + 26, HX + sx * 6, HY + 26, HX, HY + 25)
            c.close_path()
            paint(c, fill="#8a8680", stroke=OL, lw=2)
    if d.get("glasses"):
        g = d["glasses"]
        for sx in (-1, 1):
            rrect(c, HX + sx * 17 - 13, HY - 4, 26, 20, 6)
            paint(c, fill=(0.85, 0.92, 1, 0.25), stroke=g, lw=2.8)
        c.move_to(HX - 4, HY + 2)
        c.line_to(HX + 4, HY + 2)
        paint(c, stroke=g, lw=2.5)
    if d.get("sweat") and mood < 2:
        c.move_to(HX + 38, HY - 20)
        c.curve_to(HX + 33, HY - 10, HX + 35, HY - 4, HX + 39, HY - 4)
        c.curve_to(HX + 43, HY - 4, HX + 45, HY - 10, HX + 38, HY - 20)
        paint(c, fill="#bfe4ff", stroke="#3a6aa8", lw=1.8)


def front_hair(c, d, mood):
    h, st = d["hair"], d["style"]
    if st in ("long", "wavy"):
        smooth(c, [(HX - 46, HY + 10), (HX - 48, HY - 30), (HX - 20, HY - 54), (HX + 20, HY - 54), (HX + 48, HY - 30),
                   (HX + 46, HY + 10), (HX + 36, HY - 18), (HX + 14, HY - 24), (HX - 6, HY - 16), (HX - 24, HY - 24),
                   (HX - 36, HY - 14)], tension=0.45)
        paint(c, fill=h, stroke=OL, lw=LW)
        c.move_to(HX - 20, HY - 46)
        c.curve_to(HX - 6, HY - 50, HX + 10, HY - 50, HX + 22, HY - 44)
        paint(c, stroke=lighter(h, 0.35), lw=3)
        if st == "long":
            # ribbon
            for sx in (-1, 1):
                poly(c, [(HX + 36, HY - 38), (HX + 36 + sx * 14, HY - 48), (HX + 36 + sx * 12, HY - 28)])
                paint(c, fill="#e04a4a", stroke=OL, lw=2)
            c.arc(HX + 36, HY - 38, 4, 0, 2 * math.pi)
            paint(c, fill="#c0302a", stroke=OL, lw=1.5)
    elif st == "veil":
        smooth(c, [(HX - 46, HY + 30), (HX - 48, HY - 30), (HX - 20, HY - 54), (HX + 20, HY - 54), (HX + 48, HY - 30),
                   (HX + 46, HY + 30), (HX + 30, HY + 14), (HX + 16, HY + 18), (HX, HY + 12), (HX - 16, HY + 18),
                   (HX - 30, HY + 14)], tension=0.4)
        paint(c, fill=h, stroke=OL, lw=LW)
        for x in (-26, -8, 10, 28):
            c.move_to(HX + x, HY - 40)
            c.line_to(HX + x + 2, HY + 10)
            paint(c, stroke=darker(h, 0.18), lw=2)
    elif st == "bob":
        smooth(c, [(HX - 50, HY + 40), (HX - 50, HY - 24), (HX - 24, HY - 54), (HX + 24, HY - 54), (HX + 50, HY - 24),
                   (HX + 50, HY + 40), (HX + 40, HY + 40), (HX + 38, HY - 14), (HX - 10, HY - 22), (HX - 38, HY - 10),
                   (HX - 40, HY + 40)], tension=0.35)
        paint(c, fill=h, stroke=OL, lw=LW)
        c.move_to(HX - 22, HY - 44)
        c.curve_to(HX - 8, HY - 50, HX + 10, HY - 50, HX + 24, HY - 44)
        paint(c, stroke=lighter(h, 0.35), lw=3)
    elif st == "perm":
        rnd = seeded("perm-front")
        for i in range(9):
            x = HX - 36 + i * 9
            y = HY - 36 - 10 * math.sin(math.pi * i / 8) + rnd.uniform(-2, 2)
            c.arc(x, y, 11, 0, 2 * math.pi)
            paint(c, fill=h, stroke=OL, lw=2.5)
        for i in range(9):
            x = HX - 36 + i * 9
            y = HY - 36 - 10 * math.sin(math.pi * i / 8)
            c.arc(x - 2, y - 3, 3, 0, 2 * math.pi)
            paint(c, fill=lighter(h, 0.3))
    elif st == "side":
        smooth(c, [(HX - 44, HY + 6), (HX - 46, HY - 30), (HX - 16, HY - 54), (HX + 24, HY - 52), (HX + 46, HY - 28),
                   (HX + 44, HY + 4), (HX + 34, HY - 24), (HX - 10, HY - 34), (HX - 34, HY - 18)], tension=0.45)
        paint(c, fill=h, stroke=OL, lw=LW)
        # low ponytail over the shoulder
        smooth(c, [(HX + 36, HY + 30), (HX + 56, HY + 60), (HX + 54, HY + 120), (HX + 40, HY + 150), (HX + 34, HY + 110),
                   (HX + 40, HY + 64)])
        paint(c, fill=h, stroke=OL, lw=LW)
        rrect(c, HX + 33, HY + 34, 14, 10, 3)
        paint(c, fill="#e8c870", stroke=OL, lw=1.8)
    elif st == "messy":
        pts = [(HX - 46, HY + 4), (HX - 50, HY - 24)]
        for i in range(8):
            a = math.pi * (1.05 + 0.9 * i / 7)
            r = 56 if i % 2 == 0 else 46
            pts.append((HX + r * math.cos(a), HY - 8 + r * math.sin(a)))
        pts += [(HX + 50, HY - 24), (HX + 46, HY + 2), (HX + 38, HY - 22), (HX + 14, HY - 28), (HX - 8, HY - 20),
                (HX - 30, HY - 28), (HX - 38, HY - 14)]
        poly(c, pts)
        paint(c, fill=h, stroke=OL, lw=LW)
    elif st == "spiky":
        pts = [(HX - 44, HY - 6)]
        for i in range(9):
            a = math.pi * (1.0 + i / 8)
            r = 64 if i % 2 == 0 else 44
            pts.append((HX + r * math.cos(a), HY - 12 + r * math.sin(a)))
        pts += [(HX + 44, HY - 6), (HX + 32, HY - 30), (HX - 32, HY - 30)]
        poly(c, pts)
        paint(c, fill=h, stroke=OL, lw=LW)
    elif st == "neat":
        smooth(c, [(HX - 44, HY + 0), (HX - 46, HY - 30), (HX - 18, HY - 54), (HX + 22, HY - 54), (HX + 46, HY - 30),
                   (HX + 44, HY + 0), (HX + 38, HY - 22), (HX - 4, HY - 34), (HX - 14, HY - 24), (HX - 38, HY - 22)],
               tension=0.45)
        paint(c, fill=h, stroke=OL, lw=LW)
        c.move_to(HX - 8, HY - 50)
        c.curve_to(HX - 10, HY - 40, HX - 12, HY - 32, HX - 12, HY - 26)
        paint(c, stroke=lighter(h, 0.3), lw=2.5)
    elif st == "slick":
        smooth(c, [(HX - 44, HY - 2), (HX - 46, HY - 32), (HX - 14, HY - 56), (HX + 22, HY - 56), (HX + 46, HY - 32),
                   (HX + 44, HY - 2), (HX + 38, HY - 30), (HX, HY - 40), (HX - 38, HY - 30)], tension=0.45)
        paint(c, fill=h, stroke=OL, lw=LW)
        for k in range(3):
            c.move_to(HX - 30 + k * 10, HY - 38 + k)
            c.curve_to(HX - 10 + k * 10, HY - 52, HX + 20, HY - 50, HX + 36, HY - 34)
            paint(c, stroke=lighter(h, 0.3), lw=1.8)
    elif st == "combover":
        smooth(c, [(HX - 44, HY + 2), (HX - 46, HY - 26), (HX - 30, HY - 44), (HX + 30, HY - 48), (HX + 46, HY - 24),
                   (HX + 44, HY + 2), (HX + 38, HY - 24), (HX + 10, HY - 38), (HX - 30, HY - 30), (HX - 38, HY - 16)],
               tension=0.45)
        paint(c, fill=h, stroke=OL, lw=LW)
        for k in range(4):
            c.move_to(HX - 32, HY - 34 + k * 3)
            c.curve_to(HX - 10, HY - 48 + k * 3, HX + 20, HY - 46 + k * 3, HX + 40, HY - 28 + k * 2)
            paint(c, stroke=lighter(h, 0.25), lw=1.5)
    elif st == "bald":
        for sx in (-1, 1):
            smooth(c, [(HX + sx * 30, HY - 26), (HX + sx * 46, HY - 20), (HX + sx * 48, HY + 10), (HX + sx * 40, HY + 14),
                       (HX + sx * 38, HY - 10)])
            paint(c, fill=h, stroke=OL, lw=2.5)
        c.move_to(HX - 16, HY - 38)
        c.curve_to(HX - 8, HY - 44, HX + 6, HY - 44, HX + 12, HY - 40)
        paint(c, stroke=(1, 1, 1, 0.55), lw=4)
    elif st == "crop":
        smooth(c, [(HX - 44, HY - 4), (HX - 44, HY - 30), (HX - 16, HY - 52), (HX + 16, HY - 52), (HX + 44, HY - 30),
                   (HX + 44, HY - 4), (HX + 36, HY - 26), (HX - 36, HY - 26)], tension=0.45)
        paint(c, fill=h, stroke=OL, lw=LW)
    if d.get("headband"):
        hb = d["headband"]
        c.save()
        c.translate(HX, HY - 28)
        c.rotate(-0.06)
        rrect(c, -46, -7, 92, 14, 5)
        paint(c, fill=hb, stroke=OL, lw=2.5)
        if d.get("twisted"):
            for x in range(-38, 44, 12):
                c.move_to(x - 4, 6)
                c.line_to(x + 4, -6)
                paint(c, stroke=(0.45, 0.4, 0.35, 0.6), lw=1.8)
            poly(c, [(40, -4), (58, -16), (56, 2)])
            paint(c, fill=hb, stroke=OL, lw=2)
            poly(c, [(40, 2), (60, 8), (48, 14)])
            paint(c, fill=hb, stroke=OL, lw=2)
        else:
            poly(c, [(-44, 0), (-62, -8), (-60, 10)])
            paint(c, fill=hb, stroke=OL, lw=2)
        c.restore()


def hat(c, d):
    """A low-brimmed fedora, tipped a little."""
    h = d["hat"]
    c.save()
    c.translate(HX, HY - 38)
    c.rotate(-0.08)
    ellipse(c, 0, 4, 64, 12)
    paint(c, fill=h, stroke=OL, lw=LW)
    c.move_to(-38, 2)
    c.curve_to(-40, -30, -28, -40, -10, -36)
    c.curve_to(-2, -30, 2, -30, 10, -36)
    c.curve_to(28, -40, 40, -30, 38, 2)
    c.close_path()
    paint(c, fill=mix(h, "#ffffff", 0.08), stroke=OL, lw=LW)
    rrect(c, -38, -10, 76, 11, 3)
    paint(c, fill="#6a1a22", stroke=OL, lw=2)
    c.restore()


def sparkles(c, mood):
    if mood < 3:
        return
    for x, y, r in [(36, 50, 9), (190, 40, 7), (200, 120, 6)]:
        star(c, x, y, r, r * 0.38, 4)
        paint(c, fill="#fff3a0", stroke="#a8801a", lw=1.5)


def figure(c, d, mood):
    if d.get("faint"):
        c.push_group()
    back_hair(c, d)
    torso(c, d)
    shade(c, d)
    head(c, d, mood)
    cheeks(c, d, mood)
    eyes(c, d, mood)
    brows(c, d, mood)
    mouth(c, d, mood)
    face_extras(c, d, mood)
    front_hair(c, d, mood)
    if d.get("hat"):
        hat(c, d)
    arms(c, d, mood)
    sparkles(c, mood)
    if d.get("faint"):
        c.pop_group_to_source()
        c.paint_with_alpha(0.82)


def draw_person(c, d, mood, x, y, scale):
    """The 220 x 330 figure with its top-left at (x, y), scaled."""
    c.save()
    c.translate(x, y)
    c.scale(scale, scale)
    figure(c, d, mood)
    c.restore()


# ---------------------------------------------------------------- pictures

def counter_picture(g, mood):
    p = Pic(220, 330)
    figure(p.ctx, GUESTS[g], mood)
    return p


for _g in range(12):
    for _f in range(4):
        add("chara/ch1_%02d_%02d.png" % (_g + 1, _f + 1), (lambda g, f: (lambda: counter_picture(g, f)))(_g, _f))

LEVEL_BG = [("#2a2e6e", "#4a4a96"), ("#3a3282", "#7a5aa6"), ("#6a3a7a", "#c0708a"), ("#a8482e", "#f0a050")]


def portrait(c, g, level, x, y):
    w, h = 272, 240
    c.save()
    c.translate(x, y)
    rrect(c, 0, 0, w, h, 14)
    c.clip()
    top, bot = LEVEL_BG[level]
    c.set_source(vgrad(0, h, [(0, top), (1, bot)]))
    c.paint()
    glow(c, w / 2, h * 0.8, 200, GLOW, 0.15 + 0.12 * level)
    # more lanterns lit the more often the guest comes
    for k in range(level + 1):
        icons.lantern(c, 26 + k * 73, 28, 30)
    draw_person(c, GUESTS[g], level, w / 2 - 110 * 1.05, 4, 1.05)
    c.reset_clip()
    rrect(c, 1.5, 1.5, w - 3, h - 3, 14)
    paint(c, stroke="#2b1a12", lw=3)
    c.restore()


def portrait_sheet(s):
    p = Pic(1168, 1184)
    for gi in range(4):
        g = s * 4 + gi
        for lv in range(4):
            portrait(p.ctx, g, lv, 16 + 288 * lv, 16 + 304 * gi)
    return p


for _s in range(3):
    add("chara/ch2_%02d.png" % (_s + 1), (lambda s: (lambda: portrait_sheet(s)))(_s))


def icon_sheet():
    p = Pic(480, 160)
    c = p.ctx
    for g in range(12):
        x, y = 80 * (g % 6), 80 * (g // 6)
        c.save()
        c.translate(x, y)
        rrect(c, 3, 3, 74, 74, 14)
        c.save()
        c.clip_preserve()
        c.set_source(vgrad(0, 80, [(0, "#3a3f94"), (1, "#6a5aa6")]))
        c.fill()
        # face close-up: head centre (110, 100) of the figure to (40, 46)
        draw_person(c, GUESTS[g], 1, 40 - 110 * 0.62, 48 - 100 * 0.62, 0.62)
        c.restore()
        rrect(c, 3, 3, 74, 74, 14)
        paint(c, stroke="#2b1a12", lw=3)
        c.restore()
    return p


add("chara/ch4.png", icon_sheet)


def owner_picture():
    # As tall as the bill panel (208): head to apron sign, cut at the panel's bottom edge.
    # The figure's ink starts at row 44; rows 44..280 go to 3..208.
    p = Pic(220, 208)
    s = 205 / 236.0
    # cut where the panels' rim runs (row 202 of their 208), not below it
    p.ctx.rectangle(0, 0, 220, 202)
    p.ctx.clip()
    draw_person(p.ctx, OWNER, 1, 110 - 110 * s, 3 - 44 * s, s)
    return p


add("chara/ch3_00.png", owner_picture)
