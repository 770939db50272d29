"""The characters the game can put on the screen: every character of the
sources its texts live in (the game, its content tables, the platform side
the page plays), and printable ASCII for the numbers and names it formats."""
import pathlib

TEXT_ROOTS = ("Classes", "jni", "desktop/driver", "engine/src")
SUFFIXES = (".cpp", ".h")


def game_characters(root):
    chars = {chr(c) for c in range(0x20, 0x7F)}
    for top in TEXT_ROOTS:
        for p in sorted(pathlib.Path(root, top).rglob("*")):
            if p.suffix in SUFFIXES:
                chars |= {c for c in p.read_text(encoding="utf-8") if ord(c) > 0x7F}
    # The full-width space and the line break the layout uses.
    chars.add("\u3000")
    return chars
