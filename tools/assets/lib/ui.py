"""Buttons, windows, panels, banners, digits and small marks."""
import math

from lib.canvas import (Pic, caption, rrect, ellipse, poly, paint, vgrad, rgrad, hgrad, glow, star, text,
                        wood_grain, mix, col, INK, PAPER, PAPER2, CREAM, WOOD0, WOOD1, WOOD2,
                        LANTERN, GLOW, GLOW2, NIGHT0, NIGHT1)
from lib.registry import picture, add
from lib import icons

# Button looks: (top colour, bottom colour, rim, caption colour, caption outline)
STYLES = {
    "red": ("#e2563c", "#b3301f", "#6e1a10", CREAM, "#6e1a10"),
    "red_on": ("#f07a52", "#cc3e26", "#6e1a10", "#fff3c4", "#6e1a10"),
    "cream": ("#fff7e6", "#ecd7ae", "#6b4a2c", "#4a2e1a", None),
    "cream_on": ("#fffdf5", "#f6e6c4", "#6b4a2c", "#8a3a1a", None),
    "wood": ("#a8703f", "#744626", "#3a2212", CREAM, "#3a2212"),
    "indigo": ("#4a4fa3", "#2a2d70", "#14163d", CREAM, "#14163d"),
    "indigo_on": ("#e79a3a", "#c06a1e", "#5a2e0c", CREAM, "#5a2e0c"),
    "green": ("#7dbb5a", "#4d8a34", "#23441a", CREAM, "#23441a"),
    "grey": ("#b8b0a6", "#8c8378", "#4a433b", "#f4efe8", "#4a433b"),
}


def plate(ctx, x, y, w, h, style, r=None, pressed=False, lw=3.0):
    """A rounded, gently shaded plate with a dark rim and a light inner line."""
    top, bot, rim, _, _ = STYLES[style]
    r = min(h / 2 - 1, 18) if r is None else r
    off = 2 if pressed else 0
    # drop shadow
    if not pressed:
        rrect(ctx, x + 1.5, y + 4, w - 3, h - 4.5, r)
        paint(ctx, fill=(0, 0, 0, 0.28))
    rrect(ctx, x + 1.5, y + 1.5 + off, w - 3, h - 6 + (2 if pressed else 0) - off, r)
    paint(ctx, fill=vgrad(y, y + h, [(0, top), (1, bot)]), stroke=rim, lw=lw)
    # gloss
    ctx.save()
    rrect(ctx, x + 6, y + 5 + off, w - 12, (h - 6) * 0.42, max(2, r - 5))
    paint(ctx, fill=(1, 1, 1, 0.22))
    ctx.restore()


def button(w, h, caption, style="red", size=None, pressed=False, icon=None, icon_size=None):
    p = Pic(w, h)
    c = p.ctx
    plate(c, 0, 0, w, h, style, pressed=pressed)
    _, _, _, fg, outline = STYLES[style]
    off = 2 if pressed else 0
    size = size or int(h * 0.42)
    cy = (h - 4) / 2 + off
    if icon:
        isz = icon_size or h * 0.5
        icon(c, w / 2, h * 0.36 + off, isz)
        cy = h * 0.76 + off
    text(c, caption, w / 2, cy, size, color=fg, outline=outline, ow=2.5 if outline else 0, max_width=w - 16)
    return p


def reg_button(name, w, h, cap, *a, **k):
    add(name, lambda: button(w, h, caption(name, cap), *a, **k))


# --- the stall's menu row, all one size
for _n, _cap, _ic in (("btn01", "进货", icons.basket), ("btn02", "关东煮", icons.pot),
                      ("btn03", "客人", icons.person), ("btn04", "老板", icons.owner)):
    reg_button("system/%s.png" % _n, 136, 96, _cap, "wood", size=24, icon=_ic, icon_size=44)

reg_button("system/btn06_01.png", 240, 80, "购买", "red", size=34)
reg_button("system/btn06_02.png", 240, 80, "购买", "red_on", size=34, pressed=True)
reg_button("system/btn07_01.png", 240, 80, "关闭", "cream", size=32)
reg_button("system/btn12.png", 200, 72, "查看", "indigo", size=30)
reg_button("system/btn13.png", 200, 72, "重温结局", "red", size=28)
reg_button("system/btn15_01.png", 200, 80, "是", "red", size=36)
reg_button("system/btn15_02.png", 200, 80, "否", "cream", size=36)
reg_button("KexShowADOff.png", 240, 88, "观看视频", "red", size=32)
reg_button("KexShowADOn.png", 240, 88, "观看视频", "red_on", size=32, pressed=True)
reg_button("KexNoShowADOff.png", 240, 88, "下次再说", "cream", size=32)
reg_button("KexNoShowADOn.png", 240, 88, "下次再说", "cream_on", size=32, pressed=True)

