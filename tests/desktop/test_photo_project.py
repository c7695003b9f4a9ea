#!/usr/bin/python3
"""A project from start to finish on today's windows: open it with Ctrl+O, add a folder of
photos from the explorer, reorder, rotate and remove photos, give one a title, save, leave
through File > Exit, start again and open it from the recent files."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pictavo_desktop as pd  # noqa: E402

# The strips' buttons go by what they read; their tooltips describe them.
ADD_FOLDER = "Add Folder"
REMOVE = "Remove"
ROTATE_CW = "Right"
PROPERTIES = "Properties"
DESCRIPTIONS = {ADD_FOLDER: "Add all photos in selected folder",
                REMOVE: "Delete selected photo(s) from current project",
                ROTATE_CW: "Rotate photo(s) clockwise 90 degree",
                PROPERTIES: "Show photo properties panel"}


def timeline_names(program):
    timeline = program.find("list", "Timeline")
    return [item.name for item in program.find_all("list item", root=timeline)]


def main():
    with pd.Desktop() as desktop:
        home = desktop.home
        trip = os.path.join(home, "Pictures", "trip")
        pd.make_photos(trip, ["alpha.jpg", "bravo.jpg", "charlie.jpg"])
        first = pd.make_photos(os.path.join(home, "first"), ["start.jpg"])[0]
        project = os.path.join(home, "show.ptv")
        pd.write_project(project, [first])

        program = desktop.start_program()
        program.window("Pictavo Professional v4.02")
        for caption, tooltip in DESCRIPTIONS.items():
            button = program.find("push button", caption)
            assert button.description == tooltip, (caption, button.description)

        # Open the project with Ctrl+O and the file dialog.
        program.keyboard_to_main_window()
        desktop.key("ctrl+o")
        program.choose_file(project)
        program.wait(lambda: timeline_names(program) == ["start"], what="the opened project")

        # Add the folder from the explorer: open it in the list, then the strip's button.
        photos = program.find("list", "Photos")
        pd.open_by_double_click(
            program, lambda: program.find("list item", "trip", root=photos),
            lambda: program.find_all("list item", "alpha.jpg", root=photos),
            what="the folder's photos in the explorer")
        program.press(program.find("push button", ADD_FOLDER))
        program.wait(lambda: sorted(timeline_names(program)) ==
                     ["alpha", "bravo", "charlie", "start"],
                     what="the folder's photos in the timeline")
        order = timeline_names(program)
        assert order[0] == "start", order

        # The timeline scrolled to the added photos: back to its start with the keyboard.
        timeline = program.find("list", "Timeline")
        program.click(program.find("list item", order[-1], root=timeline))
        desktop.key("Home")

        # Reorder: drag the third photo onto the second (it goes before it).
        moved, before = order[2], order[1]
        program.drag(program.find("list item", moved, root=timeline),
                     program.find("list item", before, root=timeline), dx=-0.3)
        order = [order[0], moved, before] + order[3:]
        program.wait(lambda: timeline_names(program) == order, what=f"{moved} before {before}")

        # Rotate the third photo clockwise, remove "start".
        rotated = order[2]
        program.click(program.find("list item", rotated, root=timeline))
        program.press(program.find("push button", ROTATE_CW))
        program.click(program.find("list item", "start", root=timeline))
        program.press(program.find("push button", REMOVE))
        order = order[1:]
        program.wait(lambda: timeline_names(program) == order, what="start removed")

        # Give the last photo a title in the properties panel; the timeline reads it.
        titled = order[-1]
        program.click(program.find("list item", titled, root=timeline))
        program.press(program.find("push button", PROPERTIES))
        title = program.find("text", "Title:")
        program.click(title)
        desktop.key("ctrl+a")
        desktop.type_text("Harbour at dusk")
        named = order[:-1] + ["Harbour at dusk"]
        program.wait(lambda: timeline_names(program) == named, what="the title in the timeline")

        # Save (the project has its file) and leave through the menu.
        desktop.key("ctrl+s")
        expected = [os.path.join(trip, n + ".jpg") for n in order]
        pd.wait_until(lambda: [p["path"] for p in pd.project_photos(project)] == expected,
                      what="the saved photo list")
        program.menu("File", "Exit")
        program.answer_questions_until_exit()

        saved = pd.project_photos(project)
        assert [p["rotate"] for p in saved] == \
            ["90" if n == rotated else "0" for n in order], saved
        assert saved[-1]["title"] == "Harbour at dusk", saved

        # Start again: the project is first among the recent files, with the same photos.
        program = desktop.start_program()
        program.window("Pictavo Professional v4.02")
        program.menu("File", "1 show.ptv")
        program.wait(lambda: timeline_names(program) == named,
                      what="the project from the recent files")
        program.menu("File", "Exit")
        program.answer_questions_until_exit()
    print("ok")


if __name__ == "__main__":
    main()
