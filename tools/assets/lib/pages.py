"""Pictures that carry written pages: help, credits and the twenty-four ending pictures.

The words come from tools/assets/text/ (help.txt, credits.txt, endings.txt); while a file is
missing a short neutral placeholder is drawn instead, and the next run picks the file up.
"""
import math
import os

from lib.canvas import (Pic, rrect, ellipse, poly, paint, vgrad, rgrad, glow, star, text, text_size, mix, col,
                        seeded, GLOW, GLOW2, CREAM, INK)
from lib.registry import add
from lib import icons, people, food, scenes

TEXT_DIR = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "text")
W, H = 640, 1136


def read_text(name):
    path = os.path.join(TEXT_DIR, name)
    if not os.path.exists(path):
        return None
    with open(path, encoding="utf-8") as f:
        return f.read().replace("\r\n", "\n")


def split_pages(body):
    pages, cur = [], []
    for line in body.split("\n"):
        if line.strip() == "---":
            pages.append("\n".join(cur).strip("\n"))
            cur = []
        else:
            cur.append(line)
    pages.append("\n".join(cur).strip("\n"))
    return pages


def warn(msg):
    import sys
    print("assets: " + msg, file=sys.stderr)


def help_pages(report=False):
    body = read_text("help.txt")
    pages = split_pages(body) if body else []
    out = []
    for i in range(5):
        if i < len(pages) and pages[i].strip():
            lines = pages[i].split("\n")
            out.append((lines[0].strip(), "\n".join(lines[1:]).strip("\n")))
        else:
            if report and body:
                warn("help.txt has no page %d; drawing a placeholder" % (i + 1))
            out.append(("游戏说明", "说明文字准备中。"))
    return out


def ending_pages():
    """{guest: [page1, page2]} from endings.txt sections '# N' (guest 0..11)."""
    body = read_text("endings.txt")
    result = {}
    if body:
        guest, buf = None, []
        for line in body.split("\n") + ["# end"]:
            s = line.strip()
            if s.startswith("#"):
                if guest is not None:
                    result[guest] = split_pages("\n".join(buf))
                tag = s.lstrip("#").strip()
                guest = int(tag) if tag.isdigit() else None
                buf = []
            elif guest is not None:
                buf.append(line)
    return result


# ---------------------------------------------------------------- help

def vignette(c, idx, x, y, w, h):
    """A small scene for each help page, drawn with the game's own parts."""
    # drawn on a 520 x 320 board, fitted into the box
    c.save()
    k = min(w / 520.0, h / 320.0)
    c.translate(x + (w - 520 * k) / 2, y)
    c.scale(k, k)
    _vignette(c, idx, 0, 0, 520, 320)
    c.restore()
    bw = 520 * k
    rrect(c, x + (w - bw) / 2, y, bw, 320 * k, 12)
    paint(c, stroke="#e9b66a", lw=3)


