"""Full-screen scenes: splash, title, the stall (three layers), menu and ending backdrops.

Pictures of the 640 x 1136 design are drawn in image pixels: design (x, y) is image (x + 320, 568 - y).
"""
import math

from lib.canvas import (Pic, rrect, ellipse, poly, smooth, paint, vgrad, hgrad, rgrad, glow, star, text, mix,
                        col, seeded, wood_grain, NIGHT0, NIGHT1, NIGHT2, GLOW, GLOW2, LANTERN, WOOD0, WOOD1, WOOD2,
                        CREAM, INK)
from lib.registry import add
from lib import icons, people, food

W, H = 640, 1136


def Y(design_y):
    return 568 - design_y


def X(design_x):
    return design_x + 320


def sky(c, y0, y1, key="sky", stars=90):
    c.set_source(vgrad(y0, y1, [(0, "#0b0d2e"), (0.55, NIGHT1), (1, "#5a4a8e")]))
    c.rectangle(0, y0, W, y1 - y0)
    c.fill()
    rnd = seeded(key)
    for _ in range(stars):
        x, y = rnd.uniform(0, W), rnd.uniform(y0, y0 + (y1 - y0) * 0.8)
        r = rnd.choice([0.8, 1.0, 1.2, 1.6, 2.2])
        a = rnd.uniform(0.4, 1.0)
        if r > 2:
            star(c, x, y, r * 2.2, r * 0.6, 4)
            paint(c, fill=(1, 0.97, 0.85, a))
        else:
            c.arc(x, y, r, 0, 2 * math.pi)
            paint(c, fill=(1, 0.97, 0.85, a))


def moon(c, x, y, r):
    glow(c, x, y, r * 3, "#fff0c0", 0.25)
    c.arc(x, y, r, 0, 2 * math.pi)
    paint(c, fill=rgrad(x - r * 0.3, y - r * 0.3, 1, r * 1.2, [(0, "#fffbe8"), (1, "#f2dca0")]))
    for dx, dy, rr in [(-0.3, 0.2, 0.18), (0.25, -0.2, 0.12), (0.2, 0.35, 0.1)]:
        c.arc(x + dx * r, y + dy * r, rr * r, 0, 2 * math.pi)
        paint(c, fill=(0.85, 0.75, 0.5, 0.35))


def city(c, base, key="city", dark="#1a1a44", light="#ffd98a"):
    rnd = seeded(key)
    x = -10
    while x < W:
        bw = rnd.randint(40, 90)
        bh = rnd.randint(60, 200)
        c.rectangle(x, base - bh, bw, bh + 2)
        paint(c, fill=dark)
        for wy in range(int(base - bh + 10), int(base - 10), 16):
            for wx in range(int(x + 6), int(x + bw - 8), 14):
                if rnd.random() < 0.32:
                    c.rectangle(wx, wy, 7, 9)
                    paint(c, fill=col(light)[:3] + (rnd.uniform(0.5, 0.95),))
        x += bw + rnd.randint(0, 8)


def viaduct(c, y, train=True, k=1.0, ground=None, color="#181838"):
    """The railway bridge the stall stands near: a deck, arches and pillars, a lit train."""
    deck = 16 * k
    ground = ground if ground is not None else y + 90 * k
    span = 120 * k
    # pillars and arches first, the deck over them
    x = -span * 0.3
    while x < W + span:
        c.rectangle(x, y + deck, 16 * k, ground - y - deck)
        paint(c, fill=color)
        c.move_to(x + 16 * k, y + deck)
        c.curve_to(x + span * 0.4, y + deck + 40 * k, x + span * 0.6, y + deck + 40 * k, x + span, y + deck)
        paint(c, stroke=color, lw=8 * k)
        x += span
    c.rectangle(0, y, W, deck)
    paint(c, fill=color)
    for gx in range(0, W, int(24 * k)):
        c.rectangle(gx, y - 10 * k, 3 * k, 10 * k)
        paint(c, fill=color)
    c.rectangle(0, y - 12 * k, W, 3 * k)
    paint(c, fill=color)
    if train:
        tx = 300
        rrect(c, tx, y - 46 * k, W - tx + 20, 36 * k, 8 * k)
        paint(c, fill="#2c2c5c")
        wx = tx + 12 * k
        while wx < W:
            rrect(c, wx, y - 40 * k, 22 * k, 16 * k, 3 * k)
            paint(c, fill=(1, 0.88, 0.6, 0.92))
            wx += 32 * k
        glow(c, tx + 10, y - 28 * k, 40 * k, "#fff2c0", 0.35)


def lantern_big(c, cx, cy, s, label="关东煮"):
    icons.lantern(c, cx, cy, s)
    for i, ch in enumerate(label):
        text(c, ch, cx, cy - s * 0.24 + i * s * 0.24, s * 0.2, color="#1a0a06")