TABS = ["介绍", "闲聊", "心声", "真心话"]
for _i, _t in enumerate(TABS):
    reg_button("system/btn09_%02d.png" % (_i + 1), 136, 64, _t, "indigo", size=28)
    reg_button("system/btn08_%02d.png" % (_i + 1), 136, 64, _t, "indigo_on", size=28)


def back_button(pressed):
    p = Pic(160, 72)
    c = p.ctx
    # a tab stuck to the left screen edge: square on the left, round on the right
    st = "wood" if not pressed else "indigo_on"
    top, bot, rim, fg, ol = STYLES[st]
    c.move_to(-10, 4)
    c.line_to(124, 4)
    c.arc(124, 36, 32 - 0, -math.pi / 2, math.pi / 2)
    c.line_to(-10, 68)
    c.close_path()
    paint(c, fill=(0, 0, 0, 0.25))
    c.move_to(-10, 2)
    c.line_to(124, 2)
    c.arc(124, 34, 32, -math.pi / 2, math.pi / 2)
    c.line_to(-10, 66)
    c.close_path()
    paint(c, fill=vgrad(0, 66, [(0, top), (1, bot)]), stroke=rim, lw=3)
    icons.arrow(c, 34, 34, 30, CREAM, rim, left=True)
    text(c, "返回", 96, 33, 28, color=fg, outline=ol, ow=2.5)
    return p


add("system/btn00_01.png", lambda: back_button(False))
add("system/btn00_02.png", lambda: back_button(True))


@picture("system/btn05.png")
def settings_button():
    p = Pic(80, 80)
    c = p.ctx
    c.arc(40, 42, 36, 0, 2 * math.pi)
    paint(c, fill=(0, 0, 0, 0.3))
    c.arc(40, 39, 35, 0, 2 * math.pi)
    paint(c, fill=vgrad(4, 74, [(0, "#4a4fa3"), (1, "#23265e")]), stroke="#101230", lw=3)
    icons.gear(c, 40, 31, 30, GLOW2, "#101230")
    text(c, caption("system/btn05.png", "设定"), 40, 61, 17, color=CREAM, outline="#101230", ow=2, max_width=70)
    return p


def switch(on):
    # 144 wide at x 168: from x 96, clear of the indicator that ends at x 92
    p = Pic(144, 72)
    c = p.ctx
    rrect(c, 3, 8, 138, 60, 30)
    paint(c, fill=(0, 0, 0, 0.25))
    rrect(c, 3, 4, 138, 60, 30)
    track = vgrad(4, 64, [(0, "#f4a24a"), (1, "#d0682a")]) if on else vgrad(4, 64, [(0, "#9a948c"), (1, "#6f6a63")])
    paint(c, fill=track, stroke=INK, lw=3)
    kx = 108 if on else 36
    c.arc(kx, 34, 25, 0, 2 * math.pi)
    paint(c, fill=vgrad(8, 60, [(0, "#fffaf0"), (1, "#e6d6bc")]), stroke=INK, lw=3)
    cap = caption("system/btn11_02.png", "开") if on else caption("system/btn11_01.png", "关")
    text(c, cap, 56 if on else 88, 33, 28, color=CREAM, outline=INK, ow=2.5)
    return p


add("system/btn11_01.png", lambda: switch(False))
add("system/btn11_02.png", lambda: switch(True))


def lamp(on):
    # 40 x 40 at x 72: x 52..92, left of the switch
    p = Pic(40, 40)
    c = p.ctx
    if on:
        glow(c, 20, 20, 20, GLOW, 0.8)
        c.arc(20, 20, 13, 0, 2 * math.pi)
        paint(c, fill=rgrad(16.5, 16.5, 1, 15, [(0, "#fff6c8"), (1, "#f08a24")]), stroke="#6a2d08", lw=2.5)
    else:
        c.arc(20, 20, 13, 0, 2 * math.pi)
        paint(c, fill=rgrad(16.5, 16.5, 1, 15, [(0, "#8a8a96"), (1, "#45454f")]), stroke="#22222a", lw=2.5)
    return p


add("system/setting01_01.png", lambda: lamp(False))
add("system/setting01_02.png", lambda: lamp(True))


@picture("system/arrow01.png")
def arrow_button():
    p = Pic(64, 64)
    c = p.ctx
    c.arc(32, 34, 28, 0, 2 * math.pi)
    paint(c, fill=(0, 0, 0, 0.3))
    c.arc(32, 32, 28, 0, 2 * math.pi)
    paint(c, fill=vgrad(4, 60, [(0, "#ffd27a"), (1, "#e88a2a")]), stroke="#5a2e0c", lw=3)
    poly(c, [(24, 16), (46, 32), (24, 48)])
    paint(c, fill=CREAM, stroke="#5a2e0c", lw=3)
    return p


@picture("system/caution.png")
def caution():
    p = Pic(48, 48)
    c = p.ctx
    c.arc(24, 25, 21, 0, 2 * math.pi)
    paint(c, fill=(0, 0, 0, 0.3))
    c.arc(24, 23, 20, 0, 2 * math.pi)
    paint(c, fill=vgrad(3, 43, [(0, "#ff6a4a"), (1, "#c8241a")]), stroke="#5a0c06", lw=3)
    text(c, "!", 24, 22, 30, color="#fff6e0", outline="#5a0c06", ow=1.5)
    return p


