"""The real program on a real X server, driven from outside as a person would.

Each session starts its own Xvfb (on a display number the server picks
itself), a small window manager and the program on a fresh data folder
($TAVRIN_HOME). Input goes through xdotool; what happened is read from the
data folder: Data.db, Config.ini, the backup folder. Every wait is on a
condition with a deadline, never a fixed sleep.
"""

import ctypes
import os
import shutil
import signal
import sqlite3
import subprocess
import tempfile
import time

# How long a condition may take before the test gives up. Generous: the machine
# may be busy with a build; a passing test does not wait for it.
DEADLINE = 30.0
# Between two synthetic keystrokes, as a fast typist.
KEY_DELAY_MS = 12


class Failure(Exception):
    pass


def wait_for(what, condition, deadline=DEADLINE, interval=0.05):
    """Polls condition() until it answers something true; that answer."""
    end = time.monotonic() + deadline
    while True:
        result = condition()
        if result:
            return result
        if time.monotonic() > end:
            raise Failure("waited %.0f s for %s" % (deadline, what))
        time.sleep(interval)


class Session:
    def __init__(self, build_dir, name, program="tavrin"):
        self.build_dir = os.path.abspath(build_dir)
        self.name = name
        self.program = os.path.join(self.build_dir, program)
        self.home = tempfile.mkdtemp(prefix="tavrin-e2e-")
        self.data = os.path.join(self.home, "Data")
        self.user_home = os.path.join(self.home, "user")
        os.makedirs(self.user_home)
        self.processes = []
        self.cleanups = []
        self.app = None
        self.display = None
        self.bound_keys = {}

    # ---- the X server, the window manager, the program ----

    def start_x(self):
        read_end, write_end = os.pipe()
        xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x900x24", "-nolisten", "tcp"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        self.processes.append(xvfb)
        number = b""
        with os.fdopen(read_end, "rb") as pipe:
            while not number.endswith(b"\n"):
                chunk = pipe.read(1)
                if not chunk:
                    raise Failure("Xvfb did not start")
                number += chunk
        self.display = ":" + number.decode().strip()
        self.env = dict(os.environ)
        for key in ("QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "SESSION_MANAGER"):
            self.env.pop(key, None)
        self.env.update({
            "DISPLAY": self.display,
            "TAVRIN_HOME": self.home,
            "HOME": self.user_home,
            "XDG_CONFIG_HOME": os.path.join(self.user_home, ".config"),
            "XDG_DATA_HOME": os.path.join(self.user_home, ".local", "share"),
            "XDG_RUNTIME_DIR": self.home,
            "LANG": "C.UTF-8",
            "QT_QPA_PLATFORM": "xcb",
        })
        # The window manager is up once it owns the screen's selection. Now
        # and then openbox cannot open a display that has just come up and
        # ends at once; it is started again.
        wm = []

        def window_manager():
            if self._wm_running():
                return True
            if not wm or wm[-1].poll() is not None:
                wm.append(subprocess.Popen(["openbox", "--sm-disable"], env=self.env,
                                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
                self.processes.append(wm[-1])
            return False
        wait_for("the window manager", window_manager)

    def _wm_running(self):
        out = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=self.env,
                             capture_output=True, text=True).stdout
        return "window id" in out

    def start_program(self, *args):
        self.log = open(os.path.join(self.home, "program.log"), "w")
        self.app = subprocess.Popen([self.program, *args], env=self.env, cwd=self.home,
                                    stdout=self.log, stderr=subprocess.STDOUT)
        return self.app

    def stop(self):
        if self.app and self.app.poll() is None:
            self.app.terminate()
            try:
                self.app.wait(10)
            except subprocess.TimeoutExpired:
                self.app.kill()
        for cleanup in self.cleanups:
            cleanup()
        for p in reversed(self.processes):
            if p.poll() is None:
                p.terminate()
                try:
                    p.wait(5)
                except subprocess.TimeoutExpired:
                    p.kill()
        shutil.rmtree(self.home, ignore_errors=True)

    def screenshot(self, path):
        if self.display:
            subprocess.run(["import", "-display", self.display, "-window", "root", path],
                           env=self.env, capture_output=True, timeout=30)

    # ---- windows ----

    def xdotool(self, *args, check=True):
        result = subprocess.run(["xdotool", *map(str, args)], env=self.env, capture_output=True,
                                text=True, timeout=DEADLINE)
        if check and result.returncode != 0:
            raise Failure("xdotool %s: %s" % (" ".join(map(str, args)), result.stderr.strip()))
        return result.stdout

    def windows(self, title):
        """The visible windows whose title is exactly title."""
        out = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^%s$" % title],
                             env=self.env, capture_output=True, text=True).stdout
        return [line for line in out.split() if line]

    def program_windows(self):
        """Every visible window of the program, also those without a title of
        their own (a pop-up menu's name is not always set)."""
        out = subprocess.run(["xdotool", "search", "--onlyvisible", "--classname", "^tavrin$"],
                             env=self.env, capture_output=True, text=True).stdout
        return set(line for line in out.split() if line)

    def wait_window(self, title, deadline=DEADLINE):
        found = wait_for("the window \"%s\"" % title, lambda: self.windows(title) or self._died(),
                         deadline=deadline)
        return found[0]

    def wait_window_gone(self, title, deadline=DEADLINE):
        wait_for("the window \"%s\" to close" % title, lambda: not self.windows(title), deadline=deadline)

    def _died(self):
        if self.app and self.app.poll() is not None:
            raise Failure("the program ended (exit code %s)" % self.app.returncode)
        return None

    def activate(self, window):
        self.xdotool("windowactivate", "--sync", window, check=False)
        wait_for("window %s to have the keyboard" % window,
                 lambda: self.xdotool("getactivewindow", check=False).strip() == str(window), deadline=10)

    def geometry(self, window):
        """(x, y, width, height) of a window on the screen."""
        out = self.xdotool("getwindowgeometry", "--shell", window)
        values = dict(line.split("=", 1) for line in out.split() if "=" in line)
        return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])

    # ---- input ----

    def pointer(self):
        out = self.xdotool("getmouselocation", "--shell")
        values = dict(line.split("=", 1) for line in out.split() if "=" in line)
        return int(values["X"]), int(values["Y"])

    def key(self, *keys):
        self.xdotool("key", "--delay", KEY_DELAY_MS, *keys)

    def type(self, text):
        self.bind_keys(text)
        self.xdotool("type", "--delay", KEY_DELAY_MS, text)

    def bind_keys(self, text):
        """Gives each character beyond ASCII a key of its own for the rest of
        the session. xdotool would map such a character onto a spare key for
        the one keystroke and map it back at once; the program may read the
        keyboard map only after that and then sees no character (汉字 typed
        that way lose some of their characters). A key that stays keeps them."""
        missing = sorted(set(c for c in text if ord(c) > 0x7e) - set(self.bound_keys))
        if not missing:
            return
        x11 = ctypes.CDLL("libX11.so.6")
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x11.XDisplayKeycodes.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int),
                                         ctypes.POINTER(ctypes.c_int)]
        x11.XGetKeyboardMapping.restype = ctypes.POINTER(ctypes.c_ulong)
        x11.XGetKeyboardMapping.argtypes = [ctypes.c_void_p, ctypes.c_ubyte, ctypes.c_int,
                                            ctypes.POINTER(ctypes.c_int)]
        x11.XChangeKeyboardMapping.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int,
                                               ctypes.POINTER(ctypes.c_ulong), ctypes.c_int]
        x11.XFree.argtypes = [ctypes.c_void_p]
        x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        display = x11.XOpenDisplay(self.display.encode())
        if not display:
            raise Failure("cannot open the display %s" % self.display)
        try:
            low, high, per = ctypes.c_int(), ctypes.c_int(), ctypes.c_int()
            x11.XDisplayKeycodes(display, ctypes.byref(low), ctypes.byref(high))
            syms = x11.XGetKeyboardMapping(display, low.value, high.value - low.value + 1, ctypes.byref(per))
            # Keys without any symbol, from the top, away from the keyboard's own.
            free = [code for code in range(low.value, high.value + 1)
                    if not any(syms[(code - low.value) * per.value + i] for i in range(per.value))]
            x11.XFree(syms)
            # Leave xdotool a spare key for what it types itself.
            if len(free) < len(missing) + 1:
                raise Failure("no free keys left for %r" % "".join(missing))
            for char in missing:
                code = free.pop()
                keysym = 0x01000000 + ord(char)  # the Unicode keysym
                x11.XChangeKeyboardMapping(display, code, 2, (ctypes.c_ulong * 2)(keysym, keysym), 1)
                self.bound_keys[char] = code
            x11.XSync(display, 0)
        finally:
            x11.XCloseDisplay(display)

    def click(self, x, y, button=1, double=False, holding=None):
        """A click at (x, y); holding names a modifier kept down meanwhile (ctrl, shift)."""
        # "mousemove --sync" to where the pointer already is waits for a move
        # that never comes (15 s), so a second click on the same spot skips it.
        if self.pointer() != (x, y):
            self.xdotool("mousemove", "--sync", x, y)
        if holding:
            self.xdotool("keydown", holding)
        try:
            self.xdotool("click", *(["--repeat", "2", "--delay", "80"] if double else []), button)
        finally:
            if holding:
                self.xdotool("keyup", holding)

    # ---- what the program keeps ----

    def db_path(self):
        return os.path.join(self.data, "Data.db")

    def query(self, sql, *params):
        """Rows of a statement on Data.db, opened beside the running program."""
        if not os.path.exists(self.db_path()):
            return []
        connection = sqlite3.connect(self.db_path(), timeout=5)
        try:
            return connection.execute(sql, params).fetchall()
        finally:
            connection.close()

    def execute(self, script):
        connection = sqlite3.connect(self.db_path(), timeout=5)
        try:
            connection.executescript(script)
            connection.commit()
        finally:
            connection.close()

    def config(self, section, key):
        path = os.path.join(self.data, "Config.ini")
        current = None
        with open(path, encoding="utf-8", errors="replace") as f:
            for line in f:
                line = line.strip()
                if line.startswith("[") and line.endswith("]"):
                    current = line[1:-1]
                elif current == section and "=" in line:
                    k, v = line.split("=", 1)
                    if k.strip() == key:
                        return v.strip()
        return None

    def wait_exit(self, deadline=DEADLINE):
        try:
            return self.app.wait(deadline)
        except subprocess.TimeoutExpired:
            raise Failure("the program did not end within %.0f s" % deadline)