def noren(c, y0, y1, panels=5, x0=0, x1=W, label="关东煮", color="#2c3178"):
    pw = (x1 - x0) / panels
    c.rectangle(x0 - 4, y0 - 10, x1 - x0 + 8, 14)
    paint(c, fill="#3a2414")
    for i in range(panels):
        px = x0 + i * pw + 3
        poly(c, [(px, y0), (px + pw - 6, y0), (px + pw - 6, y1 - 8), (px + pw / 2 - 3, y1), (px, y1 - 8)])
        paint(c, fill=vgrad(y0, y1, [(0, color), (1, mix(color, "#000000", 0.25))]), stroke="#141238", lw=2)
        if i < len(label) and panels >= len(label):
            pass
    # the white mark across the middle panels
    start = (panels - len(label)) / 2
    for i, ch in enumerate(label):
        cx = x0 + (start + i + 0.5) * pw
        text(c, ch, cx, (y0 + y1) / 2, min(pw * 0.6, (y1 - y0) * 0.5), color="#f6f0e0")


# ---------------------------------------------------------------- the stall

def stall_back():
    p = Pic(W, H)
    c = p.ctx
    sky(c, 0, 720, "stall-sky", 110)
    moon(c, 470, 260, 34)
    city(c, 660, "stall-city", dark="#1c1c4a")
    viaduct(c, 420, k=1.3, ground=700)
    # street lamp on the left
    c.rectangle(96, 380, 8, 300)
    paint(c, fill="#1c1c3a")
    glow(c, 100, 384, 90, "#ffe8b0", 0.35)
    ellipse(c, 100, 384, 14, 10)
    paint(c, fill="#fff6d8")
    # warm light spilling from the stall over the guests
    glow(c, 330, 700, 420, GLOW, 0.42)
    # stall posts
    for x in (0, 612):
        wood_grain(c, x, 0, 28, 760, base=WOOD0, dark="#2a160a", key="post%d" % x, vertical=True)
        c.rectangle(x, 0, 28, 760)
        paint(c, stroke=INK, lw=3)
    # the eave and the noren
    wood_grain(c, 0, 0, W, 34, base="#4a2a16", dark="#20100a", key="eave")
    c.rectangle(0, 0, W, 34)
    paint(c, stroke=INK, lw=3)
    noren(c, 34, 136, panels=5, x0=28, x1=612)
    # hanging lanterns at the posts
    for x in (46, 594):
        c.move_to(x, 136)
        c.line_to(x, 300)
        paint(c, stroke="#2a1a10", lw=2)
        lantern_big(c, x, 340, 78)
    # a menu board on the right post side
    # The back layer lies on the black frame: opaque, it is copied, not blended.
    return p.flatten_on_black()


def counter_and_pot():
    p = Pic(W, H)
    c = p.ctx
    # counter top, seen a little from above; its back edge hides the guests' laps (design y -90)
    top = Y(-88)
    poly(c, [(0, top), (W, top), (W, top + 14), (0, top + 14)])
    paint(c, fill="#c89058", stroke=INK, lw=3)
    wood_grain(c, 0, top + 14, W, 160, base=WOOD2, dark=WOOD0, key="counter")
    c.rectangle(0, top + 14, W, 160)
    paint(c, stroke=INK, lw=3)
    glow(c, 330, top + 60, 300, GLOW2, 0.25)
    # the lower part, the owner's side
    wood_grain(c, 0, top + 174, W, H - top - 174, base=WOOD1, dark=WOOD0, key="counter-front", vertical=True)
    c.rectangle(0, top + 174, W, H - top - 174)
    paint(c, stroke=INK, lw=3)
    # a cup and a chopstick holder on the counter
    rrect(c, 40, top + 40, 34, 40, 6)
    paint(c, fill="#3a5a8a", stroke=INK, lw=2.5)
    for k in range(4):
        c.move_to(46 + k * 7, top + 42)
        c.line_to(44 + k * 8, top + 10)
        paint(c, stroke="#e8c890", lw=3)
    # the pot: a wide tray of broth split into compartments
    px0, px1 = X(-228), X(278)
    py0, py1 = Y(-140), Y(-268)
    rrect(c, px0 - 10, py0 - 10, px1 - px0 + 20, py1 - py0 + 26, 14)
    paint(c, fill=vgrad(py0, py1, [(0, "#d4d8e0"), (1, "#8a8e9c")]), stroke=INK, lw=3)
    rrect(c, px0, py0, px1 - px0, py1 - py0, 8)
    paint(c, fill=vgrad(py0, py1, [(0, "#b8742c"), (0.4, "#e0a650"), (1, "#c8883a")]), stroke="#5a5e6a", lw=3)
    for k in range(1, 4):
        x = px0 + k * (px1 - px0) / 4
        c.move_to(x, py0 + 2)
        c.line_to(x - 6, py1 - 2)
        paint(c, stroke="#9a9eac", lw=5)
    c.move_to(px0 + 4, (py0 + py1) / 2 + 4)
    c.line_to(px1 - 4, (py0 + py1) / 2 + 4)
    paint(c, stroke="#9a9eac", lw=5)
    # gloss on the broth
    for k in range(4):
        x = px0 + (k + 0.5) * (px1 - px0) / 4
        ellipse(c, x - 20, py0 + 22, 30, 6)
        paint(c, fill=(1, 0.92, 0.7, 0.35))
    return p