@picture("system/coin01.png")
def coin():
    p = Pic(56, 56)
    icons.coin(p.ctx, 28, 28, 25)
    return p


@picture("system/new.png")
def new_mark():
    # Centred on a title plate's left edge it reaches 22 px in, short of the longest title
    # (180 px) centred on the 232-wide plate, which starts 26 px in.
    p = Pic(44, 30)
    c = p.ctx
    rrect(c, 2, 2, 40, 26, 13)
    paint(c, fill=vgrad(2, 28, [(0, "#ff6d4d"), (1, "#d42d1c")]), stroke="#5a0c06", lw=2.5)
    text(c, caption("system/new.png", "NEW"), 22, 15, 19, color="#fff6d0", outline="#5a0c06", ow=1.5, max_width=34)
    return p


@picture("system/complete.png")
def complete_mark():
    p = Pic(128, 44)
    c = p.ctx
    rrect(c, 3, 3, 122, 38, 8)
    paint(c, fill=vgrad(2, 42, [(0, "#ffe27a"), (1, "#e0a020")]), stroke="#6a3a06", lw=3)
    star(c, 22, 22, 11, 5)
    paint(c, fill="#fff8d8", stroke="#6a3a06", lw=1.5)
    text(c, caption("system/complete.png", "完成"), 74, 21, 24, color="#7a2a06", max_width=90)
    return p


@picture("system/count.png")
def count_badge():
    p = Pic(120, 48)
    c = p.ctx
    rrect(c, 2, 4, 116, 40, 20)
    paint(c, fill="#fff8ea", stroke="#8a6a48", lw=2.5)
    text(c, "次", 100, 23, 20, color="#6b4a2c")
    return p


def dot(on):
    p = Pic(32, 32)
    c = p.ctx
    if on:
        glow(c, 16, 16, 16, GLOW, 0.7)
        c.arc(16, 16, 10, 0, 2 * math.pi)
        paint(c, fill=vgrad(6, 26, [(0, "#fff0b0"), (1, "#f0902a")]), stroke="#5a2e0c", lw=2.5)
    else:
        c.arc(16, 16, 8, 0, 2 * math.pi)
        paint(c, fill=(1, 1, 1, 0.55), stroke="#5a4636", lw=2.5)
    return p


add("system/page01_01.png", lambda: dot(False))
add("system/page01_02.png", lambda: dot(True))


def digits(order, cw, ch, size, fill, outline, ow=0.0):
    """Each digit's ink centred in its cell; one common baseline, so a number reads level."""
    from lib.canvas import _layout
    from gi.repository import PangoCairo
    p = Pic(cw * len(order), ch)
    c = p.ctx
    lays = [_layout(c, str(d), size) for d in order]
    inks = [lay.get_pixel_extents()[0] for lay in lays]
    top = min(r.y for r in inks)
    bottom = max(r.y + r.height for r in inks)
    oy = ch / 2 - (top + bottom) / 2
    for i, (lay, ink) in enumerate(zip(lays, inks)):
        c.move_to(cw * i + cw / 2 - (ink.x + ink.width / 2), oy)
        PangoCairo.layout_path(c, lay)
        if outline:
            c.set_source_rgba(*col(outline))
            c.set_line_width(ow * 2)
            c.stroke_preserve()
        c.set_source_rgba(*col(fill))
        c.fill()
    return p


# money digits 1..9 then 0, 21 x 32, their ink (outline included) nearly the cell's width, so a
# number reads as one word; count digits 0..9, 16 x 28, about 2 px clear of the cell sides
add("system/number01.png", lambda: digits([1, 2, 3, 4, 5, 6, 7, 8, 9, 0], 21, 32, 31, "#fff1b8", "#4a2308", 1.6))
add("system/number02.png", lambda: digits(list(range(10)), 16, 28, 24, "#4a2e1a", None))


@picture("system/level.png")
def level_strip():
    p = Pic(224, 160)
    c = p.ctx
    names = ["初来乍到", "熟面孔", "常客", "老主顾"]
    for lv in range(4):
        y = 40 * lv
        rrect(c, 3, y + 3, 218, 34, 17)
        paint(c, fill=vgrad(y, y + 40, [(0, mix("#5a5fb0", "#e8903a", lv / 3)), (1, mix("#2e316e", "#b8561a", lv / 3))]),
              stroke="#1a1430", lw=2.5)
        text(c, names[lv], 68, y + 20, 19, color=CREAM, outline="#1a1430", ow=1.5, max_width=104)
        for s in range(3):
            star(c, 150 + 26 * s, y + 20, 11, 4.8)
            paint(c, fill="#ffd84a" if s < lv else (1, 1, 1, 0.25), stroke="#1a1430", lw=1.8)
    return p