def _vignette(c, idx, x, y, w, h):
    c.save()
    rrect(c, x, y, w, h, 20)
    c.clip()
    c.set_source(vgrad(y, y + h, [(0, "#14164a"), (1, "#4a3a7a")]))
    c.paint()
    glow(c, x + w / 2, y + h, w * 0.7, GLOW, 0.4)
    cx = x + w / 2
    if idx == 0:
        # the pot and its time
        c.rectangle(x, y + h - 90, w, 90)
        paint(c, fill="#b27a45")
        rrect(c, cx - 170, y + h - 150, 340, 90, 14)
        paint(c, fill=vgrad(y + h - 150, y + h - 60, [(0, "#e0a650"), (1, "#b8742c")]), stroke=INK, lw=3)
        for k, i in enumerate((0, 1, 2, 4, 9)):
            food.draw(c, i, cx - 136 + k * 68, y + h - 140, 70, simmered=True, shadow=False)
        rrect(c, cx - 120, y + 30, 240, 34, 12)
        paint(c, fill="#140a05", stroke="#a87a45", lw=2)
        rrect(c, cx - 116, y + 34, 170, 26, 10)
        paint(c, fill="#ffb13a")
        text(c, "3小时", cx + 86, y + 47, 22, color=CREAM)
    elif idx == 1:
        # stocking cards
        for k, i in enumerate((0, 1, 2)):
            fx = cx - 195 + k * 130
            rrect(c, fx, y + 30, 120, 150, 12)
            paint(c, fill="#fff8ea", stroke="#c0501e", lw=3)
            food.draw(c, i, fx + 60, y + 90, 80, simmered=True)
            text(c, food.NAMES[i], fx + 60, y + 158, 18, color=INK, max_width=110)
        rrect(c, cx - 90, y + 212, 180, 60, 22)
        paint(c, fill=vgrad(y + 212, y + 272, [(0, "#e2563c"), (1, "#b3301f")]), stroke="#6e1a10", lw=3)
        text(c, "购买", cx, y + 241, 28, color=CREAM, outline="#6e1a10", ow=2.5)
    elif idx == 2:
        # a guest talks; a finger taps the balloon
        people.draw_person(c, people.GUESTS[1], 2, cx - 160, y + 90, 0.75)
        people.draw_person(c, people.GUESTS[0], 1, cx + 0, y + 90, 0.75)
        for k, (bx, by) in enumerate(((cx - 90, y + 60), (cx + 110, y + 40))):
            rrect(c, bx - 60, by - 22, 120, 44, 22)
            paint(c, fill=["#bfe0ff", "#ffc4d2"][k], stroke=INK, lw=3)
            text(c, "……", bx, by, 20, color=INK)
        icons.arrow(c, cx + 170, y + 110, 40, CREAM, INK, left=True)
        c.rectangle(x, y + h - 60, w, 60)
        paint(c, fill="#b27a45")
    elif idx == 3:
        # the bill and a coin
        rrect(c, cx - 200, y + 70, 400, 110, 18)
        paint(c, fill="#fff8ea", stroke="#5a3a22", lw=3)
        text(c, "谢谢惠顾一共是\n1250元", cx, y + 125, 28, color=INK)
        for k in range(3):
            icons.coin(c, cx - 60 + k * 60, y + 230 - k * 16, 22)
    else:
        # the story collection and the owner
        people.draw_person(c, people.OWNER, 1, cx - 20, y + 60, 0.8)
        for k in range(3):
            rrect(c, cx - 230, y + 60 + k * 70, 200, 52, 12)
            paint(c, fill=["#ffe48a", "#c6efb0", "#dcc6ff"][k], stroke=INK, lw=3)
            text(c, ["好冷…", "约定", "那一天"][k], cx - 130, y + 86 + k * 70, 22, color=INK)
    c.restore()
    rrect(c, x, y, w, h, 20)
    paint(c, stroke="#e9b66a", lw=4)


def help_page(i):
    """The card of the settings panel, at its place (600 x 620 at y -22, so y 288..-332): the
    help opened from the settings lines up with the panel under it, and keeps clear of the
    menu banner (y 304..368) and the back button (y -342..-414). Centred on the screen, so
    664 high with the card 44 px down. No page dots and no back arrow: the help's own
    controls are the menus' arrows and back button."""
    from lib import ui
    title, body = help_pages(report=(i == 0))[i]
    w, h, top = 600, 664, 44
    p = Pic(w, h)
    c = p.ctx
    c.set_source_surface(ui.paper_panel(w, h - top).surface, 0, top)
    c.paint()
    rrect(c, 40, top + 18, w - 80, 56, 28)
    paint(c, fill=vgrad(top + 18, top + 74, [(0, "#e2563c"), (1, "#b3301f")]), stroke="#6e1a10", lw=3)
    text(c, title, w / 2, top + 45, 30, color=CREAM, outline="#6e1a10", ow=2.5, max_width=w - 120)
    vignette(c, i, 30, top + 86, w - 60, 180)
    text(c, body, 44, top + 276, 24, color="#3a2414", anchor="topleft", width=w - 88, spacing=4, max_height=316)
    return p


for _i in range(5):
    add("bg/help%02d.png" % _i, (lambda i: (lambda: help_page(i)))(_i))


# ---------------------------------------------------------------- credits

def credit_blocks(body):
    """The credits as the writer lays them out: a heading, then each role on its own line
    followed by its name (a line in full-width brackets is a note to the name before it);
    the last pair is the closing words."""
    lines = [l.strip() for l in body.split("\n") if l.strip()]
    heading, rest = (lines[0], lines[1:]) if lines else ("", [])
    blocks = []
    for line in rest:
        if line.startswith("（") and blocks and blocks[-1][1]:
            blocks[-1][2].append(line)
        elif blocks and not blocks[-1][1]:
            blocks[-1][1] = line
        else:
            blocks.append([line, "", []])
    return heading, blocks


