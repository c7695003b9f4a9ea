#!/usr/bin/python3
"""Publishing from the window, from an opened project to the finished show:

- a classic theme: the publish step's movie output, the folder and names typed into the
  page's fields, "Publish Now!", the completion page; the movie and its page are in the
  folder and the movie plays in the player with the first photo on its stage. "Open Output
  Folder" on a desktop without a file manager fails quietly and the window goes on;
- a template theme: "Publish Now!" writes the show folder (page, configuration, a slide and a
  thumbnail for every photo) and the window reaches the completion page; "Open Output
  Folder" for a folder that was moved away meanwhile answers with the reason."""

import json
import os
import stat
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pictavo_desktop as pd  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
PLAYER = os.path.join(HERE, "..", "player", "play.mjs")
# The step bar's third button, as its picture reads.
PUBLISH_STEP = "3 Publish Build, upload or burn"
MOVIE_ONLY = "Create Flash File Only"
DISC = "Make a Gift/Presentation CD/DVD"
DONE = "Congratulations! Your slide show has been produced successfully."
# Publishing many photos takes longer than finding a control.
RUN_TIMEOUT = max(120.0, pd.DEFAULT_TIMEOUT * 4)


def write_project(path, photos, output, theme_style, theme_id=0, preset=("", "")):
    """A project file with its theme: a classic theme by number, or a template preset
    (folder, file) of the gallery."""
    preset_path, preset_file = preset
    root = ET.Element("Pictavo_Project", {
        "version": "1.00", "Photo_count": str(len(photos)), "Flash_Width": "640",
        "Flash_Height": "480", "Flash_Title": "Publish test", "Background_Color": "0x000000",
        "Background_Music_Count": "0", "Frame_Rate": "25", "duration_transition": "1",
        "duration_show": "3", "Theme_id": str(theme_id), "Decoration_id": "0", "_blank": "0",
        "theme_style": str(theme_style)})
    ET.SubElement(root, "Temp_Folder").text = os.path.join(os.path.dirname(path), "temp") + "/"
    ET.SubElement(root, "Output_Folder",
                  {"Output_SWF": "show.swf", "Output_HTML": "show.html"}).text = output + "/"
    ET.SubElement(root, "Theme_Data", {
        "xml_file": preset_file, "xml_path": preset_path, "preset_xml_file": preset_file,
        "preset_xml_path": preset_path})
    for i, photo in enumerate(photos):
        node = ET.SubElement(root, "Photo_Data", {
            "id": str(i), "rotate_angle": "0", "duration_show": "3", "transition_duration": "1",
            "transition_effect": "0", "Title": f"Photo {i + 1}", "Description": "", "Url": ""})
        node.text = photo
    ET.ElementTree(root).write(path, encoding="UTF-8", xml_declaration=True)


def fake_browser(desktop):
    """The only "browser" xdg-open finds: it notes what it was asked to open and fails, as
    on a desktop with no file manager (and no real browser starts under the test)."""
    script = os.path.join(desktop.root, "no-file-manager.sh")
    opened = os.path.join(desktop.root, "opened.txt")
    with open(script, "w") as f:
        f.write(f'#!/bin/sh\nprintf "%s\\n" "$1" >> "{opened}"\nexit 1\n')
    os.chmod(script, os.stat(script).st_mode | stat.S_IXUSR)
    desktop.env["BROWSER"] = script
    return opened


def open_project(program, desktop, project, first_photo):
    program.open_project(project)
    timeline = program.find("list", "Timeline")
    program.wait(lambda: program.find_all("list item", first_photo, root=timeline),
                 what="the opened project")


def type_into(program, desktop, label, text):
    """Replaces the text of the field named `label` by typing, as a user does."""
    program.type_into(program.find("text", label), text)


def choose_folder(program, desktop, name, path):
    """Chooses the output folder with the page's folder dialog: it opens on the current
    folder; the child `name` is opened below it and chosen."""
    program.click(program.find("push button", "Click this button to select output folder"))
    dialog = program.window("Browse for Folder")
    folders = program.find("tree", root=dialog)
    program.focus(folders)
    program.wait(lambda: (folders.clear_cache() or True) and
                 folders.getState().contains(pd.pyatspi.STATE_FOCUSED),
                 what="the folder tree focused")
    desktop.key("Right")  # the current folder opens...
    program.find("table cell", name, root=folders, showing=None)
    desktop.key("Down")  # ...and its only child is chosen
    program.click(program.find("push button", "OK", root=dialog))
    program.wait(lambda: dialog not in program.windows(), what="the folder dialog to close")
    field = program.find("text", "Output folder:")
    program.wait(lambda: program.text_of(field).rstrip("/") == path,
                 what=f"{path!r} in the output folder field")


