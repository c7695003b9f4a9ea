#!/usr/bin/python3
"""Edits on the theme step are never lost on the way out: open a project, go to the theme
step, type an album title, choose a classic theme and add a music file, and save with Ctrl+S
while still on the theme step: the saved file holds all three. Then a new title alone, then
File > New: the save question appears (Cancel keeps the project); the same three edits again,
File > New and Yes: the saved file holds them, and the window shows a new project."""

import os
import sys
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pictavo_desktop as pd  # noqa: E402

THEME_STEP = "2 Theme Style, music, settings"
SAVE_QUESTION = "Project file was modified, do you want to save current project file?"
FIRST = {"title": "Summer at the lake", "theme": "Sunflower", "song": "Evening Walk.wav"}
SECOND = {"title": "Autumn in the hills", "theme": "Film", "song": "Morning Swim.wav"}


def catalogue_row(name):
    """The theme's number: its place in the program's catalogue."""
    root = ET.parse(os.path.join(os.environ["PICTAVO_APP_FOLDER"], "theme", "theme.xml"))
    names = [t.get("name") for t in root.getroot().findall("theme_data")]
    assert names.count(name) == 1, names
    return names.index(name)


def saved(path):
    """Title, theme number and music files of a saved project."""
    root = ET.parse(path).getroot()
    music = [(m.text or "").strip() for m in root.findall("Background_Music")]
    return root.get("Flash_Title"), root.get("Theme_id"), music


def selected(acc):
    acc.clear_cache()  # the client's copy of the states lags behind
    return acc.getState().contains(pd.pyatspi.STATE_SELECTED)


def edit_title(program, title):
    program.type_into(program.find("text", "Album Title:"), title)


def choose_theme(program, name):
    themes = program.find("list", "Theme")
    item = program.find("list item", name, root=themes, showing=None)
    pd.scroll_into_view(program, item, themes)
    program.click(item)
    program.wait(lambda: selected(item), what=f"{name} selected")


def add_music(program, path):
    program.menu("Music", "Add Music File")
    program.choose_file(path)
    music = program.find("tree", "Background music")
    program.find("table cell", lambda n: n.startswith(os.path.basename(path) + ","), root=music)


def question(program):
    """The question box on screen, with its text."""
    box = pd.wait_until(lambda: next(iter(program.dialogs()), None), what="the save question")
    program.find(None, SAVE_QUESTION, root=box)
    return box


def main():
    with pd.Desktop() as desktop:
        home = desktop.home
        photos = pd.make_photos(os.path.join(home, "Pictures", "lake"),
                                ["shore.jpg", "boat.jpg"], size=(320, 240))
        project = os.path.join(home, "lake.ptv")
        pd.write_project(project, photos)
        # The project starts on the catalogue's first theme, which neither edit picks.
        tree = ET.parse(project)
        tree.getroot().set("Theme_id", "0")
        tree.write(project, encoding="UTF-8", xml_declaration=True)
        songs = {}
        for edits in (FIRST, SECOND):
            songs[edits["song"]] = os.path.join(home, "Music", edits["song"])
            pd.write_wav(songs[edits["song"]], 7)
            assert catalogue_row(edits["theme"]) != 0

        program = desktop.start_program()
        program.open_project(project)
        program.wait(lambda: program.find_all("list item", "shore", showing=True),
                     what="the opened project")
        program.click(program.find("push button", THEME_STEP))

        # Three edits, saved with Ctrl+S while the theme step still shows them.
        edit_title(program, FIRST["title"])
        choose_theme(program, FIRST["theme"])
        add_music(program, songs[FIRST["song"]])
        program.keyboard_to_main_window()
        desktop.key("ctrl+s")
        want = (FIRST["title"], str(catalogue_row(FIRST["theme"])), [songs[FIRST["song"]]])
        pd.wait_until(lambda: saved(project) == want, what="the three edits in the saved file")

        # A title alone is an edit too: New asks first, and Cancel keeps the project.
        edit_title(program, SECOND["title"])
        program.menu("File", "New Pictavo Project")
        program.click(program.find("push button", "Cancel", root=question(program)))
        program.wait(lambda: not program.dialogs(), what="the question to close")
        title = program.find("text", "Album Title:")
        assert program.text_of(title) == SECOND["title"], program.text_of(title)
        assert saved(project) == want, saved(project)

        # The other two edits, then New: Yes saves all of it before the new project comes.
        choose_theme(program, SECOND["theme"])
        add_music(program, songs[SECOND["song"]])
        program.menu("File", "New Pictavo Project")
        program.click(program.find("push button", "Yes", root=question(program)))
        want = (SECOND["title"], str(catalogue_row(SECOND["theme"])),
                [songs[FIRST["song"]], songs[SECOND["song"]]])
        pd.wait_until(lambda: saved(project) == want, what="the second edits in the saved file")
        program.wait(lambda: program.text_of(program.find("text", "Album Title:"))
                     != SECOND["title"], what="the new project on the theme step")
        music = program.find("tree", "Background music")
        assert not program.find_all("table cell", root=music), "the new project has no music"

        program.menu("File", "Exit")
        program.answer_questions_until_exit()
        assert saved(project) == want, saved(project)
    print("ok")


if __name__ == "__main__":
    main()
