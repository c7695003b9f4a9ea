#!/usr/bin/python3
"""A template theme from the gallery: open a project with Ctrl+O, go to the theme step,
switch to "Advanced Theme", choose the class "Fun" and the template "Party", change its
tagline in the property editor and save with Ctrl+S. The headless publish of the saved
project writes the show folder with the new tagline in the show's configuration; started
again, the program reopens the project on that template with that tagline in the editor."""

import os
import subprocess
import sys
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pictavo_desktop as pd  # noqa: E402

# The strips' buttons, as their pictures read.
THEME_STEP = "2 Theme Style, music, settings"
ADVANCED = "Advanced Theme XML driven, external photos"
TEMPLATE = "Party"
TAGLINE = "Harbour Lights 2026"


def open_theme_step(program):
    """The theme step from the step bar; returns the gallery's list of templates."""
    program.press(program.find("push button", THEME_STEP))
    return program.find("list", "Templates")


def show_look_tab(program):
    """The property editor on its "Look" tab; returns that tab's grid."""
    program.click(program.find("push button", "Customize Properties"))
    program.click(program.find("page tab", "Look"))
    return program.wait(
        lambda: next((t for t in program.find_all("tree", "Properties", showing=True)
                      if program.find_all("table cell", "Tagline", root=t)), None),
        "the Look tab's properties")


def publish_headless(desktop, bench, project, out):
    """The saved project published without windows by its theme style."""
    env = dict(desktop.env)
    if os.environ.get("PICTAVO_APP_FOLDER"):
        env["PICTAVO_APP_FOLDER"] = os.environ["PICTAVO_APP_FOLDER"]
    result = subprocess.run([bench, project, out], env=env, capture_output=True, text=True,
                            timeout=600)
    assert result.returncode == 0, f"headless publish failed:\n{result.stdout}\n{result.stderr}"


def show_configuration(out):
    """The show's configuration XML the publish wrote (the only slides.xml in `out`)."""
    found = [os.path.join(folder, "slides.xml") for folder, _, files in os.walk(out)
             if "slides.xml" in files and "temp" not in os.path.relpath(folder, out).split(os.sep)]
    assert len(found) == 1, found
    return ET.parse(found[0]).getroot()


def main():
    with pd.Desktop() as desktop:
        home = desktop.home
        photos = pd.make_photos(os.path.join(home, "photos"), ["one.jpg", "two.jpg", "three.jpg"],
                                (320, 240))
        project = os.path.join(home, "show.ptv")
        pd.write_project(project, photos)

        program = desktop.start_program()
        program.open_project(project)
        program.wait(lambda: program.find_all("list item", "one", showing=True),
                     what="the opened project")

        # Theme step, the template style.
        program.press(program.find("push button", THEME_STEP))
        program.press(program.find("push button", ADVANCED))
        pd.wait_no_dialog(program, "the style switch")
        templates = program.find("list", "Templates")

        # The class "Fun" from the class combo's list.
        combo = pd.find_labelled(program, "combo box", "Template class:")
        program.click(combo)
        choices = program.find("list", None, root=combo)  # the open list of classes
        program.click(program.find("list item", "Fun", root=choices))
        program.wait(lambda: program.find_all("list item", TEMPLATE, root=templates),
                     what="the Fun class's templates")
        assert combo.name == "Fun", combo.name
        assert not program.find_all("list item", "Heritage", root=templates)

        # The template by its name (the wheel scrolls it into sight); choosing it runs a
        # preview.
        program.click(pd.scroll_to(program, templates, TEMPLATE))
        pd.wait_no_dialog(program, "the template's preview")
        program.find(None, "Theme Preview")

        # Its tagline, a text property of the "Look" group.
        grid = show_look_tab(program)
        cell = pd.scroll_to(program, grid, lambda n: n.startswith("Tagline: "), "table cell")
        assert cell.name == "Tagline: Party", cell.name
        # A double click opens the value's editor with the keyboard in it.
        program.click(cell, double=True)
        desktop.key("ctrl+a")
        desktop.type_text(TAGLINE)
        desktop.key("Return")
        program.find("table cell", f"Tagline: {TAGLINE}", root=grid)

        # Save with Ctrl+S.
        program.keyboard_to_main_window()
        desktop.key("ctrl+s")
        pd.wait_until(lambda: TAGLINE in open(project, encoding="utf-8").read(),
                      what="the tagline in the saved project")
        program.menu("File", "Exit")
        program.answer_questions_until_exit()

        # The headless publish writes the show folder with the new tagline.
        tool = pd.publish_tool()
        if tool is not None:
            out = os.path.join(home, "published")
            publish_headless(desktop, tool, project, out)
            config = show_configuration(out)
            taglines = [e.get("tagline") for e in config.iter() if e.get("tagline") is not None]
            assert taglines == [TAGLINE], taglines

        # Started again, the recent project opens on that template with that tagline.
        program = desktop.start_program()
        program.window(pd.MAIN_TITLE)
        program.menu("File", "1 show.ptv")
        program.wait(lambda: program.find_all("list item", "one", showing=True),
                     what="the project from the recent files")
        templates = open_theme_step(program)
        pd.wait_no_dialog(program, "the theme step")
        combo = pd.find_labelled(program, "combo box", "Template class:")
        assert combo.name == "Fun", combo.name
        chosen = program.wait(
            lambda: [i.name for i in program.find_all("list item", root=templates)
                     if i.getState().contains(pd.pyatspi.STATE_SELECTED)],
            "the chosen template in the gallery")
        assert chosen == [TEMPLATE], chosen
        grid = show_look_tab(program)
        pd.scroll_to(program, grid, f"Tagline: {TAGLINE}", "table cell")

        program.menu("File", "Exit")
        program.answer_questions_until_exit()
    print("ok")


if __name__ == "__main__":
    main()
