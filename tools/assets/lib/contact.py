"""Overview pictures of everything drawn: one contact sheet, plus one per folder for close looks."""
import math
import os

import cairo

from lib.canvas import Pic, text, rrect, paint


def _sheet(names, drawable, out, cell, cols, title):
    rows = int(math.ceil(len(names) / float(cols)))
    lab = 18
    p = Pic(cols * cell, rows * (cell + lab) + 40)
    c = p.ctx
    c.set_source_rgb(0.16, 0.16, 0.2)
    c.paint()
    text(c, title, 10, 20, 20, color="#ffffff", anchor="left")
    for k, n in enumerate(names):
        x, y = (k % cols) * cell, 40 + (k // cols) * (cell + lab)
        # checkerboard so transparency shows
        c.save()
        c.rectangle(x + 2, y + 2, cell - 4, cell - 4)
        c.clip()
        for i in range(0, cell, 16):
            for j in range(0, cell, 16):
                c.set_source_rgb(*((0.45, 0.45, 0.5) if (i + j) // 16 % 2 else (0.55, 0.55, 0.6)))
                c.rectangle(x + i, y + j, 16, 16)
                c.fill()
        img = cairo.ImageSurface.create_from_png(os.path.join(drawable, n))
        w, h = img.get_width(), img.get_height()
        s = min((cell - 8) / float(w), (cell - 8) / float(h), 1.0)
        c.translate(x + (cell - w * s) / 2, y + (cell - h * s) / 2)
        c.scale(s, s)
        c.set_source_surface(img, 0, 0)
        c.get_source().set_filter(cairo.FILTER_GOOD)
        c.paint()
        c.restore()
        text(c, n.split("/")[-1], x + cell / 2, y + cell + 8, 11, color="#dddddd", max_width=cell - 4)
    os.makedirs(os.path.dirname(out), exist_ok=True)
    p.save(out)


def build(manifest, drawable, out):
    names = [it[1] for it in manifest if it[0] == "png"]
    _sheet(names, drawable, out, 112, 16, "all pictures (%d)" % len(names))
    groups = {}
    for n in names:
        groups.setdefault(n.split("/")[0] if "/" in n else "kex", []).append(n)
    base = os.path.join(os.path.dirname(out), "sheets")
    for g, ns in groups.items():
        cell = 300 if g in ("bg",) else 240
        _sheet(ns, drawable, os.path.join(base, g + ".png"), cell, 6 if g != "chara" else 8, g)