# ---- controls, found the way a screen reader finds them ----
#
# Qt widgets are not X windows, so xdotool alone cannot point at a button or a
# grid cell. The program's accessibility tree (AT-SPI on the session bus) names
# each control and tells where it is on the screen.

class Accessibility:
    def __init__(self, session):
        self.session = session
        out = subprocess.run(["dbus-daemon", "--session", "--fork", "--print-address=1", "--print-pid=1"],
                             env=session.env, capture_output=True, text=True, check=True).stdout.split()
        address, pid = out[0], int(out[1])
        session.cleanups.append(lambda: _kill(pid))
        session.env["DBUS_SESSION_BUS_ADDRESS"] = address
        session.env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
        session.env["NO_AT_BRIDGE"] = "0"
        launcher = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                                    env=session.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        session.processes.append(launcher)
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = address
        os.environ["DISPLAY"] = session.display
        import gi
        gi.require_version("Atspi", "2.0")
        from gi.repository import Atspi
        self.Atspi = Atspi
        Atspi.init()

    def application(self):
        def find():
            desktop = self.Atspi.get_desktop(0)
            for i in range(desktop.get_child_count()):
                app = desktop.get_child_at_index(i)
                if app is not None and app.get_process_id() == self.session.app.pid:
                    app.set_cache_mask(self.Atspi.Cache.NONE)
                    return app
            return self.session._died()
        return wait_for("the program on the accessibility bus", find)

    def _walk(self, node, depth=0):
        yield node
        if depth > 40:
            return
        try:
            role = node.get_role()
            count = node.get_child_count()
        except Exception:
            return
        # A grid's cells are reached through its table interface, not walked.
        if role in (self.Atspi.Role.TABLE, self.Atspi.Role.TREE_TABLE, self.Atspi.Role.LIST) and count > 60:
            return
        for i in range(count):
            try:
                child = node.get_child_at_index(i)
            except Exception:
                continue
            if child is not None:
                yield from self._walk(child, depth + 1)

    def find(self, name=None, role=None, within=None, showing=True):
        """The first control with that accessible name and role, or None."""
        root = within or self.application()
        for node in self._walk(root):
            try:
                if name is not None and node.get_name() != name:
                    continue
                if role is not None and node.get_role_name() != role:
                    continue
                if showing and not node.get_state_set().contains(self.Atspi.StateType.SHOWING):
                    continue
                return node
            except Exception:
                continue
        return None

    def wait(self, name=None, role=None, within=None, deadline=DEADLINE):
        return wait_for("the control %r (%s)" % (name, role or "any"),
                        lambda: self.find(name, role, within) or self.session._died(), deadline=deadline)

    def focused(self):
        """The control that has the keyboard (a page's tab also says it is
        focused while its page holds the focus; the control wins)."""
        found = []
        for node in self._walk(self.application()):
            try:
                if node.get_state_set().contains(self.Atspi.StateType.FOCUSED):
                    found.append(node)
            except Exception:
                continue
        inner = [n for n in found if n.get_role_name() != "page tab"]
        return (inner or found or [None])[-1]

    def rect(self, node):
        r = node.get_extents(self.Atspi.CoordType.SCREEN)
        return r.x, r.y, r.width, r.height

    def centre(self, node):
        x, y, w, h = self.rect(node)
        return x + w // 2, y + h // 2

    def cell(self, table, row, column):
        return self.Atspi.Table.get_accessible_at(table, row, column)

    def rows(self, table):
        return self.Atspi.Table.get_n_rows(table)

    def text(self, node):
        try:
            return node.get_name() or ""
        except Exception:
            return ""

    def content(self, node):
        """What a text box holds (its name is its label)."""
        try:
            return self.Atspi.Text.get_text(node, 0, -1) or ""
        except Exception:
            return ""


def _kill(pid):
    try:
        os.kill(pid, signal.SIGTERM)
    except ProcessLookupError:
        pass
