#!/usr/bin/python3
"""Background music from the menu: open a project, add a music file through the Music menu's
file dialog (the theme step's music pane lists it with its running time), save and find it
in the project file; then "Get Music From Audio CD" on a machine without a drive answers
with one clear message and the window keeps working."""

import os
import sys
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pictavo_desktop as pd  # noqa: E402


def project_music(path):
    root = ET.parse(path).getroot()
    return [(m.text or "").strip() for m in root.findall("Background_Music")]


def main():
    with pd.Desktop() as desktop:
        home = desktop.home
        photo = pd.make_photos(os.path.join(home, "photos"), ["one.jpg"])[0]
        song = os.path.join(home, "Music", "Evening Walk.wav")
        pd.write_wav(song, 7)
        project = os.path.join(home, "show.ptv")
        pd.write_project(project, [photo])

        program = desktop.start_program()
        program.open_project(project)
        program.wait(lambda: program.find_all("list item", "one", showing=True),
                     what="the opened project")

        # Music > Add Music File: the theme step with its music pane, then the file dialog.
        program.menu("Music", "Add Music File")
        program.choose_file(song)
        music = program.find("tree", "Background music")
        program.find("table cell", "Evening Walk.wav, 00:07", root=music)

        program.menu("File", "Save...")
        pd.wait_until(lambda: project_music(project) == [song], what="the music in the project")

        # No drive on this machine: one message, then the window goes on.
        program.menu("Music", "Get Music From Audio CD")
        box = pd.wait_until(lambda: next(iter(program.dialogs()), None), what="the message")
        program.find(None, "No device found", root=box)
        program.click(program.find("push button", "OK", root=box))
        program.wait(lambda: not program.dialogs(), what="the message to close")
        program.click(program.find("table cell", "Evening Walk.wav, 00:07", root=music))
        program.click(program.find("push button", "Delete"))
        program.wait(lambda: not program.find_all("table cell", "Evening Walk.wav, 00:07",
                                                  root=music), what="the music removed")
        assert not program.dialogs(), "a second message appeared"

        program.menu("File", "Exit")
        program.answer_questions_until_exit()
        # Exit saved the change: the project has no music now.
        assert project_music(project) == [], project_music(project)
    print("ok")


if __name__ == "__main__":
    main()
