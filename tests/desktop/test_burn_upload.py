#!/usr/bin/python3
"""A disc and an upload from an opened project, as a user makes them.

Disc: on the publish step choose the disc output, choose the disc image file recorder, press
"Start Burn" and answer the save dialog; the image that comes out holds the start page named
by its AUTORUN.INF and the movie (xorriso lists them).

Upload: with the settings' ServiceAddress pointing at a loopback photo-sharing service, choose
the upload output, press "Publish Now!", give the account and the album's title and
description, press "Upload"; the service receives the movie with that account and the album
title, and the window says the upload finished."""

import base64
import json
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pictavo_desktop as pd  # noqa: E402

DISC_OUTPUT = "Make a Gift/Presentation CD/DVD"
IMAGE_RECORDER = "Disc image file (.iso)"
UPLOAD_SUCCEEDED = "Upload successfully.Please click the link below to open."
# Publishing and burning take longer than finding a control.
LONG = max(120.0, pd.DEFAULT_TIMEOUT * 6)


def open_project(desktop, program, project, first_title):
    program.open_project(project)
    program.wait(lambda: program.find_all("list item", first_title, showing=True),
                 what="the opened project")


def choose_output(program, name):
    """View > Publish Page, then the output type's radio button."""
    program.menu("View", "Publish Page")
    radio = program.find("radio button", name)
    program.click(radio)
    program.wait(lambda: radio.getState().contains(pd.pyatspi.STATE_CHECKED),
                 what=f"{name!r} chosen")


def message_text(box):
    texts = []
    for node in pd.Program.walk(box):
        try:
            if node.getRoleName() == "label" and node.name:
                texts.append(node.name)
        except Exception:
            continue
    return "\n".join(texts)


def burn(desktop):
    home = desktop.home
    photos = pd.make_photos(os.path.join(home, "photos"), ["sea.jpg", "hill.jpg", "town.jpg"],
                            size=(320, 240))
    project = os.path.join(home, "disc.ptv")
    pd.write_project(project, photos)
    image = os.path.join(home, "Discs", "holiday.iso")
    os.makedirs(os.path.dirname(image))

    program = desktop.start_program()
    open_project(desktop, program, project, "sea")
    choose_output(program, DISC_OUTPUT)

    # The scan ends with the recorders in the list (this machine may have real ones too);
    # the image file is the last entry.
    recorder = pd.find_labelled(program, "combo box", "CD/DVD Recorder:", timeout=LONG)
    program.wait(lambda: program.find_all("list item", IMAGE_RECORDER, root=recorder),
                 what="the disc image recorder in the list")
    program.focus(recorder)
    desktop.key("End")
    program.wait(lambda: recorder.name == IMAGE_RECORDER, what="the disc image recorder chosen")

    program.click(program.find("push button", "Start Burn"))
    program.choose_file(image)

    # The host publishes the movie, then writes the disc; its end is one message box.
    box = program.wait(lambda: next((d for d in program.dialogs()
                                     if d.getRoleName() in ("alert", "dialog")
                                     and d.name != "Publish"), None),
                       what="the end of the burn", timeout=LONG)
    text = message_text(box)
    assert "Disc has been created successfully!" in text, text
    program.click(program.find("push button", "OK", root=box))
    program.wait(lambda: not program.dialogs(), what="the message to close")

    listing = subprocess.run(["xorriso", "-indev", image, "-find", "/", "-type", "f"],
                             capture_output=True, text=True, check=True).stdout
    files = {line.strip().strip("'") for line in listing.splitlines() if line.startswith("'/")}
    autorun = subprocess.run(["xorriso", "-indev", image, "-osirrox", "on", "-extract",
                              "/AUTORUN.INF", os.path.join(home, "AUTORUN.INF")],
                             capture_output=True, text=True)
    assert autorun.returncode == 0, autorun.stderr
    with open(os.path.join(home, "AUTORUN.INF"), encoding="latin-1") as f:
        start = re.search(r"^open\s*=\s*(.+?)\s*$", f.read(), re.MULTILINE | re.IGNORECASE)
    assert start, "AUTORUN.INF names no start page"
    start_page = start.group(1).strip().strip("\"")
    assert "/" + start_page in files, (start_page, sorted(files))
    assert "/myalbum.swf" in files, sorted(files)

    program.menu("File", "Exit")
    program.answer_questions_until_exit()


