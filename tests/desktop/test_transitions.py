#!/usr/bin/python3
"""One transition for the whole show: open a project with Ctrl+O, pick "Fade in" on the photo
step's Transitions tab, press "Apply to All" and say yes to the question, save with Ctrl+S:
every photo of the saved project has the effect "Fade in" (number 29)."""

import os
import sys
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pictavo_desktop as pd  # noqa: E402

FADE_IN = 29
TRANSITIONS_TAB = "Transitions"


def saved_effects(path):
    root = ET.parse(path).getroot()
    return [p.get("transition_effect") for p in root.findall("Photo_Data")]


def timeline_names(program):
    timeline = program.find("list", "Timeline")
    return [item.name for item in program.find_all("list item", root=timeline)]


def selected(acc):
    acc.clear_cache()  # the client's copy of the states lags behind
    return acc.getState().contains(pd.pyatspi.STATE_SELECTED)


def main():
    with pd.Desktop() as desktop:
        home = desktop.home
        names = ["north.jpg", "east.jpg", "south.jpg", "west.jpg"]
        photos = pd.make_photos(os.path.join(home, "Pictures", "walk"), names)
        project = os.path.join(home, "walk.ptv")
        pd.write_project(project, photos)
        assert set(saved_effects(project)) == {"0"}

        program = desktop.start_program()
        program.open_project(project)
        program.wait(lambda: timeline_names(program) == [n[:-4] for n in names],
                     what="the opened project")

        # The photo step's Transitions tab is a button of its picture strip.
        program.press(program.find("push button", TRANSITIONS_TAB))
        effects = program.find("list", "Transition Effects")
        fade = program.find("list item", "Fade in", root=effects, showing=None)
        pd.scroll_into_view(program, fade, effects)
        program.click(fade)
        program.wait(lambda: selected(fade),
                     what="Fade in selected")

        # "Apply to All" asks first; the answer "Yes" gives every photo the effect.
        program.click(program.find("push button", "Apply to All"))
        box = pd.wait_until(lambda: next(iter(program.dialogs()), None), what="the question")
        program.find(None, "Do you want to apply transition effect and duration to all photos?",
                     root=box)
        program.click(program.find("push button", "Yes", root=box))
        program.wait(lambda: not program.dialogs(), what="the question to close")
        program.keyboard_to_main_window()
        desktop.key("ctrl+s")
        pd.wait_until(lambda: saved_effects(project) == [str(FADE_IN)] * len(names),
                      what="every photo saved with Fade in")
        assert [p["path"] for p in pd.project_photos(project)] == photos

        program.menu("File", "Exit")
        program.answer_questions_until_exit()
        assert saved_effects(project) == [str(FADE_IN)] * len(names), saved_effects(project)
    print("ok")


if __name__ == "__main__":
    main()