@picture("system/gauge.png")
def gauge():
    p = Pic(204, 22)
    c = p.ctx
    rrect(c, 0, 1, 204, 20, 8)
    paint(c, fill=hgrad(0, 204, [(0, "#ff6a2a"), (0.5, "#ffb13a"), (1, "#ffe27a")]))
    rrect(c, 4, 3, 196, 7, 3)
    paint(c, fill=(1, 1, 1, 0.35))
    return p


@picture("system/meter.png")
def meter():
    # money row centred at y 22 (digits right-aligned at x 292), pot time slot at y 66 from x 64
    p = Pic(312, 96)
    c = p.ctx
    rrect(c, 3, 5, 306, 88, 16)
    paint(c, fill=(0, 0, 0, 0.35))
    rrect(c, 3, 2, 306, 88, 16)
    paint(c, fill=vgrad(2, 90, [(0, "#3b2416"), (1, "#24140b")]), stroke="#e9b66a", lw=3)
    icons.coin(c, 38, 22, 14)
    text(c, "元", 300, 24, 18, color="#ffe1a0", anchor="right")
    # gauge slot
    rrect(c, 62, 54, 210, 26, 10)
    paint(c, fill="#140a05", stroke="#a87a45", lw=2)
    icons.pot(c, 34, 66, 34)
    return p


@picture("system/message.png")
def message_box():
    # Centred on the screen with the question on its centre line; the yes and no buttons
    # (200 x 80 at y -180, so y -140..-220) sit inside its lower part, a lantern above. The
    # box runs from y 196 to -236: its top 44 rows are clear, below the offer button's
    # bottom edge (y 222), which is drawn over everything.
    w, h, top = 560, 480, 44
    p = Pic(w, h)
    c = p.ctx
    rrect(c, 4, top + 4, w - 8, h - top - 8, 24)
    paint(c, fill=(0, 0, 0, 0.35))
    rrect(c, 4, top, w - 8, h - top - 8, 24)
    paint(c, fill=vgrad(top, h - 8, [(0, "#2d3276"), (1, "#171a48")]), stroke="#e9b66a", lw=4)
    rrect(c, 14, top + 10, w - 28, h - top - 28, 16)
    paint(c, stroke=(1, 0.85, 0.6, 0.35), lw=2)
    glow(c, w / 2, 138, 80, GLOW, 0.35)
    icons.lantern(c, w / 2, 138, 84)
    c.move_to(60, 298)
    c.line_to(w - 60, 298)
    paint(c, stroke=(1, 0.85, 0.6, 0.25), lw=2)
    return p


@picture("system/start.png")
def start_prompt():
    # 280 wide at (0, -340): ends at x 140, clear of the offer picture from x 160
    p = Pic(280, 64)
    c = p.ctx
    rrect(c, 4, 8, 272, 48, 24)
    paint(c, fill=(0.06, 0.05, 0.15, 0.72), stroke=(0.91, 0.71, 0.42, 0.8), lw=2)
    text(c, caption("system/start.png", "点击屏幕开始"), 140, 31, 32, color="#fff3cf", outline="#3a1c08", ow=3,
         max_width=236)
    return p


# ---------------------------------------------------------------- windows

def speech_body(w, h, fill="#fffaf0", rim="#5a3a22"):
    # the body runs to 2 px from the picture's sides: the lines use nearly all of it
    p = Pic(w, h)
    c = p.ctx
    rrect(c, 2, 5, w - 4, h - 7, min(26, h / 2 - 3))
    paint(c, fill=(0, 0, 0, 0.18))
    rrect(c, 2, 3, w - 4, h - 7, min(26, h / 2 - 3))
    paint(c, fill=vgrad(0, h, [(0, fill), (1, mix(fill, "#f0dcb8", 0.6))]), stroke=rim, lw=3)
    return p


# Greetings hang over the seats (x -160, 24, 208) unshifted, since their lines (at most 180 px)
# stay on screen by themselves: 224 keeps the body on screen at x 208.
add("window/win01.png", lambda: speech_body(224, 80))
# The leaving lines run up to 300 px (ten characters), so the body cannot be narrower than 320;
# at x -160 that just reaches the left edge.
add("window/win02.png", lambda: speech_body(320, 124))


@picture("window/win03.png")
def tail():
    # overlaps the body by 4.5 px, so the top strip is body colour without a rim
    p = Pic(40, 32)
    c = p.ctx
    c.move_to(4, 0)
    c.line_to(20, 30)
    c.line_to(36, 0)
    paint(c, fill=mix("#fffaf0", "#f0dcb8", 0.6))
    c.move_to(5, 4)
    c.line_to(20, 30)
    c.line_to(35, 4)
    paint(c, stroke="#5a3a22", lw=3)
    return p


