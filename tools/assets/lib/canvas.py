"""Drawing helpers shared by every picture: surfaces, shapes, gradients, text.

Text goes through Pango with the game's own font (Noto Sans CJK SC Medium);
the generator points fontconfig at Resources/custom-fonts before this module
is imported, so no system font can slip in.
"""
import math
import random

import cairo
import gi

gi.require_version("Pango", "1.0")
gi.require_version("PangoCairo", "1.0")
from gi.repository import Pango, PangoCairo  # noqa: E402

FONT = "Noto Sans CJK SC Medium"


def rgb(hexstr, a=1.0):
    h = hexstr.lstrip("#")
    return (int(h[0:2], 16) / 255.0, int(h[2:4], 16) / 255.0, int(h[4:6], 16) / 255.0, a)


def mix(c1, c2, t):
    c1 = rgb(c1) if isinstance(c1, str) else c1
    c2 = rgb(c2) if isinstance(c2, str) else c2
    return tuple(c1[i] * (1 - t) + c2[i] * t for i in range(4))


def col(c):
    return rgb(c) if isinstance(c, str) else c


# Palette: a night stall lit by lanterns.
INK = "#2b1a12"          # outline brown-black
NIGHT0 = "#10123a"
NIGHT1 = "#232a6e"
NIGHT2 = "#3d3f8f"
LANTERN = "#d9442f"
GLOW = "#ffb347"
GLOW2 = "#ffe1a0"
WOOD0 = "#5e3a20"
WOOD1 = "#8b5a32"
WOOD2 = "#b27a45"
PAPER = "#fbf1dc"
PAPER2 = "#f1dfb8"
BROTH = "#d89a45"
CREAM = "#fff6e2"


