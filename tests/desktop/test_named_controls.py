#!/usr/bin/python3
"""Every control a user acts on in the three steps has a name that starts with what the eye
reads on it (a strip button's words as its picture draws them, an edit's label, a button's
text; a picture-only button's tooltip), and its tooltip is its description: a voice-control
user says what they see, a screen reader reads the same word a sighted colleague sees.
The checks are count_named.py's."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import count_named  # noqa: E402
import pictavo_desktop as pd  # noqa: E402


def main():
    with pd.Desktop() as desktop:
        rows, faults = count_named.run(desktop)
    for page, named, unnamed in rows:
        print(f"{page}: {named} named, {unnamed} without a name")
    assert [page for page, _, _ in rows] == ["Photo", "Theme", "Publish"], rows
    assert all(named > 5 for _, named, _ in rows), rows
    assert not faults, "\n".join(faults)
    print("ok")


if __name__ == "__main__":
    main()