@picture("window/win04.png")
def bill_window():
    # Under a reply (bottom edge at y -384) its top is at y -144: four lines of 38 from
    # y -256 (y -180..-332) stay clear of the top border and of the close button (from -340).
    w, h = 600, 240
    p = Pic(w, h)
    c = p.ctx
    rrect(c, 4, 8, w - 8, h - 12, 20)
    paint(c, fill=(0, 0, 0, 0.3))
    rrect(c, 4, 4, w - 8, h - 12, 20)
    paint(c, fill=vgrad(4, h - 8, [(0, "#fff8ea"), (1, "#f0dcb4")]), stroke="#5a3a22", lw=4)
    rrect(c, 14, 14, w - 28, h - 32, 14)
    paint(c, stroke=(0.55, 0.36, 0.2, 0.5), lw=2)
    return p


def paper_panel(w, h, r=22, rim="#5a3a22", inner=True):
    p = Pic(w, h)
    c = p.ctx
    rrect(c, 4, 8, w - 8, h - 10, r)
    paint(c, fill=(0, 0, 0, 0.3))
    rrect(c, 4, 4, w - 8, h - 10, r)
    paint(c, fill=vgrad(4, h, [(0, "#fff9ec"), (1, "#f2e0bc")]), stroke=rim, lw=4)
    if inner:
        rrect(c, 14, 14, w - 28, h - 30, max(4, r - 8))
        paint(c, stroke=(0.55, 0.36, 0.2, 0.45), lw=2)
    return p


@picture("window/win06.png")
def property_window():
    # The menus' own board, at its place (y 444..-486): over a menu or a profile the window
    # lines up with the board beneath. Centred on the screen, so 972 high with the board's
    # top 42 px down. No divider: the announcements move the contents down 80, so any
    # fixed line would cross them.
    from lib import scenes
    p = Pic(640, 972)
    scenes.menu_board(p.ctx, -82)
    return p


@picture("window/guestbg.png")
def guest_backdrop():
    # Around the 220-wide guest (x -110..110, y 78..408) and no wider: a text window's title
    # tag at (-216, 72) ends at x -128, left of it.
    w, h = 228, 336
    p = Pic(w, h)
    c = p.ctx
    rrect(c, 0, 0, w, h, 18)
    c.clip()
    c.set_source(vgrad(0, h, [(0, NIGHT0), (0.6, "#3a3a8a"), (1, "#8a5a7a")]))
    c.paint()
    glow(c, w / 2, h - 30, 180, GLOW, 0.45)
    # lanterns in the corners
    for x in (30, w - 30):
        icons.lantern(c, x, 56, 40)
    c.reset_clip()
    rrect(c, 1.5, 1.5, w - 3, h - 3, 18)
    paint(c, stroke="#5a3a22", lw=3)
    return p


@picture("window/odenbg.png")
def oden_backdrop():
    p = Pic(260, 260)
    c = p.ctx
    c.arc(130, 130, 126, 0, 2 * math.pi)
    paint(c, fill=rgrad(130, 120, 10, 128, [(0, "#fff6dc"), (0.7, "#f6d9a0"), (1, "#e0a860")]), stroke="#5a3a22", lw=3)
    # a bowl rim under the ingredient
    ellipse(c, 130, 196, 92, 26)
    paint(c, fill=(0.55, 0.3, 0.12, 0.25))
    return p


@picture("window/siire01.png")
def total_panel():
    # the price digits are right-aligned at x 512, centred on y 32
    p = Pic(576, 64)
    c = p.ctx
    rrect(c, 2, 4, 572, 58, 16)
    paint(c, fill=(0, 0, 0, 0.3))
    rrect(c, 2, 2, 572, 58, 16)
    paint(c, fill=vgrad(2, 60, [(0, "#3b2416"), (1, "#24140b")]), stroke="#e9b66a", lw=3)
    text(c, "合计", 24, 31, 28, color="#ffe1a0", anchor="left")
    text(c, "元", 520, 31, 28, color="#ffe1a0", anchor="left")
    return p


def banner(title, icon, money=False):
    # Only the stocking banner carries the money (digits right-aligned at x 512); the
    # others stay short so they do not cover the pictures of the menus below them.
    w = 576 if money else 208
    p = Pic(w, 64)
    c = p.ctx
    end = w - 32
    for dy, fill in ((2, (0, 0, 0, 0.3)), (0, None)):
        c.move_to(-20, 2 + dy)
        c.line_to(end, 2 + dy)
        c.arc(end, 31 + dy, 29, -math.pi / 2, math.pi / 2)
        c.line_to(-20, 60 + dy)
        c.close_path()
        if fill:
            paint(c, fill=fill)
        else:
            paint(c, fill=vgrad(2, 60, [(0, "#3b3f94"), (1, "#1d2060")]), stroke="#e9b66a", lw=3)
    icon(c, 34, 31, 40)
    text(c, title, 64, 31, 32, color="#fff1c8", outline="#14163d", ow=2.5, anchor="left", max_width=w - 90 if not money else 200)
    if money:
        rrect(c, 292, 12, 262, 40, 12)
        paint(c, fill="#140a05", stroke="#a87a45", lw=2)
        icons.coin(c, 314, 32, 12)
        text(c, "元", 520, 31, 24, color="#ffe1a0", anchor="left")
    return p