def credits():
    body = read_text("credits.txt") or "制作人员\n感谢游玩\n今晚，小摊也开着。"
    p = Pic(W, H)
    c = p.ctx
    scenes.sky(c, 0, H, "credits-sky", 160)
    scenes.moon(c, 520, 130, 40)
    glow(c, 320, H, 500, GLOW, 0.35)
    rrect(c, 40, 200, W - 80, 800, 28)
    paint(c, fill=(0.05, 0.04, 0.15, 0.55), stroke=(0.91, 0.71, 0.42, 0.8), lw=3)
    icons.lantern(c, 320, 150, 90)
    heading, blocks = credit_blocks(body)
    closing = blocks.pop() if len(blocks) > 1 else None
    # roles small and gold over their names, large and light: who did what reads at a glance
    ROLE, NAME, NOTE, GAP = 22, 30, 20, 22
    y = 232
    text(c, heading, W / 2, y, 40, color="#ffd98a", outline="#14163d", ow=3, anchor="top")
    y += 56
    c.move_to(200, y)
    c.line_to(W - 200, y)
    paint(c, stroke=(0.91, 0.71, 0.42, 0.6), lw=2)
    y += GAP
    for role, name, notes in blocks:
        text(c, role, W / 2, y, ROLE, color="#e9b66a", anchor="top", max_width=W - 160)
        y += ROLE + 12
        if name:
            text(c, name, W / 2, y, NAME, color="#fff6e0", anchor="top", max_width=W - 140)
            y += NAME + 14
        for note in notes:
            text(c, note, W / 2, y, NOTE, color=(1, 0.95, 0.85, 0.75), anchor="top", max_width=W - 140)
            y += NOTE + 10
        y += GAP
    if closing:
        star(c, W / 2, y + 6, 10, 4.2)
        paint(c, fill="#ffd98a")
        y += 26
        text(c, closing[0], W / 2, y, 30, color="#ffd98a", anchor="top", max_width=W - 140)
        y += 44
        if closing[1]:
            text(c, closing[1], W / 2, y, 24, color=(1, 0.95, 0.85, 0.85), anchor="top", max_width=W - 140)
    text(c, "轻触画面返回", W / 2, 1050, 24, color=(1, 0.95, 0.85, 0.8))
    return p


add("bg/stuff.png", credits)


# ---------------------------------------------------------------- endings

def ending_picture(g, page):
    pages = ending_pages().get(g)
    if pages and page < len(pages) and pages[page].strip():
        body = pages[page]
    else:
        if read_text("endings.txt"):
            warn("endings.txt has no page %d for guest %d; drawing a placeholder" % (page + 1, g))
        body = ["那一夜的关东煮，\n格外温暖。", "后来的事，\n就留给下一个夜晚吧。"][page]
    p = Pic(640, 960)
    c = p.ctx
    d = people.GUESTS[g]
    tint = d["c1"]
    if page == 0:
        # the guest, happy, under the stall's light
        c.set_source(vgrad(0, 960, [(0, "#10123a"), (0.5, mix("#2c2f78", tint, 0.25)), (1, "#1d2062")]))
        c.paint()
        rnd = seeded("ending%d" % g)
        for _ in range(60):
            c.arc(rnd.uniform(0, 640), rnd.uniform(0, 420), rnd.choice([0.8, 1.2, 1.8]), 0, 2 * math.pi)
            paint(c, fill=(1, 0.97, 0.85, rnd.uniform(0.4, 1)))
        glow(c, 320, 420, 320, GLOW, 0.45)
        for x in (90, 550):
            icons.lantern(c, x, 120, 90)
        people.draw_person(c, d, 3, 320 - 110 * 1.5, 40, 1.5)
        # the counter hides the figure's cut-off lower edge
        c.rectangle(-4, 470, 648, 20)
        paint(c, fill="#d8a068", stroke=INK, lw=3)
        c.rectangle(-4, 490, 648, 60)
        paint(c, fill=vgrad(490, 550, [(0, "#9a6238"), (1, "#6a3e20")]), stroke=INK, lw=3)
        rrect(c, 40, 570, 560, 360, 24)
        paint(c, fill=(0.05, 0.04, 0.15, 0.6), stroke=(0.91, 0.71, 0.42, 0.8), lw=3)
        text(c, body, 320, 750, 30, color="#fff1c8", width=500, spacing=12, max_height=330)
    else:
        c.set_source(vgrad(0, 960, [(0, "#1d2062"), (1, "#10123a")]))
        c.paint()
        glow(c, 320, 900, 380, GLOW, 0.3)
        rrect(c, 40, 60, 560, 700, 24)
        paint(c, fill=(0.05, 0.04, 0.15, 0.55), stroke=(0.91, 0.71, 0.42, 0.8), lw=3)
        text(c, body, 320, 410, 30, color="#fff1c8", width=500, spacing=12, max_height=660)
        people.draw_person(c, people.OWNER, 1, 320 - 55, 700, 0.5)
        text(c, "～ 完 ～", 320, 915, 34, color="#ffd98a", outline="#14163d", ow=3)
    return p


for _g in range(12):
    for _k in range(2):
        add("bg/bg05_%02d_%02d.png" % (_g + 1, _k + 1), (lambda g, k: (lambda: ending_picture(g, k)))(_g, _k))