class Pic:
    """One ARGB picture of a fixed size with a cairo context on it."""

    def __init__(self, w, h):
        self.w, self.h = w, h
        self.surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, w, h)
        self.ctx = cairo.Context(self.surface)
        self.ctx.set_line_join(cairo.LINE_JOIN_ROUND)
        self.ctx.set_line_cap(cairo.LINE_CAP_ROUND)

    def save(self, path):
        self.surface.flush()
        self.surface.write_to_png(path)

    def flatten_on_black(self):
        """Makes the picture opaque as it looks drawn over black by the game's
        renderer: each channel of the PNG's pixel times its alpha, shifted
        down by 8 (a solid pixel stays, a clear one goes black). The channels
        are those the PNG writer would store: unpremultiplied and rounded."""
        self.surface.flush()
        data = self.surface.get_data()
        px = bytearray(data)
        for i in range(0, len(px), 4):
            a = px[i + 3]
            if a == 255:
                continue
            if a == 0:
                px[i] = px[i + 1] = px[i + 2] = 0
            else:
                for k in range(3):
                    px[i + k] = ((px[i + k] * 255 + a // 2) // a * a) >> 8
            px[i + 3] = 255
        data[:] = bytes(px)
        self.surface.mark_dirty()
        return self


# ---------------------------------------------------------------- shapes

def rrect(ctx, x, y, w, h, r):
    r = min(r, w / 2, h / 2)
    ctx.new_sub_path()
    ctx.arc(x + w - r, y + r, r, -math.pi / 2, 0)
    ctx.arc(x + w - r, y + h - r, r, 0, math.pi / 2)
    ctx.arc(x + r, y + h - r, r, math.pi / 2, math.pi)
    ctx.arc(x + r, y + r, r, math.pi, 3 * math.pi / 2)
    ctx.close_path()


def ellipse(ctx, cx, cy, rx, ry):
    ctx.save()
    ctx.translate(cx, cy)
    ctx.scale(max(rx, 0.01), max(ry, 0.01))
    ctx.new_sub_path()
    ctx.arc(0, 0, 1, 0, 2 * math.pi)
    ctx.restore()


def poly(ctx, pts, close=True):
    ctx.move_to(*pts[0])
    for p in pts[1:]:
        ctx.line_to(*p)
    if close:
        ctx.close_path()


def smooth(ctx, pts, close=True, tension=0.5):
    """Catmull-Rom curve through the points."""
    n = len(pts)
    if n < 3:
        poly(ctx, pts, close)
        return
    ctx.move_to(*pts[0])
    rng = range(n) if close else range(n - 1)
    for i in rng:
        p0 = pts[(i - 1) % n] if (close or i > 0) else pts[i]
        p1 = pts[i]
        p2 = pts[(i + 1) % n]
        p3 = pts[(i + 2) % n] if (close or i + 2 < n) else p2
        c1 = (p1[0] + (p2[0] - p0[0]) * tension / 3, p1[1] + (p2[1] - p0[1]) * tension / 3)
        c2 = (p2[0] - (p3[0] - p1[0]) * tension / 3, p2[1] - (p3[1] - p1[1]) * tension / 3)
        ctx.curve_to(c1[0], c1[1], c2[0], c2[1], p2[0], p2[1])
    if close:
        ctx.close_path()


def paint(ctx, fill=None, stroke=None, lw=3.0):
    """Fill then stroke the current path."""
    if fill is not None:
        if isinstance(fill, cairo.Pattern):
            ctx.set_source(fill)
        else:
            ctx.set_source_rgba(*col(fill))
        if stroke is not None:
            ctx.fill_preserve()
        else:
            ctx.fill()
    if stroke is not None:
        ctx.set_source_rgba(*col(stroke))
        ctx.set_line_width(lw)
        ctx.stroke()
    ctx.new_path()


def vgrad(y0, y1, stops):
    g = cairo.LinearGradient(0, y0, 0, y1)
    for t, c in stops:
        g.add_color_stop_rgba(t, *col(c))
    return g


def hgrad(x0, x1, stops):
    g = cairo.LinearGradient(x0, 0, x1, 0)
    for t, c in stops:
        g.add_color_stop_rgba(t, *col(c))
    return g


def rgrad(cx, cy, r0, r1, stops):
    g = cairo.RadialGradient(cx, cy, r0, cx, cy, r1)
    for t, c in stops:
        g.add_color_stop_rgba(t, *col(c))
    return g


def glow(ctx, cx, cy, r, c, a=0.6):
    cc = col(c)
    ctx.set_source(rgrad(cx, cy, 0, r, [(0, (cc[0], cc[1], cc[2], a)), (1, (cc[0], cc[1], cc[2], 0))]))
    ctx.arc(cx, cy, r, 0, 2 * math.pi)
    ctx.fill()


def star(ctx, cx, cy, r_out, r_in, n=5, rot=-math.pi / 2):
    pts = []
    for i in range(2 * n):
        r = r_out if i % 2 == 0 else r_in
        a = rot + i * math.pi / n
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    poly(ctx, pts)


def caption(name, default, index=None):
    """The wording the content writer proposed in text/captions.txt, else the default."""
    import os
    path = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "text", "captions.txt")
    if os.path.exists(path):
        with open(path, encoding="utf-8") as f:
            for line in f:
                if line.startswith("#") or "\t" not in line:
                    continue
                key, val = line.rstrip("\n").split("\t", 1)
                if key.strip() == name and val.strip():
                    parts = [p.strip() for p in val.split(" / ")]
                    if index is None:
                        return parts[0]
                    if index < len(parts):
                        return parts[index]
    return default


def seeded(key):
    """A random source fixed by a name, so every run draws the same scatter."""
    h = 0
    for ch in key:
        h = (h * 131 + ord(ch)) & 0xFFFFFFFF
    return random.Random(h)


def wood_grain(ctx, x, y, w, h, base=WOOD1, dark=WOOD0, key="wood", lines=None, vertical=False):
    """Flat wood: a base colour with soft grain strokes, clipped to the box."""
    rnd = seeded(key)
    ctx.save()
    ctx.rectangle(x, y, w, h)
    ctx.clip()
    ctx.set_source_rgba(*col(base))
    ctx.paint()
    d = col(dark)
    n = lines or max(3, int((w if vertical else h) / 9))
    for i in range(n):
        ctx.set_source_rgba(d[0], d[1], d[2], 0.18 + 0.12 * rnd.random())
        ctx.set_line_width(1.0 + rnd.random() * 1.6)
        if vertical:
            gx = x + (i + rnd.random()) * w / n
            ctx.move_to(gx, y)
            ctx.curve_to(gx + rnd.uniform(-5, 5), y + h * 0.33, gx + rnd.uniform(-5, 5), y + h * 0.66, gx + rnd.uniform(-3, 3), y + h)
        else:
            gy = y + (i + rnd.random()) * h / n
            ctx.move_to(x, gy)
            ctx.curve_to(x + w * 0.33, gy + rnd.uniform(-4, 4), x + w * 0.66, gy + rnd.uniform(-4, 4), x + w, gy + rnd.uniform(-2, 2))
        ctx.stroke()
    ctx.restore()


# ---------------------------------------------------------------- text

def _layout(ctx, text, size, width=None, align="center", spacing=0, weight=None):
    layout = PangoCairo.create_layout(ctx)
    fo = cairo.FontOptions()
    fo.set_antialias(cairo.ANTIALIAS_GRAY)
    fo.set_hint_style(cairo.HINT_STYLE_NONE)
    fo.set_hint_metrics(cairo.HINT_METRICS_OFF)
    PangoCairo.context_set_font_options(layout.get_context(), fo)
    desc = Pango.FontDescription.from_string(FONT)
    desc.set_absolute_size(size * Pango.SCALE)
    layout.set_font_description(desc)
    if width is not None:
        layout.set_width(int(width * Pango.SCALE))
        layout.set_wrap(Pango.WrapMode.WORD_CHAR)
    layout.set_alignment({"left": Pango.Alignment.LEFT, "center": Pango.Alignment.CENTER,
                          "right": Pango.Alignment.RIGHT}[align])
    if spacing:
        layout.set_spacing(int(spacing * Pango.SCALE))
    layout.set_text(text, -1)
    return layout


def text_size(ctx, text, size, width=None, spacing=0):
    lay = _layout(ctx, text, size, width, spacing=spacing)
    _, log = lay.get_pixel_extents()
    return log.width, log.height


def text(ctx, s, x, y, size, color=INK, anchor="center", outline=None, ow=4.0, width=None,
         align=None, spacing=0, shadow=None, max_width=None, max_height=None):
    """Draw s with its box anchored at (x, y).

    anchor: "center", "left" (x = left edge, y = vertical centre), "right", "top" (x = centre,
    y = top edge) or "topleft". max_width shrinks the type until one line fits.
    """
    if align is None:
        align = "left" if anchor in ("left", "topleft") else ("right" if anchor == "right" else "center")
    lay = _layout(ctx, s, size, width, align, spacing)
    _, log = lay.get_pixel_extents()
    while ((max_width and log.width > max_width) or (max_height and log.height > max_height)) and size > 8:
        size -= 1
        spacing = spacing * 0.95
        lay = _layout(ctx, s, size, width, align, spacing)
        _, log = lay.get_pixel_extents()
    w, h = log.width, log.height
    if width is not None:
        w = width
    if anchor == "center":
        ox, oy = x - w / 2, y - h / 2
    elif anchor == "left":
        ox, oy = x, y - h / 2
    elif anchor == "right":
        ox, oy = x - w, y - h / 2
    elif anchor == "top":
        ox, oy = x - w / 2, y
    else:
        ox, oy = x, y
    ox -= log.x if width is None else 0
    oy -= log.y
    ctx.save()
    if shadow is not None:
        ctx.move_to(ox + 2, oy + 3)
        PangoCairo.layout_path(ctx, lay)
        ctx.set_source_rgba(*col(shadow))
        if outline is not None:
            ctx.set_line_width(ow * 2)
            ctx.stroke_preserve()
        ctx.fill()
    ctx.move_to(ox, oy)
    PangoCairo.layout_path(ctx, lay)
    if outline is not None:
        ctx.set_source_rgba(*col(outline))
        ctx.set_line_width(ow * 2)
        ctx.stroke_preserve()
    ctx.set_source_rgba(*col(color))
    ctx.fill()
    ctx.restore()
    return w, h
