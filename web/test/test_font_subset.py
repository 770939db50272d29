#!/usr/bin/python3
"""Every character of every text the game can show is in the page's cut-down
font: each string literal of the game's sources (its text tables, menus,
notices, the platform side's stand-ins), checked against the font's own map.

    /usr/bin/python3 web/test/test_font_subset.py [FONT]   (default: the last web build's)
"""
import pathlib
import re
import sys
import unittest

from fontTools.ttLib import TTFont

ROOT = pathlib.Path(__file__).resolve().parents[2]
FONT = ROOT / "build-web/stage/rest/custom-fonts/NotoSansCJKsc-Medium.otf"
SOURCES = ("Classes", "jni", "desktop/driver")
# A C++ string literal, with its escapes.
LITERAL = re.compile(r'"((?:[^"\\\n]|\\.)*)"')


def shown_characters():
    chars = {}
    for top in SOURCES:
        for p in sorted((ROOT / top).rglob("*.[ch]*")):
            if p.suffix not in (".cpp", ".h"):
                continue
            for lit in LITERAL.findall(p.read_text(encoding="utf-8")):
                for c in re.sub(r"\\.", "", lit):
                    if c.isprintable() and not c.isspace():
                        chars.setdefault(c, "%s" % p.relative_to(ROOT))
    return chars


class FontSubset(unittest.TestCase):
    def test_every_shown_character_has_a_glyph(self):
        font = TTFont(str(FONT))
        cmap = font.getBestCmap()
        chars = shown_characters()
        self.assertGreater(len([c for c in chars if ord(c) > 0x2E80]), 500, "the game's Chinese texts were found")
        missing = sorted((c, f) for c, f in chars.items() if ord(c) not in cmap)
        self.assertEqual(missing, [], "characters the font lacks (first from): %s" % missing[:20])

    def test_it_is_cut_down(self):
        self.assertLess(FONT.stat().st_size, 2_000_000)


if __name__ == "__main__":
    if len(sys.argv) > 1 and not sys.argv[1].startswith("-"):
        FONT = pathlib.Path(sys.argv.pop(1))
    unittest.main()