add("window/index01.png", lambda: banner("进货", icons.basket, money=True))
add("window/index02.png", lambda: banner("关东煮", icons.pot))
add("window/index03.png", lambda: banner("客人", icons.person))
add("window/index04.png", lambda: banner("老板", icons.owner))
add("window/index05.png", lambda: banner(caption("window/index05.png", "设定"), icons.gear_icon))


@picture("window/setting.png")
def settings_panel():
    # 620 tall at y -22: y -332..288, between the back button and the banner, around the
    # buttons' y -298..254
    p = paper_panel(600, 620)
    c = p.ctx
    # rows at panel y 70 + 120 k (menu y 218 .. -262)
    rows = [("背景音乐", icons.note), ("音效", icons.speaker), ("提醒通知", icons.bell),
            ("游戏说明", icons.book), ("制作人员", icons.star_icon)]
    for k, (cap, ic) in enumerate(rows):
        y = 70 + 120 * k
        if k:
            c.set_dash([6, 6])
            c.move_to(40, y - 60)
            c.line_to(560, y - 60)
            paint(c, stroke=(0.55, 0.36, 0.2, 0.4), lw=2)
            c.set_dash([])
        ic(c, 66, y, 40)
        text(c, caption("window/setting.png", cap, k), 100, y, 32, color="#4a2e1a", anchor="left", max_width=200)
    return p


def guest_frame(empty):
    p = Pic(256, 272)
    c = p.ctx
    rrect(c, 4, 8, 248, 260, 18)
    paint(c, fill=(0, 0, 0, 0.3))
    rrect(c, 4, 4, 248, 260, 18)
    if empty:
        paint(c, fill=vgrad(4, 264, [(0, "#5c5870"), (1, "#3c3850")]), stroke="#24202e", lw=3)
        # silhouette of an unknown guest
        c.arc(128, 96, 36, 0, 2 * math.pi)
        paint(c, fill=(0, 0, 0, 0.35))
        c.move_to(64, 196)
        c.curve_to(64, 140, 192, 140, 192, 196)
        c.close_path()
        paint(c, fill=(0, 0, 0, 0.35))
        text(c, "？", 128, 96, 44, color=(1, 1, 1, 0.55))
        text(c, "尚未光临", 128, 236, 22, color=(1, 1, 1, 0.6))
    else:
        paint(c, fill=vgrad(4, 264, [(0, "#fff6e0"), (1, "#ecd2a2")]), stroke="#5a3a22", lw=3)
        rrect(c, 12, 12, 232, 206, 12)
        paint(c, fill=(0.35, 0.22, 0.12, 0.25))
    return p


add("window/guestfrm00.png", lambda: guest_frame(True))
add("window/guestfrm01.png", lambda: guest_frame(False))


# Profile panel: body (win07_01) and the frame drawn over the scrolling tab rows
# (win07_02); the rows show through the hole x -300..300, y 88..-344. Both are the whole
# menu backdrop with its board: the profile covers the list with its banner and back
# button, and its board lines up with the list's.
HOLE = (20, 480, 600, 432)


@picture("window/win07_01.png")
def profile_body():
    from lib import scenes
    p = scenes.menu_back()
    c = p.ctx
    x, y, w, h = HOLE
    rrect(c, x, y, w, h, 8)
    paint(c, fill="#f7ead0")
    return p


@picture("window/win07_02.png")
def profile_frame():
    from lib import scenes
    p = Pic(640, 1136)
    c = p.ctx
    c.set_source_surface(scenes.menu_back().surface, 0, 0)
    c.paint()
    x, y, w, h = HOLE
    c.set_operator(0)  # clear: the hole
    rrect(c, x, y, w, h, 8)
    c.fill()
    c.set_operator(2)  # over
    rrect(c, x, y, w, h, 8)
    paint(c, stroke="#8a6a48", lw=3)
    # name plate behind the name label at (144, 352), clear of the offer button's top (y 322)
    rrect(c, 340, 192, 248, 48, 24)
    paint(c, fill=(0.86, 0.27, 0.18, 0.14), stroke=(0.55, 0.3, 0.15, 0.5), lw=2)
    # over the two favourites at (76, 220) and (204, 220); it ends at x 187, left of the offer
    text(c, "喜欢的食材", 460, 270, 18, color="#8a5a32", max_width=92)
    # the portrait sits at (-144, 272); a frame for it
    rrect(c, 36, 172, 280, 248, 12)
    paint(c, stroke="#5a3a22", lw=3)
    return p


# ---------------------------------------------------------------- list rows

BALLOON_COLOURS = ["#fffdf6", "#ffc4d2", "#bfe0ff", "#ffe48a", "#c6efb0", "#dcc6ff", "#ffb070"]
BALLOON_RIMS = ["#7a6a5a", "#b04a66", "#3a6aa8", "#a8801a", "#4a8a3a", "#6a4aa8", "#b0461a"]


