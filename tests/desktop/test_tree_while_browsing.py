#!/usr/bin/python3
"""The accessibility tree can be read at any moment: the whole tree is read again and again
while the explorer changes folders, thumbnails load and files appear in the listed folder.
(A screen reader doing this crashed the program in the explorer's file list.)"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pictavo_desktop as pd  # noqa: E402

ROUNDS = 2


def read_everything(program):
    """Reads every node's role, name, state and place, as a screen reader does."""
    count = 0
    for window in program.windows():
        for node in program.walk(window):
            try:
                node.getRoleName()
                node.name
                node.queryComponent().getExtents(pd.pyatspi.DESKTOP_COORDS)
                count += 1
            except Exception:
                pass  # a node that went away while being read
    return count


def main():
    with pd.Desktop() as desktop:
        pictures = os.path.join(desktop.home, "Pictures")
        folders = [f"set{i}" for i in range(3)]
        for i, name in enumerate(folders):
            pd.make_photos(os.path.join(pictures, name),
                           [f"p{j:02d}.jpg" for j in range(12)], size=(320, 240))
        pd.make_photos(pictures, [f"top{j:02d}.jpg" for j in range(12)], size=(320, 240))
        program = desktop.start_program()
        program.window(pd.MAIN_TITLE)
        # From the first moment: the start folder lists and its thumbnails load.
        for _ in range(3):
            read_everything(program)
        photos = program.find("list", "Photos")

        for round_ in range(ROUNDS):
            name = folders[round_ % len(folders)]
            program.click(program.find("list item", name, root=photos), double=True)
            # Read while the folder lists and its thumbnails load, and while new files come.
            for k in range(2):
                read_everything(program)
                pd.make_photos(os.path.join(pictures, name), [f"new{round_}_{k}.jpg"])
                read_everything(program)
            pd.open_by_double_click(
                program, lambda: program.find("list item", name, root=photos),
                lambda: program.find_all("list item", "p00.jpg", root=photos),
                what=f"the photos of {name}", clicked=True)
            read_everything(program)
            pd.open_by_double_click(
                program, lambda: program.find("list item", "..", root=photos),
                lambda: program.find_all("list item", folders[0], root=photos),
                what="the pictures folder again")
            read_everything(program)
        assert read_everything(program) > 0
        program.menu("File", "Exit")
        program.answer_questions_until_exit()
    print("ok")


if __name__ == "__main__":
    main()