def counter_front():
    # anchored bottom-right at design (320, -480): covers design y -248 .. -480
    p = Pic(640, 232)
    c = p.ctx
    top = 6
    px0, px1 = X(-238), X(288)
    # front lip of the pot
    rrect(c, px0, top, px1 - px0, 30, 10)
    paint(c, fill=vgrad(top, top + 30, [(0, "#eef0f4"), (1, "#9a9eac")]), stroke=INK, lw=3)
    # the near edge of the counter
    c.rectangle(0, top + 30, 640, 232 - top - 30)
    c.set_source(vgrad(top + 30, 232, [(0, "#9a6238"), (1, "#7a4a28")]))
    c.fill()
    wood_grain(c, 0, top + 30, 640, 232 - top - 30, base=(0, 0, 0, 0), dark=WOOD0, key="front-board")
    c.move_to(0, top + 31)
    c.line_to(640, top + 31)
    paint(c, stroke=INK, lw=3)
    c.move_to(0, top + 44)
    c.line_to(640, top + 44)
    paint(c, stroke=(1, 0.85, 0.6, 0.35), lw=3)
    # a hand towel over the edge on the left
    poly(c, [(30, top + 26), (104, top + 26), (100, top + 100), (34, top + 104)])
    paint(c, fill="#f6f2e8", stroke=INK, lw=2.5)
    for k in range(3):
        c.move_to(36, top + 50 + k * 16)
        c.line_to(100, top + 48 + k * 16)
        paint(c, stroke="#5a7ac8", lw=3)
    return p


add("bg/bg02_01.png", stall_back)
add("bg/bg02_02.png", counter_and_pot)
add("bg/bg02_03.png", counter_front)


# ---------------------------------------------------------------- splash and title

def splash():
    p = Pic(W, H)
    c = p.ctx
    c.set_source(vgrad(0, H, [(0, "#0b0d2e"), (1, "#23265e")]))
    c.paint()
    glow(c, 320, 520, 260, GLOW, 0.35)
    icons.lantern(c, 320, 500, 170)
    text(c, "夜灯工作室", 320, 660, 46, color="#fff1c8", outline="#14163d", ow=3)
    text(c, "YEDENG STUDIO", 320, 716, 22, color=(1, 0.9, 0.7, 0.7))
    return p


add("system/logobg.png", splash)


def title_back():
    # the stall sits low, under the title, which is centred on the screen
    p = Pic(W, H)
    c = p.ctx
    sky(c, 0, 1000, "title-sky", 160)
    moon(c, 500, 170, 46)
    viaduct(c, 700, k=1.1, ground=980, color="#15153a")
    city(c, 900, "title-city", dark="#1c1c48")
    c.rectangle(0, 970, W, H - 970)
    paint(c, fill=vgrad(970, H, [(0, "#2a2440"), (1, "#120f22")]))
    glow(c, 320, 960, 380, GLOW, 0.55)
    c.save()
    c.translate(0, 250)
    sx0, sx1 = 120, 520
    # cart wheels under the stall
    for x in (sx0 + 40, sx1 - 40):
        c.arc(x, 800, 34, 0, 2 * math.pi)
        paint(c, fill="#3a2414", stroke=INK, lw=3)
        c.arc(x, 800, 10, 0, 2 * math.pi)
        paint(c, fill="#8a5a32", stroke=INK, lw=2)
    wood_grain(c, sx0, 700, sx1 - sx0, 100, base=WOOD1, dark=WOOD0, key="title-stall", vertical=True)
    c.rectangle(sx0, 700, sx1 - sx0, 100)
    paint(c, stroke=INK, lw=3)
    for x in (sx0 + 6, sx1 - 22):
        c.rectangle(x, 556, 16, 150)
        paint(c, fill=WOOD0, stroke=INK, lw=2.5)
    poly(c, [(sx0 - 40, 570), (sx1 + 40, 570), (sx1 + 10, 526), (sx0 - 10, 526)])
    paint(c, fill="#6a2a1e", stroke=INK, lw=3)
    noren(c, 574, 640, panels=5, x0=sx0 + 22, x1=sx1 - 22)
    # the warm inside, with the pot
    c.rectangle(sx0 + 22, 640, sx1 - sx0 - 44, 50)
    paint(c, fill=vgrad(640, 690, [(0, "#ffd98a"), (1, "#e0903a")]))
    rrect(c, 250, 668, 140, 24, 6)
    paint(c, fill="#b8bccc", stroke=INK, lw=2)
    rrect(c, sx0 - 10, 688, sx1 - sx0 + 20, 18, 4)
    paint(c, fill="#c89058", stroke=INK, lw=2.5)
    for x in (sx0 - 24, sx1 + 24):
        lantern_big(c, x, 620, 70)
    for x in (200, 320, 440):
        rrect(c, x - 26, 810, 52, 14, 5)
        paint(c, fill="#b0282a", stroke=INK, lw=2.5)
        c.rectangle(x - 4, 824, 8, 40)
        paint(c, fill="#5a5a66", stroke=INK, lw=2)
    for k, x in enumerate((270, 320, 370)):
        c.move_to(x, 664)
        c.curve_to(x - 20, 630, x + 20, 600, x, 560 - k * 10)
        paint(c, stroke=(1, 1, 1, 0.35), lw=9)
    c.restore()
    return p