def write_settings(home, values):
    """The user's settings file, as the program reads it."""
    path = os.path.join(home, ".config", "Qorvex", "Pictavo Professional.conf")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write("# Settings, one value a line: type name=value\n")
        for name, value in values.items():
            f.write(f"sz {name}={value}\n")


def start_service(desktop):
    """The loopback service program next to the built program; (process, record path, url)."""
    helper = os.path.join(os.path.dirname(os.environ["PICTAVO_PROGRAM"]),
                          "pictavo-test-fake-service")
    record = os.path.join(desktop.root, "service.json")
    proc = subprocess.Popen([helper, record], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                            text=True)
    line = proc.stdout.readline()
    match = re.match(r"PORT (\d+)", line)
    if not match:
        proc.kill()
        raise pd.DesktopError(f"the service did not start: {line!r}")
    return proc, record, f"http://127.0.0.1:{match.group(1)}"


def received(record):
    with open(record, encoding="utf-8") as f:
        return json.load(f)


def upload(desktop):
    home = desktop.home
    photos = pd.make_photos(os.path.join(home, "photos"), ["lake.jpg", "field.jpg"],
                            size=(320, 240))
    project = os.path.join(home, "upload.ptv")
    pd.write_project(project, photos)
    output = os.path.join(home, "Shows")
    os.makedirs(output)
    service, record, url = start_service(desktop)
    try:
        write_settings(home, {"ServiceAddress": url})
        # A desktop's unlocked login keyring, where the account page keeps the password
        # (without one, the keyring daemon would ask for a new keyring's password first).
        subprocess.run(["gnome-keyring-daemon", "--unlock", "--components=secrets",
                        "--daemonize"], input=b"desktop-test", env=desktop.env,
                       capture_output=True, check=True)
        program = desktop.start_program()
        open_project(desktop, program, project, "lake")
        choose_output(program, lambda n: n.startswith("Create Flash file and upload to"))

        folder = program.find("text", "Output folder:")
        program.set_text(folder, output + "/")
        program.click(program.find("push button", "Publish Now!"))

        host = program.window("Publish", timeout=LONG)
        program.set_text(program.find("text", "Nimbalo ID:", root=host, timeout=LONG),
                         "walker")
        program.set_text(program.find("password text", "Password:", root=host), "s3cret pass")
        program.click(program.find("push button", "Next", root=host))

        program.set_text(program.find("text", "Title:", root=host), "Summer by the lake")
        program.set_text(program.find("text", "Description:", root=host),
                         "Two photos of a calm day")
        program.click(program.find("push button", "Upload", root=host))

        # The upload page's status line says how it ended.
        ended = program.find("label", lambda n: n in (UPLOAD_SUCCEEDED, "Upload failed."),
                             root=host, timeout=LONG)
        assert ended.name == UPLOAD_SUCCEEDED, ended.name
        close = program.find("push button", "Close", root=host)
        program.wait(lambda: close.getState().contains(pd.pyatspi.STATE_ENABLED),
                     what="Close enabled")

        requests = pd.wait_until(lambda: [r for r in received(record)
                                          if r["fields"].get("action") == "finished"]
                                 and received(record), what="the service's record")
        movie = os.path.join(output, "myalbum.swf")
        files = [p for r in requests for p in r["parts"] if p["filename"]]
        swf = [p for p in files if os.path.basename(p["filename"]) == "myalbum.swf"]
        assert swf, [p["filename"] for p in files]
        assert swf[0]["size"] == os.path.getsize(movie), (swf[0]["size"],
                                                          os.path.getsize(movie))
        for r in requests:
            scheme, _, token = r["authorization"].partition(" ")
            assert scheme == "Basic", r["authorization"]
            assert base64.b64decode(token).decode() == "walker:s3cret pass", r["path"]
        end = [r for r in requests if r["fields"].get("action") == "finished"]
        assert len(end) == 1, end
        assert end[0]["fields"].get("title") == "Summer by the lake", end[0]["fields"]
        assert end[0]["fields"].get("description") == "Two photos of a calm day"

        program.click(close)
        program.wait(lambda: not [w for w in program.windows() if w.name == "Publish"],
                     what="the publish window to close")
        program.menu("File", "Exit")
        program.answer_questions_until_exit()
    finally:
        service.stdin.close()
        service.wait(30)


def main():
    # One desktop for both: the accessibility client stays on the bus it first met.
    with pd.Desktop() as desktop:
        burn(desktop)
        upload(desktop)
    print("ok")


if __name__ == "__main__":
    main()