def go_to_publish_step(program):
    step = program.find("push button", PUBLISH_STEP)
    program.press(step)
    return program.find("push button", "Publish Now!")


def publish_now(program):
    """Presses "Publish Now!" and waits for the completion page of the host."""
    program.click(program.find("push button", "Publish Now!"))

    def told():
        # A refusal or failure is told in a message box (an alert, whatever its caption).
        return any(w.getRoleName() == "alert" for w in program.dialogs())

    def host_or_told():
        if told():
            return "told"
        return next((w for w in program.dialogs()
                     if w.getRoleName() == "dialog" and w.name == "Publish"), None)

    host = program.wait(host_or_told, what="the publish window")
    if host == "told":
        raise pd.DesktopError("a message instead of the publish window:\n" + program.dump())

    def finished_or_told():
        if told():
            return "told"
        close = program.find_all("push button", "Close", root=host, showing=True)
        return close and close[0].getState().contains(pd.pyatspi.STATE_ENABLED) and \
            program.find_all("label", DONE, root=host, showing=True) and "finished"

    try:
        ending = pd.wait_until(finished_or_told, RUN_TIMEOUT, "the completion page")
    except pd.DesktopError as error:
        raise pd.DesktopError(f"{error}\n{program.dump()}") from None
    if ending != "finished":
        raise pd.DesktopError("a message instead of the completion page:\n" + program.dump())
    return host


def close_host(program, host):
    program.click(program.find("push button", "Close", root=host))
    program.wait(lambda: host not in program.windows(), what="the publish window to close")


def exit_program(program):
    program.menu("File", "Exit")
    program.answer_questions_until_exit()


# -- the movie in the player -----------------------------------------------------------------
def play(jobs):
    """Plays the jobs in Ruffle in headless Chromium (one browser); the harness's results."""
    with tempfile.TemporaryDirectory() as work:
        listed, results = os.path.join(work, "jobs.json"), os.path.join(work, "results.json")
        with open(listed, "w") as f:
            json.dump(jobs, f)
        run = subprocess.run(["node", PLAYER, "--jobs", listed, "--out", results],
                             capture_output=True, text=True, timeout=300)
        assert run.returncode == 0 and os.path.exists(results), \
            f"the player harness failed ({run.returncode}):\n{run.stdout}\n{run.stderr}"
        with open(results) as f:
            return json.load(f)


def check_movie_plays(swf, page, screenshot, first_colour):
    """The movie plays with the first photo on its stage (a screenshot a moment after the
    movie says so), and its page, opened from its file, plays it with its own player."""
    # The plain theme fills the stage with the photo: its middle is the first photo's colour.
    movie, from_page = pd.play_until_the_first_photo_is_caught(
        lambda: play([
            {"swf": swf, "timeMs": 6000, "untilTrace": "pv:shown 1",
             "screenshots": [{"atMs": 300, "path": screenshot, "afterTrace": "pv:shown 0"}]},
            {"page": page, "timeMs": 6000, "untilTrace": "pv:shown 0"}]),
        screenshot, first_colour, 24)
    for result in (movie, from_page):
        described = json.dumps({k: result.get(k) for k in ("swf", "loaded", "failure", "errors",
                                                            "traces")}, indent=1)
        assert result["loaded"] and not result.get("failure"), described
        assert not result["errors"], described
        assert any(t.startswith("pv:ready 3 ") for t in result["traces"]), described
        assert "pv:shown 0" in result["traces"], described
    shots = movie["screenshots"]
    assert shots and shots[0]["ok"], shots


