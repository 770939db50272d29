#!/usr/bin/python3
"""Cuts the CJK font to the glyphs of the game's texts (16 MB to about 1 MB).

    subset_font.py ROOT IN.otf OUT.otf
"""
import os
import sys

from fontTools import subset

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from game_text import game_characters  # noqa: E402


def main():
    root, src, dst = sys.argv[1:4]
    chars = game_characters(root)
    options = subset.Options()
    options.layout_features = ["*"]
    options.name_IDs = ["*"]
    options.notdef_outline = True
    font = subset.load_font(src, options)
    s = subset.Subsetter(options)
    s.populate(unicodes=[ord(c) for c in chars])
    s.subset(font)
    subset.save_font(font, dst, options)


if __name__ == "__main__":
    main()