def text_plate(i):
    # 232 wide: a title (up to 180 px) centred on it in the lists starts 26 px in, clear of the
    # "new" mark centred on the plate's left edge (22 px in). The text window shows it smaller
    # (x -304..-128 at (-216, 72)), 16 px in from the screen's edge. The tag carries no mark under the title:
    # the balloon colour alone tells the kind.
    w = 232
    p = Pic(w, 64)
    c = p.ctx
    fill, rim = BALLOON_COLOURS[i], BALLOON_RIMS[i]
    rrect(c, 2, 6, w - 4, 56, 14)
    paint(c, fill=(0, 0, 0, 0.2))
    rrect(c, 2, 3, w - 4, 56, 14)
    paint(c, fill=vgrad(3, 59, [(0, mix(fill, "#ffffff", 0.35)), (1, fill)]), stroke=rim, lw=3)
    rrect(c, 12, 7, w - 24, 14, 7)
    paint(c, fill=(1, 1, 1, 0.28))
    if i == 6:
        # the rare kind: a light gold band just inside the rim
        rrect(c, 5.5, 6.5, w - 11, 49, 10.5)
        paint(c, stroke="#ffe27a", lw=3)
    return p


for _i in range(7):
    add("balloon/textindex%02d.png" % _i, (lambda i: (lambda: text_plate(i)))(_i))


def locked_row(w, h, owner):
    p = Pic(w, h)
    c = p.ctx
    rrect(c, 2, 3, w - 4, h - 6, 14)
    paint(c, fill=vgrad(0, h, [(0, "#d6d0c8"), (1, "#bdb5aa")]), stroke="#6a6258", lw=2.5)
    c.set_dash([7, 6])
    rrect(c, 9, 9, w - 18, h - 18, 9)
    paint(c, stroke=(1, 1, 1, 0.6), lw=2)
    c.set_dash([])
    if owner:
        c.arc(56, h / 2, 24, 0, 2 * math.pi)
        paint(c, fill="#8a8278")
        text(c, "？", 56, h / 2, 26, color="#f4f0e8")
    icons.lock(c, w / 2 - 70 + (40 if owner else 0), h / 2, 26)
    text(c, caption("system/nulltext02.png" if owner else "system/nulltext01.png", "？？？"), w / 2 + (40 if owner else 0),
         h / 2, 26, color="#5a544c")
    return p


add("system/nulltext01.png", lambda: locked_row(480, 64, False))
add("system/nulltext02.png", lambda: locked_row(480, 72, True))


# ---------------------------------------------------------------- announcement banners

def effect_banner(title, tint):
    p = Pic(480, 96)
    c = p.ctx
    # ribbon with folded ends
    for sx in (1, -1):
        x0 = 0 if sx == 1 else 480
        poly(c, [(x0, 30), (x0 + sx * 60, 30), (x0 + sx * 60, 86), (x0, 86), (x0 + sx * 22, 58)])
        paint(c, fill=mix(tint, "#000000", 0.3), stroke=INK, lw=3)
    rrect(c, 40, 10, 400, 70, 14)
    paint(c, fill=vgrad(10, 80, [(0, mix(tint, "#ffffff", 0.25)), (1, tint)]), stroke=INK, lw=3.5)
    for x in (70, 410):
        star(c, x, 45, 13, 5.5)
        paint(c, fill="#fff3a0", stroke=INK, lw=2)
    text(c, title, 240, 44, 40, color="#fffaf0", outline=INK, ow=3.5)
    return p


add("system/eff01_01.png", lambda: effect_banner("新客人光临！", "#d9442f"))
add("system/eff01_02.png", lambda: effect_banner("新的故事！", "#3f6fc0"))
add("system/eff01_03.png", lambda: effect_banner("新食材上架！", "#3f9a4a"))
add("system/eff01_04.png", lambda: effect_banner("常客等级提升！", "#d88a1a"))


# ---------------------------------------------------------------- reward video

@picture("KexADBTN.png")
def reward_button():
    # 128 x 100: once slid in it covers x 192..320, y 222..322 of a 1136-high screen, which
    # everything drawn under it keeps clear of where it can
    p = Pic(128, 100)
    c = p.ctx
    c.scale(128 / 160, 100 / 120)
    c.move_to(160, 6)
    c.line_to(30, 6)
    c.arc_negative(30, 36, 30, -math.pi / 2, math.pi)
    c.line_to(0, 84)
    c.arc_negative(30, 84, 30, math.pi, math.pi / 2)
    c.line_to(160, 114)
    c.close_path()
    paint(c, fill=vgrad(6, 114, [(0, "#f07a52"), (1, "#b3301f")]), stroke="#5a0c06", lw=3)
    icons.tv(c, 60, 44, 46)
    text(c, "看视频", 94, 92, 24, color=CREAM, outline="#5a0c06", ow=2)
    star(c, 122, 38, 16, 7)
    paint(c, fill="#ffe27a", stroke="#5a0c06", lw=2)
    return p


