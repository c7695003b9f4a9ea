#!/usr/bin/python3
"""A colour typed into the template property editor and left unconfirmed: open a project
with Ctrl+O, go to the theme step, switch to "Advanced Theme", "Customize Properties", type a
colour into the "Title colour" property of the "Look" tab without Enter, click the music list
below (the keyboard leaves the editor), and save with Ctrl+S. The saved project holds the
typed colour."""

import os
import sys
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pictavo_desktop as pd  # noqa: E402

# The strips' buttons, as their pictures read.
THEME_STEP = "2 Theme Style, music, settings"
ADVANCED = "Advanced Theme XML driven, external photos"
PROPERTY = "Title colour"
TYPED = "00ff8040"
# The system keeps colours as 0x00BBGGRR and saves them in that form.
SAVED = "0x00ff8040"


def saved_colour(project):
    """The value of the colour property in the saved project's template values."""
    try:
        root = ET.parse(project).getroot()
    except ET.ParseError:
        return None  # not written yet
    values = [e.get("value") for e in root.iter("item") if e.get("display_name") == PROPERTY]
    return values[0] if len(values) == 1 else None


def main():
    with pd.Desktop() as desktop:
        home = desktop.home
        photos = pd.make_photos(os.path.join(home, "photos"), ["one.jpg", "two.jpg"], (320, 240))
        project = os.path.join(home, "colour.ptv")
        pd.write_project(project, photos)

        program = desktop.start_program()
        program.open_project(project)
        program.wait(lambda: program.find_all("list item", "one", showing=True),
                     what="the opened project")

        # Theme step, the template style, its property editor on the "Look" tab.
        program.press(program.find("push button", THEME_STEP))
        program.press(program.find("push button", ADVANCED))
        pd.wait_no_dialog(program, "the style switch")
        program.click(program.find("push button", "Customize Properties"))
        program.click(program.find("page tab", "Look"))
        grid = program.wait(
            lambda: next((t for t in program.find_all("tree", "Properties", showing=True)
                          if program.find_all("table cell", PROPERTY, root=t)), None),
            "the Look tab's properties")
        cell = pd.scroll_to(program, grid, lambda n: n.startswith(PROPERTY + ": "),
                            "table cell")
        before = cell.name
        assert before != f"{PROPERTY}: {TYPED}", before

        # A double click opens the value's editor with the keyboard in it; the colour is
        # typed and not confirmed. The editor is not in the tree (the grid shows cells only):
        # its text is taken only when the keyboard leaves it.
        program.click(cell, double=True)
        desktop.key("ctrl+a")
        desktop.type_text(TYPED)

        # A click elsewhere in the window: the music list takes the keyboard.
        music = program.find(None, "Background music")
        program.click(music)
        program.find("table cell", f"{PROPERTY}: {TYPED}", root=grid, showing=None)

        # Save with Ctrl+S.
        program.keyboard_to_main_window()
        desktop.key("ctrl+s")
        pd.wait_until(lambda: saved_colour(project) == SAVED,
                      what="the typed colour in the saved project")

        program.menu("File", "Exit")
        program.answer_questions_until_exit()
    print("ok")


if __name__ == "__main__":
    main()
