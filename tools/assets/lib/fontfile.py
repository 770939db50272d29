"""The game's font: the SC face of Noto Sans CJK Medium, taken out of Debian's collection."""
import os
import shutil

COLLECTION = "/usr/share/fonts/opentype/noto/NotoSansCJK-Medium.ttc"
COPYRIGHT = "/usr/share/doc/fonts-noto-cjk/copyright"
NAME = "NotoSansCJKsc-Medium.otf"


def build(out_dir):
    from fontTools.ttLib import TTCollection

    os.makedirs(out_dir, exist_ok=True)
    target = os.path.join(out_dir, NAME)
    tmp = target + ".tmp"
    coll = TTCollection(COLLECTION, lazy=True)
    face = None
    for f in coll.fonts:
        if f["name"].getDebugName(6) == "NotoSansCJKsc-Medium":
            face = f
            break
    if face is None:
        raise SystemExit("fontfile: no NotoSansCJKsc-Medium face in " + COLLECTION)
    # Keep the head table's dates as shipped, so the file is byte-stable.
    face.recalcTimestamp = False
    face.save(tmp, reorderTables=True)
    os.replace(tmp, target)
    shutil.copyfile(COPYRIGHT, os.path.join(out_dir, "NotoSansCJKsc-Medium.LICENSE.txt"))
    return target