def title_logo():
    p = Pic(600, 440)
    c = p.ctx
    glow(c, 300, 200, 280, GLOW, 0.25)
    rrect(c, 40, 60, 520, 230, 36)
    paint(c, fill=(0.06, 0.05, 0.18, 0.55))
    text(c, "关东煮小摊", 300, 160, 100, color="#fff3d0", outline="#6e1a10", ow=7, shadow=(0, 0, 0, 0.45))
    text(c, "深夜里的一碗热汤与心事", 300, 262, 30, color="#ffd98a", outline="#14163d", ow=3)
    for x in (70, 530):
        icons.lantern(c, x, 92, 72)
    # rising steam curls
    for k, x in enumerate((210, 300, 390)):
        c.move_to(x, 76)
        c.curve_to(x - 14, 50, x + 14, 34, x, 10 + k * 4)
        paint(c, stroke=(1, 1, 1, 0.5), lw=6)
    return p


add("bg/bg01_01.png", title_back)
add("bg/bg01_02.png", title_logo)


# ---------------------------------------------------------------- menu and ending backdrops

def seigaiha(c, x0, y0, x1, y1, r, color):
    cc = col(color)
    rows = int((y1 - y0) / (r / 2)) + 2
    for j in range(rows):
        y = y0 + j * r / 2
        off = (r if j % 2 else 0)
        for i in range(-1, int((x1 - x0) / (2 * r)) + 2):
            x = x0 + i * 2 * r + off
            for k, rr in enumerate((r, r * 0.7, r * 0.4)):
                c.arc(x, y, rr, math.pi, 2 * math.pi)
                c.set_source_rgba(cc[0], cc[1], cc[2], cc[3])
                c.set_line_width(2)
                c.stroke()


# The paper board the menus lay their cards on: across the whole width (its side rims just
# off the screen), y 444..-486. The windows and panels stacked over a menu draw the same
# board at the same place, and over a menu they cover its banner and back button whole.
BOARD = (-4, 124, W + 8, 930)


def menu_board(c, dy=0):
    """The board as the menu backdrop has it, moved up by -dy (a picture centred elsewhere)."""
    x, y, w, h = BOARD
    y += dy
    rrect(c, x, y + 8, w, h, 24)
    paint(c, fill=(0, 0, 0, 0.3))
    rrect(c, x, y, w, h, 24)
    paint(c, fill=vgrad(y, y + h, [(0, "#fbf1dc"), (1, "#efd9b0")]), stroke="#e9b66a", lw=4)
    rnd = seeded("paper")
    for _ in range(260):
        px, py = rnd.uniform(x + 16, x + w - 16), rnd.uniform(y + 12, y + h - 14)
        c.move_to(px, py)
        c.line_to(px + rnd.uniform(-6, 6), py + rnd.uniform(-2, 2))
        paint(c, stroke=(0.6, 0.45, 0.25, 0.12), lw=1.2)


def menu_back():
    p = Pic(W, H)
    c = p.ctx
    c.set_source(vgrad(0, H, [(0, "#1d2062"), (1, "#2c2f78")]))
    c.paint()
    seigaiha(c, 0, 0, W, H, 36, (1, 1, 1, 0.05))
    menu_board(c)
    return p


def ending_back():
    p = Pic(W, H)
    c = p.ctx
    sky(c, 0, H, "ending-sky", 200)
    moon(c, 320, 200, 60)
    city(c, H - 40, "ending-city", dark="#141438")
    return p


add("bg/bg03_01.png", menu_back)
add("bg/bg04_01.png", ending_back)
