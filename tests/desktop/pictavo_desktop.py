"""Drives the built program on a private desktop: its own X server (Xvfb), its own D-Bus
session with the accessibility bus, and a fresh home. Controls are found in the
accessibility tree by role and name and pressed at their place on the screen (xdotool) or
through their actions. See README.md in this folder."""

import os
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import xml.etree.ElementTree as ET
import zlib

DEFAULT_TIMEOUT = float(os.environ.get("PICTAVO_DESKTOP_TIMEOUT", "20"))
MAIN_TITLE = "Pictavo Professional v4.02"
_POLL = 0.05


class DesktopError(AssertionError):
    pass


_STARTED = time.monotonic()


def wait_until(predicate, timeout=DEFAULT_TIMEOUT, what="condition"):
    """Polls `predicate` until it returns something true; raises with `what` on timeout.
    Each wait is logged as it begins, so a scenario stopped from outside shows its last."""
    print(f"[{time.monotonic() - _STARTED:7.1f} s] {what}", flush=True)
    deadline = time.monotonic() + timeout
    last_error = None
    while True:
        try:
            value = predicate()
            if value:
                return value
        except Exception as error:  # the tree changes under us; try again
            last_error = error
        if time.monotonic() > deadline:
            detail = f" (last error: {last_error})" if last_error else ""
            raise DesktopError(f"timed out after {timeout:.0f} s waiting for {what}{detail}")
        time.sleep(_POLL)


