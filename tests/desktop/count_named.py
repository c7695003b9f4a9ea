#!/usr/bin/python3
"""For each step page, the controls a user acts on that are on screen in the accessibility
tree: how many have a name, and whether each name starts with what the eye reads on the
control while its tooltip is its description. Prints a table and every fault; exits with 1
when there is one (the scenario test_named_controls.py runs it):

    PICTAVO_PROGRAM=build/bin/pictavo PICTAVO_APP_FOLDER=build/data \\
        /usr/bin/python3 tests/desktop/count_named.py

What the eye reads comes from outside the program's answers where it can:
- a button of a picture strip (a tool bar) reads the words its picture draws inside the
  button (the skin SVG of the strip's size in the program folder); a button whose picture
  draws no words is named by its tooltip;
- an edit field reads the label linked to it;
- other controls read their own text, which Qt makes their name unless the program names
  them otherwise: a control named by its tooltip is a fault, unless its face shows a symbol
  and no words (PICTURE_ONLY).
Every control (not a list's item) with a description is hovered: the tooltip that shows is
its description.
"""

import os
import re
import sys
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pictavo_desktop as pd  # noqa: E402

ACTIONABLE = {"push button", "toggle button", "check box", "radio button", "combo box", "text",
              "password text", "spin button", "slider", "link", "list item", "page tab",
              "menu item", "tree item", "table cell", "list", "tree", "table", "scroll bar"}
# Parts of a list, tree or table: named by their text; their descriptions are item data.
ITEMS = {"list item", "tree item", "table cell"}
# The step bar's buttons, as their pictures read.
STEPS = [("Photo", "1 Photos Organize and edit"),
         ("Theme", "2 Theme Style, music, settings"),
         ("Publish", "3 Publish Build, upload or burn")]
# Buttons whose face is a symbol ("..."), not words: their tooltip names them.
PICTURE_ONLY = {"Click this button to select output folder"}

_SVG = "{http://www.w3.org/2000/svg}"


# -- the words the strips' pictures draw ---------------------------------------------------
def _transform(text, point):
    """`point` through an SVG transform list (translate, scale, matrix)."""
    x, y = point
    items = re.findall(r"(\w+)\s*\(([^)]*)\)", text or "")
    for kind, args in reversed(items):
        v = [float(a) for a in re.findall(r"[-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?", args)]
        if kind == "translate" and v:
            x, y = x + v[0], y + (v[1] if len(v) > 1 else 0.0)
        elif kind == "scale" and v:
            x, y = x * v[0], y * (v[1] if len(v) > 1 else v[0])
        elif kind == "matrix" and len(v) == 6:
            x, y = v[0] * x + v[2] * y + v[4], v[1] * x + v[3] * y + v[5]
    return x, y


def picture_words(path):
    """(width, height) of an SVG picture and its drawn texts as (x, y, words)."""
    root = ET.parse(path).getroot()
    size = (round(float(root.get("width", "0"))), round(float(root.get("height", "0"))))
    words = []

    def visit(node, chain):
        tag = node.tag.replace(_SVG, "")
        if tag in ("defs", "symbol", "clipPath", "mask", "pattern", "title", "desc"):
            return
        if node.get("display") == "none" or node.get("visibility") == "hidden":
            return
        chain = chain + [node.get("transform")]
        if tag == "text":
            point = (float(re.split(r"[ ,]+", node.get("x", "0").strip())[0]),
                     float(re.split(r"[ ,]+", node.get("y", "0").strip())[0]))
            for t in reversed(chain):
                point = _transform(t, point)
            text = " ".join("".join(node.itertext()).split())
            if text:
                words.append((point[0], point[1], text))
            return
        for child in node:
            visit(child, chain)

    visit(root, [])
    return size, words


def strip_pictures(folder):
    """The skin pictures by size: {(w, h): [words of each picture of that size]}."""
    by_size = {}
    skin = os.path.join(folder, "skin")
    for name in sorted(os.listdir(skin)):
        if name.endswith(".svg"):
            size, words = picture_words(os.path.join(skin, name))
            by_size.setdefault(size, []).append(words)
    return by_size


def extents(node):
    box = node.queryComponent().getExtents(pd.pyatspi.DESKTOP_COORDS)
    return box.x, box.y, box.width, box.height


def drawn_on(pictures, button, strip):
    """The words the strip's picture draws inside `button`; None when the picture is not
    known or its versions disagree."""
    sx, sy, sw, sh = extents(strip)
    bx, by, bw, bh = extents(button)
    found = set()
    for words in pictures.get((sw, sh), []):
        inside = tuple(sorted(t for x, y, t in words
                              if bx - sx <= x < bx - sx + bw and by - sy <= y < by - sy + bh))
        found.add(inside)
    return next(iter(found)) if len(found) == 1 else None