# -- the scenarios ---------------------------------------------------------------------------
def classic_movie(desktop):
    home = desktop.home
    photos = pd.make_photos(os.path.join(home, "photos"), ["first.jpg", "second.jpg",
                                                           "third.jpg"], size=(320, 240))
    first_colour = (0, 90, 200)  # make_photos' colour for the first photo
    project = os.path.join(home, "classic.ptv")
    # Theme 56 is the plain classic theme: the photo fills the stage.
    write_project(project, photos, os.path.join(home, "elsewhere"), theme_style=0, theme_id=56)
    out = os.path.join(home, "Movies", "holiday")
    opened = fake_browser(desktop)

    program = desktop.start_program()
    open_project(program, desktop, project, "Photo 1")
    go_to_publish_step(program)
    # The disc choice puts the burn page in the place of the publish page; the movie choice
    # brings it back.
    publish_button = program.find("push button", "Publish Now!")
    program.click(program.find("radio button", DISC))
    program.wait(lambda: not program.is_showing(publish_button), what="the burn page")
    movie_only = program.find("radio button", MOVIE_ONLY)
    program.click(movie_only)
    program.wait(lambda: program.is_showing(publish_button), what="the publish page")
    program.wait(lambda: (movie_only.clear_cache() or True) and
                 movie_only.getState().contains(pd.pyatspi.STATE_CHECKED),
                 what="the movie output chosen")
    type_into(program, desktop, "Output folder:", out)
    type_into(program, desktop, "Html file name:", "holiday.html")
    type_into(program, desktop, "Flash file name:", "holiday.swf")

    host = publish_now(program)
    swf, page = os.path.join(out, "holiday.swf"), os.path.join(out, "holiday.html")
    assert os.path.isfile(swf) and os.path.getsize(swf) > 0, os.listdir(out)
    with open(page, encoding="utf-8", errors="replace") as f:
        assert "holiday.swf" in f.read(), "the page does not name its movie"

    # No file manager here: the launcher's failure is quiet or a message, never a hang.
    program.click(program.find("push button", "Open Output Folder", root=host))
    def asked():
        # The fake browser's line is whole once its newline is there: the file exists a
        # moment before.
        try:
            with open(opened) as f:
                text = f.read()
        except FileNotFoundError:
            return None
        return text.endswith("\n") and {os.path.normpath(n) for n in text.splitlines() if n}

    folders = pd.wait_until(asked, what="xdg-open to try the folder")
    assert folders == {out}, folders
    for box in program.dialogs():
        if box.name != "Publish":
            program.click(program.find("push button", "OK", root=box))
    close_host(program, host)
    # The window still answers.
    program.find("push button", "Publish Now!")
    exit_program(program)

    screenshot = os.path.join(desktop.root, "first-photo.png")
    check_movie_plays(swf, page, screenshot, first_colour)


def template_show(desktop):
    home = desktop.home
    names = ["one.jpg", "two.jpg", "three.jpg", "four.jpg"]
    photos = pd.make_photos(os.path.join(home, "party-photos"), names, size=(400, 300))
    project = os.path.join(home, "party.ptv")
    shows = os.path.join(home, "Shows")
    out = os.path.join(shows, "night")
    os.makedirs(out)
    write_project(project, photos, shows, theme_style=1,
                  preset=("template/preset/fun", "party.xml"))

    program = desktop.start_program()
    open_project(program, desktop, project, "Photo 1")
    go_to_publish_step(program)
    choose_folder(program, desktop, "night", out)
    type_into(program, desktop, "Html file name:", "party.html")
    host = publish_now(program)

    # The show's folder moved away meanwhile: "Open Output Folder" says why it cannot open
    # it, and the window goes on.
    album = os.path.join(out, "party")
    os.rename(album, album + "-moved")
    program.click(program.find("push button", "Open Output Folder", root=host))
    box = program.wait(lambda: next((b for b in program.dialogs() if b.name != "Publish"), None),
                       what="the launcher's message")
    program.find("label", lambda n: "no such file or folder" in n and album in n, root=box)
    program.click(program.find("push button", "OK", root=box))
    program.wait(lambda: box not in program.windows(), what="the message to close")
    os.rename(album + "-moved", album)
    close_host(program, host)
    exit_program(program)

    assert os.path.isdir(album), os.listdir(out)
    files = {os.path.relpath(os.path.join(d, n), album)
             for d, _, ns in os.walk(album) for n in ns}
    # The page is named as typed; the configuration lists a slide and a thumbnail for every
    # photo, in the project's order, and every one of them is a picture in the folder.
    assert "party.html" in files and "slides.xml" in files, sorted(files)
    slides = ET.parse(os.path.join(album, "slides.xml")).getroot().findall("album/slide")
    assert [s.get("title") for s in slides] == [f"Photo {i + 1}" for i in range(len(photos))], \
        [s.attrib for s in slides]
    pictures = [s.get(key) for s in slides for key in ("d_URL", "jpegURL")]
    assert len(set(pictures)) == 2 * len(photos), pictures
    for relative in pictures:
        assert relative in files, (relative, sorted(files))
        with open(os.path.join(album, relative), "rb") as f:
            assert f.read(3) == b"\xff\xd8\xff", f"{relative} is not a JPEG"


def main():
    with pd.Desktop() as desktop:
        classic_movie(desktop)
        template_show(desktop)
    print("ok")


if __name__ == "__main__":
    main()
