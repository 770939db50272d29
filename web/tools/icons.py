#!/usr/bin/python3
"""The home-screen icons of the page: the stall's pot under its lantern on the
night sky, drawn with the asset generator's own pictograms, in the sizes
browsers ask for (192 and 512, and 180 for the touch icon).

    icons.py OUT_DIR
"""
import os
import sys

import cairo

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "assets"))
from lib import icons  # noqa: E402
from lib.canvas import paint, rrect, vgrad  # noqa: E402

SIZES = (180, 192, 512)


def draw(size):
    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, size, size)
    c = cairo.Context(surface)
    c.scale(size / 512.0, size / 512.0)
    # Full bleed: a maskable icon's platform cuts its own shape.
    rrect(c, 0, 0, 512, 512, 0)
    paint(c, fill=vgrad(0, 512, [(0, "#1b2340"), (1, "#3a2a3a")]))
    icons.lantern(c, 256, 150, 150)
    icons.pot(c, 256, 340, 300)
    return surface


def main():
    out = sys.argv[1]
    for size in SIZES:
        draw(size).write_to_png(os.path.join(out, "icon-%d.png" % size))


if __name__ == "__main__":
    main()