class Desktop:
    """A private X display, D-Bus session and accessibility bus, and a fresh home.

    Use as a context manager; everything it starts ends with it."""

    def __init__(self, width=1280, height=1024, keep=False):
        self.size = (width, height)
        self.keep = keep or bool(os.environ.get("PICTAVO_DESKTOP_KEEP"))
        # Under a folder with few neighbours: the program's folder tree opens every folder on
        # the way to the home's pictures.
        base = os.environ.get("PICTAVO_DESKTOP_ROOT")
        if base:
            os.makedirs(base, exist_ok=True)
        self.root = tempfile.mkdtemp(prefix="run-", dir=base)
        self.home = os.path.join(self.root, "home")
        self.env = {}
        self._procs = []
        self._logs = []

    # -- set-up ---------------------------------------------------------------------------
    def __enter__(self):
        try:
            self._start()
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, *exc):
        self.close()
        return False

    def _start(self):
        env = {k: v for k, v in os.environ.items()
               if not k.startswith(("XDG_", "DBUS_", "AT_SPI", "QT_", "GTK_"))
               and k not in ("DISPLAY", "WAYLAND_DISPLAY", "SESSION_MANAGER", "HOME")}
        os.makedirs(self.home)
        xdg = {
            "XDG_CONFIG_HOME": ".config",
            "XDG_DATA_HOME": ".local/share",
            "XDG_CACHE_HOME": ".cache",
            "XDG_STATE_HOME": ".local/state",
        }
        for key, rel in xdg.items():
            env[key] = os.path.join(self.home, rel)
            os.makedirs(env[key])
        runtime = os.path.join(self.root, "runtime")
        os.makedirs(runtime, mode=0o700)
        env["XDG_RUNTIME_DIR"] = runtime
        env["HOME"] = self.home
        env["LANG"] = env.get("LANG", "C.UTF-8")
        self.env = env

        # X server on a free display: Xvfb picks it and writes the number to the pipe.
        read_fd, write_fd = os.pipe()
        self._spawn("xvfb", ["Xvfb", "-displayfd", str(write_fd), "-screen", "0",
                             f"{self.size[0]}x{self.size[1]}x24", "-nolisten", "tcp",
                             "-noreset"], pass_fds=(write_fd,))
        os.close(write_fd)
        number = b""
        with os.fdopen(read_fd, "rb") as pipe:
            deadline = time.monotonic() + 30
            while not number.endswith(b"\n") and time.monotonic() < deadline:
                chunk = pipe.read(1)
                if not chunk:
                    break
                number += chunk
        if not number.strip():
            raise DesktopError("Xvfb did not report a display:\n" + self.log("xvfb"))
        env["DISPLAY"] = ":" + number.decode().strip()

        # Own session bus; its address goes to everything started later.
        bus = self._spawn("dbus", ["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                          stdout=subprocess.PIPE)
        address = bus.stdout.readline().decode().strip()
        if not address:
            raise DesktopError("dbus-daemon gave no address:\n" + self.log("dbus"))
        env["DBUS_SESSION_BUS_ADDRESS"] = address

        # The accessibility bus (its registry daemon is started on demand by that bus).
        self._spawn("atspi", ["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"])
        os.environ.update(env)
        for key in [k for k in os.environ if k.startswith(("QT_", "AT_SPI", "GTK_"))]:
            del os.environ[key]
        wait_until(self._a11y_bus_up, 20, "the accessibility bus")

        # pyatspi connects when imported: only now that the buses are ours.
        global pyatspi, Atspi
        import gi
        gi.require_version("Atspi", "2.0")
        from gi.repository import Atspi  # noqa: F401
        import pyatspi  # noqa: F401

    def _a11y_bus_up(self):
        result = subprocess.run(
            ["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
             "org.a11y.Bus.GetAddress"], env=self.env, capture_output=True, timeout=5)
        return result.returncode == 0

    def _spawn(self, name, argv, stdout=None, pass_fds=(), env=None):
        log_path = os.path.join(self.root, f"{name}.log")
        log = open(log_path, "wb")
        self._logs.append((name, log_path))
        proc = subprocess.Popen(argv, stdout=stdout if stdout else log, stderr=log,
                                env=env or self.env, pass_fds=pass_fds, start_new_session=True)
        self._procs.append((name, proc))
        return proc

    def log(self, name):
        for n, path in self._logs:
            if n == name:
                with open(path, "rb") as f:
                    return f.read().decode(errors="replace")
        return ""

    def close(self):
        for name, proc in reversed(self._procs):
            if proc.poll() is None:
                try:
                    os.killpg(proc.pid, signal.SIGTERM)
                except ProcessLookupError:
                    pass
                try:
                    proc.wait(10)
                except subprocess.TimeoutExpired:
                    os.killpg(proc.pid, signal.SIGKILL)
                    proc.wait()
        self._procs.clear()
        if not self.keep:
            shutil.rmtree(self.root, ignore_errors=True)
        else:
            print(f"desktop files kept in {self.root}", file=sys.stderr)

    # -- the program ----------------------------------------------------------------------
    def start_program(self, program=None, data=None, args=(), without=()):
        """Starts the program and waits for its first window in the accessibility tree.
        `without` names environment variables it starts without (as a user's shell would
        start it: no PICTAVO_APP_FOLDER, no web engine flags)."""
        program = program or os.environ["PICTAVO_PROGRAM"]
        data = data or os.environ.get("PICTAVO_APP_FOLDER")
        env = dict(self.env)
        env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
        env["QT_ACCESSIBILITY"] = "1"
        env["QT_QPA_PLATFORM"] = "xcb"
        # Qt's own file dialogs, which are in the tree like every other window.
        env["QT_QPA_PLATFORMTHEME"] = "qt6ct-none"
        if data:
            env["PICTAVO_APP_FOLDER"] = data
        for name in without:
            env.pop(name, None)
        runs = sum(1 for n, _ in self._procs if n.startswith("pictavo"))
        wrapper = os.environ.get("PICTAVO_DESKTOP_WRAPPER", "").split()
        proc = self._spawn(f"pictavo{runs}", [*wrapper, program, *args], env=env)
        return Program(self, proc, f"pictavo{runs}")

    # -- input ----------------------------------------------------------------------------
    def xdotool(self, *args):
        subprocess.run(["xdotool", *map(str, args)], env=self.env, check=True, timeout=20)

    def move_pointer(self, x, y):
        """Moves the pointer to (x, y) and waits until it is there. xdotool's --sync waits for
        a motion event, which never comes when the pointer is there already."""
        where = subprocess.run(["xdotool", "getmouselocation", "--shell"], env=self.env,
                               check=True, timeout=20, capture_output=True, text=True).stdout
        place = dict(line.split("=", 1) for line in where.split() if "=" in line)
        if place.get("X") == str(x) and place.get("Y") == str(y):
            return
        self.xdotool("mousemove", "--sync", x, y)

    def key(self, *keys):
        """Presses keys by X name: "ctrl+o", "Return", "Delete"."""
        for k in keys:
            self.xdotool("key", "--clearmodifiers", k)

    def type_text(self, text):
        self.xdotool("type", "--delay", "5", "--clearmodifiers", text)

    def grab(self, x, y, width, height, step=1):
        """What the screen shows in a rectangle: rows of (r, g, b), every `step`-th pixel of
        every `step`-th row (read from the X server with libX11)."""
        import ctypes
        import ctypes.util
        x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x11.XDefaultRootWindow.restype = ctypes.c_ulong
        x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x11.XGetImage.restype = ctypes.c_void_p
        x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                  ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        x11.XGetPixel.restype = ctypes.c_ulong
        x11.XGetPixel.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
        x11.XDestroyImage.argtypes = [ctypes.c_void_p]
        x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        display = x11.XOpenDisplay(self.env["DISPLAY"].encode())
        if not display:
            raise DesktopError(f"cannot open the display {self.env['DISPLAY']}")
        try:
            z_pixmap, all_planes = 2, 0xFFFFFFFF
            image = x11.XGetImage(display, x11.XDefaultRootWindow(display), x, y, width, height,
                                  all_planes, z_pixmap)
            if not image:
                raise DesktopError(f"no picture of {width}x{height} at {x},{y}")
            try:
                rows = []
                for row in range(0, height, step):
                    line = []
                    for col in range(0, width, step):
                        p = x11.XGetPixel(image, col, row)
                        line.append(((p >> 16) & 255, (p >> 8) & 255, p & 255))
                    rows.append(line)
                return rows
            finally:
                x11.XDestroyImage(image)
        finally:
            x11.XCloseDisplay(display)


class Program:
    """The running program and its accessibility tree."""

    def __init__(self, desktop, proc, name):
        self.desktop = desktop
        self.proc = proc
        self.name = name
        self.app = None
        self.app = wait_until(self._find_app, 60, "the program in the accessibility registry")

    def _check_alive(self):
        code = self.proc.poll()
        if code is not None:
            raise DesktopError(f"the program ended with {code}:\n" + self.desktop.log(self.name))

    def _ours(self, pid):
        """The program's process, or its child when it runs under a wrapper (a debugger)."""
        if pid == self.proc.pid:
            return True
        try:
            with open(f"/proc/{pid}/stat") as f:
                return int(f.read().rsplit(")", 1)[1].split()[1]) == self.proc.pid
        except (OSError, ValueError, IndexError):
            return False

    def _find_app(self):
        self._check_alive()
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            try:
                if app is not None and self._ours(app.get_process_id()):
                    Atspi.Accessible.set_cache_mask(app, Atspi.Cache.NONE)
                    return app if app.childCount > 0 else None
            except Exception:
                continue
        return None

    # -- the tree -------------------------------------------------------------------------
    def windows(self):
        self._check_alive()
        self.app.clear_cache()
        return [self.app.getChildAtIndex(i) for i in range(self.app.childCount)]

    @staticmethod
    def walk(root, max_depth=40):
        """Every accessible under `root` (root included), depth first."""
        stack = [(root, 0)]
        while stack:
            node, depth = stack.pop()
            if node is None:
                continue
            yield node
            if depth >= max_depth:
                continue
            try:
                count = node.childCount
            except Exception:
                continue
            for i in reversed(range(count)):
                try:
                    stack.append((node.getChildAtIndex(i), depth + 1))
                except Exception:
                    pass

    def find_all(self, role=None, name=None, root=None, showing=None):
        """Accessibles with that role name ("push button", "check box", ...) and name
        (a string for equality or a callable); `showing` keeps only those on screen."""
        found = []
        roots = [root] if root is not None else self.windows()
        for r in roots:
            for node in self.walk(r):
                try:
                    if role is not None and node.getRoleName() != role:
                        continue
                    if name is not None:
                        n = node.name or ""
                        if callable(name) and not name(n):
                            continue
                        if not callable(name) and n != name:
                            continue
                    if showing is not None and self.is_showing(node) != showing:
                        continue
                    found.append(node)
                except Exception:
                    continue
        return found

    @staticmethod
    def is_showing(node):
        """Fresh from the program: the client's cache of states lags behind."""
        if node.childCount == 0:
            node.clear_cache()
        return node.getState().contains(pyatspi.STATE_SHOWING)

    def find(self, role=None, name=None, root=None, timeout=DEFAULT_TIMEOUT, showing=True):
        """The first matching accessible, waiting for it; on a miss the tree is dumped."""
        try:
            return wait_until(lambda: (self.find_all(role, name, root, showing) or [None])[0],
                              timeout, f"{role!r} named {name!r}")
        except DesktopError as error:
            raise DesktopError(f"{error}\nthe tree now:\n{self.dump()}") from None

    def window(self, name=None, timeout=DEFAULT_TIMEOUT):
        """A top-level window (frame or dialog) by title."""
        def look():
            for w in self.windows():
                try:
                    if w.getRoleName() in ("frame", "dialog", "window", "file chooser") and \
                            (name is None or w.name == name or
                             (callable(name) and name(w.name))):
                        return w
                except Exception:
                    continue
            return None
        try:
            return wait_until(look, timeout, f"window {name!r}")
        except DesktopError as error:
            raise DesktopError(f"{error}\nthe tree now:\n{self.dump()}") from None

    def wait(self, predicate, what, timeout=DEFAULT_TIMEOUT):
        """wait_until, with the window's tree in the message when it fails."""
        try:
            return wait_until(predicate, timeout, what)
        except DesktopError as error:
            raise DesktopError(f"{error}\nthe tree now:\n{self.dump()}") from None

    def dump(self, root=None, max_depth=40):
        lines = []

        def visit(node, depth):
            try:
                states = node.getState()
                flags = "".join(c for c, s in (("S", pyatspi.STATE_SHOWING),
                                               ("F", pyatspi.STATE_FOCUSED),
                                               ("E", pyatspi.STATE_ENABLED)) if states.contains(s))
                line = f"{'  ' * depth}[{node.getRoleName()}] {node.name!r} {flags}"
                if node.getRoleName() == "text":
                    line += f" = {self.text_of(node)!r}"
                lines.append(line)
                if depth < max_depth:
                    for i in range(node.childCount):
                        visit(node.getChildAtIndex(i), depth + 1)
            except Exception as error:
                lines.append(f"{'  ' * depth}<gone: {error}>")

        try:
            for r in [root] if root is not None else self.windows():
                visit(r, 0)
        except Exception as error:
            lines.append(f"<no tree: {error}>")
        return "\n".join(lines)

    # -- acting ---------------------------------------------------------------------------
    @staticmethod
    def centre(acc):
        box = acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        if box.width <= 0 or box.height <= 0:
            raise DesktopError(f"{acc.getRoleName()} {acc.name!r} has no place on the screen")
        return box.x + box.width // 2, box.y + box.height // 2

    def click(self, acc, button=1, double=False):
        """Moves the pointer to the middle of `acc` and clicks there."""
        x, y = self.centre(acc)
        self.desktop.move_pointer(x, y)
        self.desktop.xdotool("click", "--repeat", 2 if double else 1, button)

    def press(self, acc, action=None):
        """Runs an accessible action: `action` by name, else the first ("Press", "Toggle")."""
        actions = acc.queryAction()
        names = [actions.getName(i) for i in range(actions.nActions)]
        if not names:
            raise DesktopError(f"{acc.getRoleName()} {acc.name!r} has no actions")
        index = names.index(action) if action else 0
        actions.doAction(index)

    def set_text(self, acc, text):
        """Replaces the text of an edit field through the accessibility tree."""
        acc.queryEditableText().setTextContents(text)

    def text_of(self, acc):
        t = acc.queryText()
        return t.getText(0, t.characterCount)

    def focused(self, acc):
        acc.clear_cache()
        return acc.getState().contains(pyatspi.STATE_FOCUSED)

    def type_into(self, field, text, attempts=2):
        """Replaces the text of an edit field by typing, as a user does. The keys go only once
        the field holds the keyboard and its old text is gone. Should it read otherwise after
        the typing (seen once on a machine under full load), what it read goes to the log and
        the user's way applies: select everything and type it again."""
        for attempt in range(attempts):
            self.click(field)
            self.wait(lambda: self.focused(field), what=f"the keyboard in {field.name!r}")
            self.desktop.key("ctrl+a", "BackSpace")
            self.wait(lambda: self.text_of(field) == "", what=f"{field.name!r} emptied")
            self.desktop.type_text(text)
            try:
                return wait_until(lambda: self.text_of(field) == text, DEFAULT_TIMEOUT / 2,
                                  f"{text!r} in {field.name!r}")
            except DesktopError:
                got = self.text_of(field)
                print(f"typed {text!r} into {field.name!r}, it reads {got!r}", file=sys.stderr)
                if attempt + 1 == attempts:
                    raise DesktopError(f"typed {text!r} into {field.name!r}, it reads {got!r}"
                                       f"\nthe tree now:\n{self.dump()}") from None

    def focus(self, acc):
        acc.queryComponent().grabFocus()

    def dialogs(self):
        """The program's windows other than the main one (file dialogs, questions)."""
        return [w for w in self.windows()
                if w.getRoleName() in ("dialog", "alert", "file chooser")
                and w.name != MAIN_TITLE]

    def keyboard_to_main_window(self):
        """Gives the keyboard to the main window by a click on its status bar, as a user would
        (without a window manager a closed dialog leaves no window with it). Keys go once the
        window says it is active: the X server routes them by the focus the program asks for
        on that click, which a busy program asks for late."""
        main = self.window(MAIN_TITLE)
        self.click(self.find("status bar", root=main))

        def active():
            main.clear_cache()
            return main.getState().contains(pyatspi.STATE_ACTIVE)

        self.wait(active, what="the main window active")

    def open_project(self, path):
        """File > Open by Ctrl+O from the main window, answered with `path`; the caller waits
        for what the opened project shows."""
        self.keyboard_to_main_window()
        self.desktop.key("ctrl+o")
        self.choose_file(path)

    def choose_file(self, path, timeout=DEFAULT_TIMEOUT):
        """Answers the file dialog on screen (Qt's own): puts `path` into its file name
        field and presses its accept button."""
        dialog = wait_until(lambda: next(iter(self.dialogs()), None), timeout, "a file dialog")
        field = self.find("text", lambda n: n.replace("&", "").startswith("File name"),
                          root=dialog, timeout=timeout)
        self.set_text(field, path)
        self.focus(field)
        self.desktop.key("Return")
        try:
            wait_until(lambda: dialog not in self.dialogs(), timeout, "the file dialog to close")
        except DesktopError as error:
            raise DesktopError(f"{error}\n{self.dump(dialog)}") from None

    def answer(self, button="Yes", timeout=DEFAULT_TIMEOUT):
        """Presses `button` in the question box on screen."""
        box = wait_until(lambda: next(iter(self.dialogs()), None), timeout, "a question")
        self.click(self.find("push button", button, root=box, timeout=timeout))

    def answer_questions_until_exit(self, button="Yes", timeout=DEFAULT_TIMEOUT):
        """Waits for the program to end, pressing `button` in every question it asks."""
        def ended():
            if self.proc.poll() is not None:
                return True
            for box in self.dialogs():
                for b in self.find_all("push button", button, root=box, showing=True):
                    self.click(b)
                    return False
            return False
        wait_until(ended, timeout, "the program to end")
        if self.proc.returncode != 0:
            raise DesktopError(f"the program ended with {self.proc.returncode}:\n"
                               + self.desktop.log(self.name))

    def menu(self, *path):
        """Opens a menu bar entry with the mouse and clicks the item: menu("File", "Exit")."""
        item = None
        for label in path:
            item = self.find(None, lambda n, want=label: n.replace("&", "") == want,
                             showing=True)
            self.click(item)
        return item

    def drag(self, source, target, dx=0.0, dy=0.0):
        """Drags `source` with the left button onto `target` (its middle, moved by dx, dy
        times its size)."""
        x0, y0 = self.centre(source)
        box = target.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        x1 = box.x + box.width // 2 + int(dx * box.width)
        y1 = box.y + box.height // 2 + int(dy * box.height)
        d = self.desktop
        d.move_pointer(x0, y0)
        d.xdotool("mousedown", 1)
        steps = 12
        for i in range(1, steps + 1):
            d.move_pointer(x0 + (x1 - x0) * i // steps, y0 + (y1 - y0) * i // steps)
        d.move_pointer(x1 + 1, y1)
        d.xdotool("mouseup", 1)

    def wait_exit(self, timeout=DEFAULT_TIMEOUT):
        try:
            return self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            raise DesktopError(f"the program did not end within {timeout:.0f} s\n"
                               + self.dump()) from None


# -- files ---------------------------------------------------------------------------------
def write_project(path, photos):
    """A small project file holding `photos` (paths) with default values."""
    root = ET.Element("Pictavo_Project", {
        "version": "1.00", "Photo_count": str(len(photos)), "Flash_Width": "800",
        "Flash_Height": "600", "Flash_Title": "Desktop test", "Frame_Rate": "30",
        "duration_transition": "1", "duration_show": "3", "Background_Music_Count": "0"})
    for i, photo in enumerate(photos):
        node = ET.SubElement(root, "Photo_Data", {
            "id": str(i), "rotate_angle": "0", "duration_show": "3", "transition_duration": "1",
            "transition_effect": "0", "Title": "", "Description": "", "Url": ""})
        node.text = photo
    ET.ElementTree(root).write(path, encoding="UTF-8", xml_declaration=True)


def project_photos(path):
    """The photos of a saved project in order: path, rotate, title, description, url."""
    root = ET.parse(path).getroot()
    return [{"path": (p.text or "").strip(), "rotate": p.get("rotate_angle"),
             "title": p.get("Title"), "description": p.get("Description"), "url": p.get("Url")}
            for p in root.findall("Photo_Data")]


def make_photos(folder, names, size=(64, 48)):
    """Small JPEG photos of distinct colours (cjpeg from a PPM)."""
    os.makedirs(folder, exist_ok=True)
    paths = []
    for i, name in enumerate(names):
        path = os.path.join(folder, name)
        w, h = size
        colour = bytes(((40 * i) % 256, (90 + 50 * i) % 256, (200 - 30 * i) % 256))
        ppm = f"P6 {w} {h} 255\n".encode() + colour * (w * h)
        with open(path, "wb") as out:
            subprocess.run(["cjpeg", "-quality", "85"], input=ppm, stdout=out, check=True)
        paths.append(path)
    return paths


# -- labels --------------------------------------------------------------------------------
def labelled_by(node):
    """The names of the labels `node` is labelled by (the label relation; on Linux a combo
    box's own name is its current item, its label says what it is for)."""
    names = []
    for relation in node.getRelationSet():
        if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
            names += [relation.getTarget(i).name for i in range(relation.getNTargets())]
    return names


def find_labelled(program, role, label, root=None, timeout=DEFAULT_TIMEOUT):
    """The first shown control of `role` labelled `label`, waiting for it."""
    def look():
        for node in program.find_all(role, None, root, showing=True):
            if label in labelled_by(node):
                return node
        return None
    return program.wait(look, f"{role!r} labelled {label!r}", timeout)


# -- scrolling (added with the transition and theme scenarios) -----------------------------
def scroll_to(program, view, name, role="list item"):
    """The item `name` (a text or a test) of `view`, scrolled wholly into sight with the
    mouse wheel over the view; found again after each notch, as a list may remake its items."""
    x, y = program.centre(view)
    program.desktop.move_pointer(x, y)

    def extents(node):
        return node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)

    def shown():
        item = program.find(role, name, root=view, showing=None)
        a, b = extents(item), extents(view)
        if a.width > 0 and a.y >= b.y and a.y + a.height <= b.y + b.height:
            return item
        program.desktop.xdotool("click", 4 if a.y < b.y else 5)  # wheel up or down
        return None
    return program.wait(shown, f"{name!r} scrolled into sight")


def wait_no_dialog(program, what, timeout=DEFAULT_TIMEOUT * 3):
    """Waits for a modal progress window (a style switch, a template's preview) to finish."""
    program.wait(lambda: not program.dialogs(), what, timeout)


def scroll_into_view(program, item, view, turns=40):
    """Turns the mouse wheel over `view` until the middle of `item` (one of its children) is
    on screen, as a user scrolls a list to what they look for; returns `item`. After the
    first notch it turns as many notches at once as the distance left asks for."""
    def place(acc):
        box = acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        return box.x, box.y, box.width, box.height

    def offset():
        """How far the item's middle is from the view's, along the axis it is out on."""
        x, y, w, h = place(view)
        ix, iy, iw, ih = place(item)
        cx, cy = ix + iw // 2, iy + ih // 2
        if not y <= cy < y + h:
            return cy - (y + h // 2)
        if not x <= cx < x + w:
            return cx - (x + w // 2)
        return 0

    per_notch = None
    for _ in range(turns):
        before = offset()
        if before == 0:
            return item
        notches = 1 if not per_notch else max(1, min(30, abs(before) // per_notch))
        x, y, w, h = place(view)
        program.desktop.move_pointer(x + w // 2, y + h // 2)
        program.desktop.xdotool("click", "--repeat", notches, "--delay", 20,
                                5 if before > 0 else 4)

        seen = [before]

        def settled():
            """The new offset, once the list has moved and two looks agree."""
            now = offset()
            last, seen[0] = seen[0], now
            return ("moved", now) if now != before and now == last else None
        try:
            _, after = wait_until(settled, 5, "the list to scroll")
        except DesktopError:
            break
        moved = abs(before - after)
        per_notch = max(1, moved // notches) if moved else per_notch
    if offset() != 0:
        raise DesktopError(f"{item.getRoleName()} {item.name!r} did not come into view\n"
                           + program.dump(view))
    return item


def open_by_double_click(program, find_item, opened, what, tries=3, wait_each=10,
                         clicked=False):
    """Double-clicks the item `find_item()` returns until `opened()` holds (`clicked`: the
    first double-click was already made). A starved X server can stamp the two clicks too far
    apart for one double-click: the item, found again, is double-clicked again while nothing
    opened, `tries` times at most."""
    for attempt in range(tries):
        if attempt > 0 or not clicked:
            program.click(find_item(), double=True)
        if attempt == tries - 1:
            return program.wait(opened, what=what, timeout=max(wait_each, DEFAULT_TIMEOUT))
        try:
            return wait_until(opened, timeout=wait_each, what=what)
        except DesktopError:
            pass


def publish_tool():
    """The headless publish tool, or None in a build without it (the benchmarks off): then a
    scenario leaves its headless publish step to the build that has the tool, and says so."""
    tool = os.environ.get("PICTAVO_PUBLISH_TOOL")
    if tool is None:
        tool = os.path.join(os.path.dirname(os.path.abspath(os.environ["PICTAVO_PROGRAM"])),
                            "pictavo-bench-publish")
    if not tool:
        print("this build has no headless publish tool: the publish step is left out")
        return None
    assert os.path.exists(tool), f"{tool} is not built"
    return tool


def png_centre(path):
    """The RGB of the middle pixel (the player's screenshots) of an 8-bit RGB or RGBA PNG without interlacing."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    assert depth == 8 and colour in (2, 6) and not interlace, header
    bpp = 3 if colour == 2 else 4
    x, y = width // 2, height // 2
    raw = zlib.decompress(idat)
    stride = width * bpp
    prev = bytearray(stride)
    for row in range(y + 1):
        start = row * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b, c = prev[i], prev[i - bpp] if i >= bpp else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[i] = (line[i] + pred) & 255
        prev = line
    return tuple(prev[x * bpp:x * bpp + 3])


def play_until_the_first_photo_is_caught(play_once, shot, want, tolerance, plays=3):
    """Plays the movie (`play_once()` returns the player harness's results, the first one
    with the screenshot `shot` taken just after "pv:shown 0") until that screenshot shows the
    colour `want` in the middle of the stage; the last play's results. A starved browser can
    take its picture seconds after the moment asked for, when the movie has moved on to the
    next photo; such a play is played again, `plays` plays at most. A movie that never shows
    the first photo fails every play. Results without the screenshot are returned as they
    are, for the caller's checks to describe."""
    seen = []
    for _ in range(plays):
        results = play_once()
        shots = results[0]["screenshots"]
        if not (shots and shots[0]["ok"]):
            return results  # no picture: the caller's checks say why
        centre = png_centre(shot)
        if all(abs(a - b) <= tolerance for a, b in zip(centre, want)):
            return results
        timing = {k: shots[0].get(k) for k in ("atMs", "lateMs", "tookMs")}
        seen.append((centre, timing))
        print(f"the screenshot shows {centre}, not the first photo's {want} ({timing})",
              flush=True)
    raise AssertionError(f"no play showed the first photo's colour {want}: {seen}")


def write_wav(path, seconds):
    """A 16-bit stereo 44.1 kHz WAV of a quiet sawtooth."""
    frames = int(seconds * 44100)
    data = bytearray()
    for i in range(frames):
        v = ((i % 200) - 100) * 60
        data += struct.pack("<hh", v, -v)
    header = b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVEfmt " + struct.pack(
        "<IHHIIHH", 16, 1, 2, 44100, 176400, 4, 16) + b"data" + struct.pack("<I", len(data))
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(header + bytes(data))