# -- the checks ----------------------------------------------------------------------------
def faults_of(node, role, pictures):
    """What is wrong with the name and description of one control, as sentences."""
    name, description = node.name or "", node.description or ""
    what = f"{role} {name!r}"
    if not name:
        return [f"{what}: no name"]
    parent = node.parent
    if role == "push button" and parent is not None and parent.getRoleName() == "tool bar":
        words = drawn_on(pictures, node, parent)
        if words is None:
            return [f"{what}: no picture of its strip's size to read"]
        if not words:
            return [] if name == description else [f"{what}: shows a picture only, so its "
                                                   f"tooltip {description!r} names it"]
        faults = []
        if not any(name.startswith(w) for w in words):
            faults.append(f"{what}: does not start with the words it shows {list(words)}")
        faults += [f"{what}: leaves out {w!r}, which it shows" for w in words if w not in name]
        if not description or description == name:
            faults.append(f"{what}: its tooltip is not its description ({description!r})")
        return faults
    if role in ("text", "password text", "spin button"):
        labels = [lab.strip() for lab in pd.labelled_by(node) if lab.strip()]
        if labels and not any(name.startswith(lab) for lab in labels):
            return [f"{what}: does not start with its label {labels[0]!r}"]
        return []
    if role in ("push button", "toggle button", "check box", "radio button", "page tab", "link"):
        if description and name == description and name not in PICTURE_ONLY:
            return [f"{what}: named by its tooltip, not by what it shows"]
    return []


def tooltip_shown(program, node, away):
    """Hovers `node` and returns the text of the tooltip that shows."""
    desktop = program.desktop

    def tips():
        return [w for w in program.windows()
                if w.getRoleName() == "tool tip" and program.is_showing(w)]

    desktop.move_pointer(*away)
    program.wait(lambda: not tips(), what="no tooltip")
    desktop.move_pointer(*program.centre(node))
    tip = program.wait(lambda: next(iter(tips()), None), what=f"the tooltip of {node.name!r}")
    return tip.name


def check(program, window, pictures, hovered):
    """(named, unnamed, faults) for the controls on screen in `window`."""
    named, unnamed, faults = 0, 0, []
    described = []
    for node in program.walk(window):
        try:
            role = node.getRoleName()
            if role not in ACTIONABLE or role == "scroll bar":
                continue
            if not program.is_showing(node):
                continue
            # An item view reports its items on screen while the view itself is hidden.
            if role in ITEMS and not program.is_showing(node.parent):
                continue
            # Cells of a details view beyond its first column carry values (size, type,
            # date), not names.
            if role == "table cell" and node.parent.getRoleName() == "tree":
                table = node.parent.queryTable()
                if table.getColumnAtIndex(node.getIndexInParent()) > 0:
                    continue
            if node.name:
                named += 1
            else:
                unnamed += 1
            faults += faults_of(node, role, pictures)
            if node.description and role not in ITEMS and (role, node.name) not in hovered:
                described.append(node)
        except Exception:
            continue
    # The status bar shows no tooltip: the pointer rests there between hovers.
    away = program.centre(program.find("status bar", root=window))
    for node in described:
        hovered.add((node.getRoleName(), node.name))
        shown = tooltip_shown(program, node, away)
        if shown != node.description:
            faults.append(f"{node.getRoleName()} {node.name!r}: its tooltip {shown!r} is not "
                          f"its description {node.description!r}")
    return named, unnamed, faults


def run(desktop):
    """Starts the program, visits the three steps; the table rows and the faults."""
    folder = os.environ.get("PICTAVO_APP_FOLDER") or os.path.join(
        os.path.dirname(os.path.dirname(os.path.abspath(os.environ["PICTAVO_PROGRAM"]))),
        "data")
    pictures = strip_pictures(folder)
    rows, faults, hovered = [], [], set()
    pd.make_photos(os.path.join(desktop.home, "Pictures"), ["one.jpg", "two.jpg"])
    program = desktop.start_program()
    window = program.window(pd.MAIN_TITLE)
    program.keyboard_to_main_window()  # tooltips show over the active window only
    for page, button in STEPS:
        step = program.find("push button", button)
        program.press(step)
        # The current step's button is drawn disabled.
        program.wait(lambda: (step.clear_cache() or True) and
                     not step.getState().contains(pd.pyatspi.STATE_ENABLED), what=page)
        named, unnamed, found = check(program, window, pictures, hovered)
        rows.append((page, named, unnamed))
        faults += [f"{page} step: {f}" for f in found]
    program.menu("File", "Exit")
    program.answer_questions_until_exit()
    return rows, faults


def main():
    with pd.Desktop() as desktop:
        rows, faults = run(desktop)
    print("| step page | named controls | without a name |")
    print("|---|---|---|")
    for page, named, unnamed in rows:
        print(f"| {page} | {named} | {unnamed} |")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