@picture("KexADLayerBG.png")
def reward_panel():
    p = paper_panel(640, 560, r=28)
    c = p.ctx
    rrect(c, 40, 34, 560, 76, 38)
    paint(c, fill=vgrad(34, 110, [(0, "#e2563c"), (1, "#b3301f")]), stroke="#6e1a10", lw=3)
    text(c, "客人热闹时间", 320, 71, 38, color=CREAM, outline="#6e1a10", ow=3)
    icons.tv(c, 320, 200, 120)
    text(c, "看一段视频，客人们就会\n一口气说出许多心里话！", 320, 318, 30, color="#4a2e1a", spacing=6)
    return p


@picture("Kextaptap.png")
def taptap():
    p = Pic(160, 120)
    c = p.ctx
    rrect(c, 4, 8, 152, 108, 20)
    paint(c, fill=(0, 0, 0, 0.3))
    rrect(c, 4, 4, 152, 108, 20)
    paint(c, fill=vgrad(4, 112, [(0, "#4a4fa3"), (1, "#23265e")]), stroke="#e9b66a", lw=3)
    icons.lantern(c, 38, 56, 48)
    text(c, "更多\n游戏", 106, 56, 30, color="#fff1c8", outline="#14163d", ow=2.5, max_width=84)
    return p


# ---------------------------------------------------------------- speech balloons

# A floating balloon shows the stall through it by a quarter. The picture
# carries that, so the game draws it at full opacity with the plain blend.
BALLOON_ALPHA = 192 / 255


def see_through(p, alpha=BALLOON_ALPHA):
    out = Pic(p.w, p.h)
    out.ctx.set_source_surface(p.surface, 0, 0)
    out.ctx.paint_with_alpha(alpha)
    return out


# 128 wide: a balloon's centre drifts to x -256..256, so the picture stays on the screen.
# The teasers (size 20, up to six characters, 120 px) fill its width.
BALLOON_W = 128


def balloon(i):
    """Balloon i floats with the snippet's teaser on it."""
    p = Pic(BALLOON_W, 96)
    c = p.ctx
    fill, rim = BALLOON_COLOURS[i], BALLOON_RIMS[i]

    def y(v):
        # the teaser sits on the picture's centre (row 48): the body is centred there and the
        # tail hangs below it, inside the picture
        return 48 + (v - 42) * 0.9

    pts = [(64, 6), (112, 9), (126, 40), (114, 72), (78, 78), (67, 92), (62, 78), (16, 74), (2, 44), (14, 11)]
    from lib.canvas import smooth
    smooth(c, [(x, y(v)) for x, v in pts], tension=0.55)
    paint(c, fill=vgrad(0, 96, [(0, mix(fill, "#ffffff", 0.45)), (1, fill)]), stroke=rim, lw=3.5)
    ellipse(c, 38, y(24), 20, 7)
    paint(c, fill=(1, 1, 1, 0.55))
    if i == 6:
        for x, v in ((12, 18), (118, 72)):
            star(c, x, y(v), 9, 3.8, 4)
            paint(c, fill="#fff3a0", stroke=rim, lw=1.5)
    return see_through(p)


for _i in range(7):
    add("balloon/balloon%02d.png" % _i, (lambda i: (lambda: balloon(i)))(_i))


@picture("balloon/balloonxx.png")
def spoiled_balloon():
    # gone stale: grey, sagging, with a dull stain and a fly
    p = Pic(BALLOON_W, 96)
    c = p.ctx
    from lib.canvas import smooth
    pts = [(64, 14), (108, 16), (126, 48), (112, 78), (80, 82), (68, 94), (60, 82), (18, 80), (2, 52), (16, 18)]
    smooth(c, pts, tension=0.55)
    paint(c, fill=vgrad(0, 96, [(0, "#b8b4a8"), (1, "#8e8a7e")]), stroke="#4e4a42", lw=3.5)
    ellipse(c, 84, 56, 18, 10)
    paint(c, fill=(0.35, 0.4, 0.25, 0.35))
    for x in (36, 64, 92):
        c.move_to(x - 8, 46)
        c.curve_to(x - 4, 52, x + 4, 52, x + 8, 46)
        paint(c, stroke=(0.3, 0.28, 0.24, 0.6), lw=3)
    # the fly
    ellipse(c, 112, 12, 5, 4)
    paint(c, fill="#2a2824")
    for sx in (-1, 1):
        ellipse(c, 112 + sx * 5, 7, 5, 3)
        paint(c, fill=(0.85, 0.9, 1, 0.7), stroke="#4e4a42", lw=1)
    c.move_to(92, 24)
    c.curve_to(98, 16, 102, 30, 106, 18)
    paint(c, stroke=(0.3, 0.3, 0.3, 0.5), lw=1.2)
    return see_through(p)
