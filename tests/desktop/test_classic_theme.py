#!/usr/bin/python3
"""A classic theme from the catalogue: open a project, go to the theme step by the step bar,
pick a theme by its name in the catalogue list, type an album title in the options, save:
the project holds the theme's number and the title. Then the saved project is published
headless and the movie plays in the web player (headless Chromium) showing the first photo."""

import json
import os
import subprocess
import sys
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pictavo_desktop as pd  # noqa: E402

# The step bar's second button, as its picture reads.
THEME_STEP = "2 Theme Style, music, settings"
THEME = "Sunflower"
TITLE = "Summer at the lake"
HERE = os.path.dirname(os.path.abspath(__file__))
PLAYER = os.path.join(HERE, "..", "player", "play.mjs")


def catalogue_row(name):
    """The theme's number: its place in the program's catalogue."""
    root = ET.parse(os.path.join(os.environ["PICTAVO_APP_FOLDER"], "theme", "theme.xml"))
    names = [t.get("name") for t in root.getroot().findall("theme_data")]
    assert names.count(name) == 1, names
    return names.index(name)


def saved_theme(path):
    root = ET.parse(path).getroot()
    return root.get("Theme_id"), root.get("Flash_Title"), root.get("theme_style")


def publish(tool, project, out):
    run = subprocess.run([tool, project, out], capture_output=True, text=True, timeout=300)
    assert run.returncode == 0, run.stdout + run.stderr
    assert "theme style           classic" in run.stdout, run.stdout
    movies = [f for f in os.listdir(out) if f.endswith(".swf")]
    assert len(movies) == 1, os.listdir(out)
    return os.path.join(out, movies[0])


def play(movie, shot, work):
    """Plays the movie in the player harness, with the screenshot `shot` taken just after the
    first photo came on the stage; the harness's results."""
    jobs = os.path.join(work, "jobs.json")
    results = os.path.join(work, "results.json")
    with open(jobs, "w") as f:
        json.dump([{"swf": movie, "timeMs": 8000, "untilTrace": "pv:shown 1",
                    "screenshots": [{"atMs": 300, "path": shot, "afterTrace": "pv:shown 0"}]}],
                  f)
    run = subprocess.run(["node", PLAYER, "--jobs", jobs, "--out", results],
                         capture_output=True, text=True, timeout=300)
    assert run.returncode == 0 and os.path.exists(results), run.stdout + run.stderr
    with open(results) as f:
        return json.load(f)


def selected(acc):
    acc.clear_cache()  # the client's copy of the states lags behind
    return acc.getState().contains(pd.pyatspi.STATE_SELECTED)


def main():
    row = catalogue_row(THEME)
    with pd.Desktop() as desktop:
        home = desktop.home
        photos = pd.make_photos(os.path.join(home, "Pictures", "lake"),
                                ["shore.jpg", "boat.jpg", "pier.jpg"], size=(320, 240))
        project = os.path.join(home, "lake.ptv")
        pd.write_project(project, photos)
        assert saved_theme(project)[0] != str(row)

        program = desktop.start_program()
        program.open_project(project)
        program.wait(lambda: program.find_all("list item", "shore", showing=True),
                     what="the opened project")

        program.click(program.find("push button", THEME_STEP))
        themes = program.find("list", "Theme")
        item = program.find("list item", THEME, root=themes, showing=None)
        pd.scroll_into_view(program, item, themes)
        program.click(item)
        program.wait(lambda: selected(item),
                     what=f"{THEME} selected")

        title = program.find("text", "Album Title:")
        program.click(title)
        desktop.key("ctrl+a")
        desktop.type_text(TITLE)
        program.wait(lambda: program.text_of(title) == TITLE, what="the typed title")

        desktop.key("ctrl+s")
        pd.wait_until(lambda: saved_theme(project) == (str(row), TITLE, "0"),
                      what="the theme and the title in the saved project")
        program.menu("File", "Exit")
        program.answer_questions_until_exit()
        assert saved_theme(project) == (str(row), TITLE, "0"), saved_theme(project)

        # The saved project, published without windows, plays in the web player.
        tool = pd.publish_tool()
        if tool is None:
            print("ok")
            return
        work = os.path.join(desktop.root, "published")
        os.makedirs(work)
        movie = publish(tool, project, work)
        # The middle of the stage shows the first photo's colour.
        want = (0, 90, 200)  # make_photos' first colour
        shot = os.path.join(work, "first.png")
        [result] = pd.play_until_the_first_photo_is_caught(lambda: play(movie, shot, work),
                                                           shot, want, 40)
        described = json.dumps(result, indent=1)[:6000]
        assert result["loaded"] and not result.get("failure"), described
        assert not result["errors"], described
        traces = result["traces"]
        assert f"pv:theme {THEME}" in traces, described
        assert any(t.startswith("pv:ready 3 ") for t in traces), described
        assert "pv:shown 0" in traces, described
        assert result["screenshots"] and result["screenshots"][0]["ok"], described
    print("ok")


if __name__ == "__main__":
    main()
