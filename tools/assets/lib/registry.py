"""Name -> drawing function for every picture; filled by the drawing modules."""
PICTURES = {}


def picture(*names):
    def deco(fn):
        for n in names:
            PICTURES[n] = fn
        return fn
    return deco


def add(name, fn):
    PICTURES[name] = fn


from lib import ui, food, people, scenes, pages  # noqa: E402,F401
