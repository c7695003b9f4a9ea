#!/usr/bin/python3
"""The album takes its title from the photos' folder, and no page writes the old one back: a
new show, Photo > Add Photos From Folder on a folder "Rome"; the theme step shows the title
"Rome" and the publish step the movie "rome.swf"; a walk through the three steps and File >
Save As: the saved project holds the title "Rome" and the outputs "rome.swf" and
"rome.html"."""

import os
import sys
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pictavo_desktop as pd  # noqa: E402

PHOTO_STEP = "1 Photos Organize and edit"
THEME_STEP = "2 Theme Style, music, settings"
PUBLISH_STEP = "3 Publish Build, upload or burn"


def saved(path):
    """Title, movie and page names of a saved project; None while it is not there."""
    if not os.path.isfile(path):
        return None
    root = ET.parse(path).getroot()
    output = root.find("Output_Folder")
    if output is None:
        return root.get("Flash_Title"), None, None
    return root.get("Flash_Title"), output.get("Output_SWF"), output.get("Output_HTML")


def choose_folder(program, path):
    """Answers the folder dialog on screen (Qt's own) with `path`."""
    dialog = pd.wait_until(lambda: next(iter(program.dialogs()), None), what="a folder dialog")
    field = program.find(
        "text", lambda n: n.replace("&", "").startswith(("Directory", "File name")),
        root=dialog)
    program.set_text(field, path)
    program.focus(field)
    program.desktop.key("Return")
    pd.wait_until(lambda: dialog not in program.dialogs(), what="the folder dialog to close")


def step(program, name):
    program.press(program.find("push button", name))


def main():
    with pd.Desktop() as desktop:
        home = desktop.home
        rome = os.path.join(home, "Pictures", "Rome")
        pd.make_photos(rome, ["forum.jpg", "colosseum.jpg", "pantheon.jpg"], size=(320, 240))
        project = os.path.join(home, "rome-show.ptv")

        program = desktop.start_program()
        program.menu("Photo", "Add Photos From Folder...")
        choose_folder(program, rome)
        for name in ("forum", "colosseum", "pantheon"):
            program.find("list item", name, showing=None)

        step(program, THEME_STEP)
        title = program.find("text", "Album Title:")
        program.wait(lambda: program.text_of(title) == "Rome",
                     what="the title Rome on the theme step")
        step(program, PUBLISH_STEP)
        movie = program.find("text", "Flash file name:")
        program.wait(lambda: program.text_of(movie) == "rome.swf",
                     what="rome.swf on the publish step")

        # Every step stores what it shows on the way; none writes the old title back.
        for name in (PHOTO_STEP, THEME_STEP, PUBLISH_STEP):
            step(program, name)
        program.menu("File", "Save As...")
        program.choose_file(project)
        want = ("Rome", "rome.swf", "rome.html")
        pd.wait_until(lambda: saved(project) == want, what=f"{want} in the saved project")

        program.menu("File", "Exit")
        program.answer_questions_until_exit()
        assert saved(project) == want, saved(project)
    print("ok")


if __name__ == "__main__":
    main()
