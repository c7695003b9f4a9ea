#!/usr/bin/python3
"""The Volume button of the audio-CD import dialog. The machine has no CD drive: the user's
settings name an audio-CD image (a CUE sheet and its BIN made here), which the dialog lists
like a disc. The program runs with a PATH of one folder of our own: with no mixer in it,
"Volume" says so; with a stand-in mixer put there (a script that writes a file), "Volume"
starts it, without a shell and without waiting for it."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pictavo_desktop as pd  # noqa: E402

SECTOR = 2352


def write_audio_cd_image(folder, seconds):
    """A CUE/BIN audio-CD image of silent tracks; the CUE sheet's path."""
    os.makedirs(folder, exist_ok=True)
    sheet = 'FILE "disc.bin" BINARY\n'
    start = 0
    with open(os.path.join(folder, "disc.bin"), "wb") as bin_file:
        for number, length in enumerate(seconds, 1):
            sectors = length * 75
            bin_file.write(bytes(sectors * SECTOR))
            sheet += (f"  TRACK {number:02d} AUDIO\n    INDEX 01 "
                      f"{start // 4500:02d}:{start // 75 % 60:02d}:{start % 75:02d}\n")
            start += sectors
    cue = os.path.join(folder, "disc.cue")
    with open(cue, "w") as f:
        f.write(sheet)
    return cue


def write_settings(home, values):
    """The user's settings file, as the program reads it."""
    path = os.path.join(home, ".config", "Qorvex", "Pictavo Professional.conf")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write("# Settings, one value a line: type name=value\n")
        for name, value in values.items():
            f.write(f"sz {name}={value}\n")


def main():
    with pd.Desktop() as desktop:
        home = desktop.home
        cue = write_audio_cd_image(os.path.join(home, "Discs"), [3, 5])
        write_settings(home, {"AudioCdImage": cue})
        mixers = os.path.join(home, "mixers")
        os.makedirs(mixers)
        started = os.path.join(home, "mixer-started.txt")

        # The program's PATH holds only our folder of mixers; the harness keeps its own.
        saved_path = desktop.env.get("PATH")
        desktop.env["PATH"] = mixers
        try:
            program = desktop.start_program()
        finally:
            if saved_path is None:
                del desktop.env["PATH"]
            else:
                desktop.env["PATH"] = saved_path

        program.menu("Music", "Get Music From Audio CD")
        dialog = program.window("Get Music From Audio CD")
        program.find("table cell", "Track 02, 00:05", root=dialog, showing=None)
        volume = program.find("push button", "Volume", root=dialog)

        # No mixer on PATH: one plain message, and the dialog goes on.
        program.click(volume)
        box = pd.wait_until(lambda: next((w for w in program.dialogs() if w != dialog and
                                          program.find_all(None, lambda n: n.startswith(
                                              "No volume control was found"), root=w)), None),
                            what="the message that there is no volume control")
        program.click(program.find("push button", "OK", root=box))
        program.wait(lambda: box not in program.dialogs(), what="the message to close")
        assert not os.path.exists(started)

        # A mixer appears on PATH: the same button starts it, found when pressed.
        script = os.path.join(mixers, "pavucontrol")
        with open(script, "w") as f:
            f.write("#!/bin/sh\n"
                    f"printf 'started with %s arguments\\n' \"$#\" > '{started}.part'\n"
                    f"/bin/mv '{started}.part' '{started}'\n")
        os.chmod(script, 0o755)
        program.click(volume)
        pd.wait_until(lambda: os.path.exists(started), what="the mixer to start")
        with open(started) as f:
            assert f.read() == "started with 0 arguments\n"
        assert [w for w in program.dialogs() if w != dialog] == [], "a message appeared"

        program.click(program.find("push button", "Close", root=dialog))
        program.wait(lambda: dialog not in program.dialogs(), what="the dialog to close")
        program.menu("File", "Exit")
        program.answer_questions_until_exit()
    print("ok")


if __name__ == "__main__":
    main()
