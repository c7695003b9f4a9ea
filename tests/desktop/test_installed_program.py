#!/usr/bin/python3
"""The program installed under a prefix of its own (`cmake --install BUILD --prefix DIR`) and
started from there as a user starts it, with no program folder in the environment: it finds
its data beside itself, so its step bar reads its captions and the classic theme list is
filled. With the data folder gone it says so, naming the folders it looked in (a message box
and the same on standard error), and exits with a failure code."""

import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pictavo_desktop as pd  # noqa: E402

NOT_IN_A_SHELL = ("PICTAVO_APP_FOLDER",)
# The step bar's second button, as its picture reads.
THEME_STEP = "2 Theme Style, music, settings"


def install(prefix):
    """Installs the build the tests run from (the folder above the program's bin/)."""
    build = os.path.dirname(os.path.dirname(os.path.abspath(os.environ["PICTAVO_PROGRAM"])))
    run = subprocess.run(["cmake", "--install", build, "--prefix", prefix],
                         capture_output=True, text=True, timeout=300)
    assert run.returncode == 0, run.stdout + run.stderr
    program = os.path.join(prefix, "bin", "pictavo")
    data = os.path.join(prefix, "share", "pictavo-professional")
    assert os.access(program, os.X_OK), run.stdout
    assert os.path.isfile(os.path.join(data, "theme", "theme.xml")), run.stdout
    return program, data


def main():
    with pd.Desktop() as desktop:
        prefix = os.path.join(desktop.root, "prefix")
        program_path, data = install(prefix)

        program = desktop.start_program(program_path, without=NOT_IN_A_SHELL)
        program.window(pd.MAIN_TITLE)
        program.press(program.find("push button", THEME_STEP))
        themes = program.find("list", "Theme")
        program.wait(lambda: len(program.find_all("list item", root=themes, showing=None)) > 10,
                     what="the classic themes listed")
        program.menu("File", "Exit")
        program.answer_questions_until_exit()

        # Without its data folder: one message naming where it looked, then a failure code.
        shutil.rmtree(data)
        looked_in = [os.path.join(prefix, "data"), data]
        program = desktop.start_program(program_path, without=NOT_IN_A_SHELL)
        box = pd.wait_until(lambda: next(iter(program.dialogs()), None), what="the message")
        assert box.name == "Pictavo Professional", box.name
        text = program.find(None, lambda n: "cannot find its program folder" in n, root=box)
        for folder in looked_in:
            assert folder in text.name, (folder, text.name)
        program.click(program.find("push button", "OK", root=box))
        code = program.wait_exit()
        assert code != 0, f"the program ended with {code}"
        log = desktop.log(program.name)
        for folder in looked_in:
            assert folder in log, (folder, log)
        assert "cannot find its program folder" in log, log
    print("ok")


if __name__ == "__main__":
    main()
