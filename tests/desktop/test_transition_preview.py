#!/usr/bin/python3
"""The program started as tools/run starts it (no web engine flags, no program folder in the
environment; as root on a fresh machine): the photo step's "Transitions" tab shows the
transition preview playing, the landscape giving way to the sunset and back, and the program
goes on to exit normally. As root the log says once that the web engine runs without its
sandbox."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pictavo_desktop as pd  # noqa: E402

# What a user's shell does not have: the flags and folder the other tests give the program.
NOT_IN_A_SHELL = ("QTWEBENGINE_CHROMIUM_FLAGS", "QTWEBENGINE_DISABLE_SANDBOX",
                  "PICTAVO_APP_FOLDER")
SANDBOX_NOTE = "the movie views' web engine runs without its sandbox"


def picture_of(desktop, view):
    """What the preview shows: "landscape" (mostly a blue sky), "sunset" (mostly an orange
    sky) or None (neither: the view's own colour, the letterbox, or the middle of an
    effect)."""
    box = view.queryComponent().getExtents(pd.pyatspi.DESKTOP_COORDS)
    if box.width < 30 or box.height < 30:
        return None
    rows = desktop.grab(box.x, box.y, box.width, box.height, step=2)
    blue = orange = 0
    for row in rows:
        for r, g, b in row:
            if b > r + 50 and b > 120:
                blue += 1
            elif r > b + 80 and r > 150:
                orange += 1
    total = sum(len(row) for row in rows)
    if blue + orange < total // 10:
        return None
    if blue >= 4 * orange:
        return "landscape"
    if orange >= 4 * blue:
        return "sunset"
    return None


def main():
    with pd.Desktop() as desktop:
        program = desktop.start_program(without=NOT_IN_A_SHELL)
        program.window(pd.MAIN_TITLE)

        # The tab is found by what it reads; its tooltip describes it.
        tab = program.find("push button", "Transitions")
        assert tab.description == "Show transition effect panel", tab.description
        program.press(tab)
        # The movie view, under its "Preview" caption.
        view = program.find("filler", "Preview")

        # The preview plays: both of its pictures come in turn, whatever the machine's speed.
        seen = set()

        def both_pictures():
            picture = picture_of(desktop, view)
            if picture:
                seen.add(picture)
            return seen == {"landscape", "sunset"}

        program.wait(both_pictures, what="the preview playing both of its pictures",
                     timeout=max(60, pd.DEFAULT_TIMEOUT))

        program.menu("File", "Exit")
        program.answer_questions_until_exit()
        log = desktop.log(program.name)
        if os.geteuid() == 0:
            assert log.count(SANDBOX_NOTE) == 1, log
        assert "Running as root without --no-sandbox" not in log, log
    print("ok")


if __name__ == "__main__":
    main()
