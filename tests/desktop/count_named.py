#!/usr/bin/python3
"""Counts, for each step page, the controls a user acts on that are on screen in the
accessibility tree, with and without a name. A measurement for the notes, not a test:

    PICTAVO_PROGRAM=build/bin/pictavo PICTAVO_APP_FOLDER=build/data \\
        /usr/bin/python3 tests/desktop/count_named.py
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pictavo_desktop as pd  # noqa: E402

ACTIONABLE = {"push button", "toggle button", "check box", "radio button", "combo box", "text",
              "password text", "spin button", "slider", "link", "list item", "page tab",
              "menu item", "tree item", "table cell", "list", "tree", "table", "scroll bar"}
STEPS = [("Photo", "Step 1 : Organize and edit photos"),
         ("Theme", "Step 2 : Select slideshow theme and flash settings"),
         ("Publish", "Step 3 : Build slideshow, upload or burn disc")]


def count(program, window):
    named, unnamed, examples = 0, 0, []
    for node in program.walk(window):
        try:
            role = node.getRoleName()
            if role not in ACTIONABLE or role == "scroll bar":
                continue
            if not program.is_showing(node):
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
                examples.append(role)
        except Exception:
            continue
    return named, unnamed, examples


def main():
    rows = []
    with pd.Desktop() as desktop:
        pictures = os.path.join(desktop.home, "Pictures")
        pd.make_photos(pictures, ["one.jpg", "two.jpg"])
        program = desktop.start_program()
        window = program.window(pd.MAIN_TITLE)
        for page, button in STEPS:
            step = program.find("push button", button)
            if not program.is_showing(step):
                continue
            program.press(step)
            # The current step's button is drawn disabled.
            program.wait(lambda: (step.clear_cache() or True) and
                         not step.getState().contains(pd.pyatspi.STATE_ENABLED), what=page)
            named, unnamed, examples = count(program, window)
            rows.append((page, named, unnamed, sorted(set(examples))))
        program.menu("File", "Exit")
        program.answer_questions_until_exit()
    print("| step page | named controls | without a name |")
    print("|---|---|---|")
    for page, named, unnamed, examples in rows:
        extra = f" ({', '.join(examples)})" if examples else ""
        print(f"| {page} | {named} | {unnamed}{extra} |")


if __name__ == "__main__":
    main()
