"""A real X server without a screen (Xvfb) and what a person does on it: find a window, look at
it (screenshots), click and type (xdotool, real X input events)."""

import ctypes
import os
import select
import shutil
import subprocess
import time

import game_run


class XvfbUnavailable(Exception):
    """Xvfb is missing or would not start: the only reason to skip a display test."""


class Xvfb:
    """Xvfb on a display number it picks itself (-displayfd), so parallel runs never collide."""

    def __init__(self, size="1024x768x24", wait_s=15):
        if shutil.which("Xvfb") is None:
            raise XvfbUnavailable("Xvfb is not installed (scripts/install-deps installs xvfb)")
        read_end, write_end = os.pipe()
        self.proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", size, "-nolisten", "tcp"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        os.close(write_end)
        number = b""
        deadline = time.monotonic() + wait_s
        while not number.endswith(b"\n") and time.monotonic() < deadline:
            ready, _, _ = select.select([read_end], [], [], deadline - time.monotonic())
            chunk = os.read(read_end, 16) if ready else b""
            if not chunk:
                break
            number += chunk
        os.close(read_end)
        if not number.strip().isdigit():
            self.stop()
            error = self.proc.stderr.read().decode(errors="replace").strip().splitlines()
            raise XvfbUnavailable("Xvfb did not start: " + (error[-1] if error else "no display"))
        self.display = ":" + number.decode().strip()
        self.width, self.height = (int(v) for v in size.split("x")[:2])

    def stop(self):
        game_run.end_process(self.proc)
        if self.proc.stderr:
            self.proc.stderr.close()


class WindowManager:
    """openbox on the display, running once it has claimed the screen (the EWMH check window on
    the root). The claim is awaited as an event (xprop -spy prints each change of the root's
    property), so a busy machine only makes the wait longer, up to the guard."""

    def __init__(self, display, folder, wait_s=60):
        env = dict(os.environ, DISPLAY=display, HOME=folder, XDG_CONFIG_HOME=folder)
        # Every property of the root, as each changes (the check's atom does not exist before
        # openbox makes it); line-buffered, as xprop's stdio would hold lines back from a pipe.
        spy = subprocess.Popen(["stdbuf", "-oL", "xprop", "-spy", "-root"], env=env,
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.log = open(os.path.join(folder, "openbox.log"), "wb")
        self.proc = subprocess.Popen(["openbox", "--sm-disable"], env=env,
                                     stdout=self.log, stderr=subprocess.STDOUT)
        deadline = time.monotonic() + wait_s
        claimed = False
        try:
            while not claimed:
                left = deadline - time.monotonic()
                if self.proc.poll() is not None or left <= 0:
                    why = "it ended" if self.proc.poll() is not None else f"not in {wait_s} s"
                    self.stop()
                    raise RuntimeError(f"openbox did not take the display ({why}; "
                                       f"see {self.log.name})")
                # Woken by xprop's next line, or each second to see whether openbox ended.
                ready, _, _ = select.select([spy.stdout], [], [], min(left, 1.0))
                if ready:
                    line = spy.stdout.readline()
                    if not line:
                        raise RuntimeError("xprop could not watch the root window")
                    claimed = line.startswith(b"_NET_SUPPORTING_WM_CHECK(WINDOW)")
        finally:
            spy.kill()
            spy.wait()
            spy.stdout.close()

    def stop(self):
        game_run.end_process(self.proc)
        self.log.close()


class Screen:
    """Input and pictures on one display, through xdotool and xwd."""

    def __init__(self, display):
        self.display = display
        self.env = dict(os.environ, DISPLAY=display)

    def _run(self, *args, timeout=30):
        done = subprocess.run(args, env=self.env, capture_output=True, text=True, timeout=timeout)
        if done.returncode != 0:
            raise RuntimeError(f"{' '.join(args)}: {done.stderr.strip() or done.returncode}")
        return done.stdout

    def find_window(self, pid, name, alive, timeout_s=60):
        """The visible window of `pid` titled `name`, waiting for it to be mapped while
        `alive()` holds."""
        search = subprocess.Popen(
            ["xdotool", "search", "--sync", "--all", "--onlyvisible", "--pid", str(pid), "--name",
             "^" + name + "$"], env=self.env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + timeout_s
        try:
            while True:
                try:
                    out, _ = search.communicate(timeout=0.1)
                    break
                except subprocess.TimeoutExpired:
                    if not alive() or time.monotonic() > deadline:
                        raise RuntimeError(f"no window titled {name!r} appeared")
        finally:
            if search.poll() is None:
                search.kill()
                search.wait()
        if search.returncode != 0 or not out.split():
            raise RuntimeError(f"xdotool found no window titled {name!r}")
        return int(out.split()[0])

    def geometry(self, window):
        """(x, y, width, height) of a window on the screen."""
        fields = dict(line.split("=", 1) for line in
                      self._run("xdotool", "getwindowgeometry", "--shell", str(window)).split())
        return tuple(int(fields[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))

    def maximize(self, window, timeout_s=10):
        """Gives the window the whole screen, as a window manager does for a maximized one, and
        waits until the client has taken the new size."""
        _, _, width, height = self.screen_size()
        self._run("xdotool", "windowmove", "--sync", str(window), "0", "0",
                  "windowsize", "--sync", str(window), str(width), str(height), timeout=timeout_s)

    def screen_size(self):
        width, height = self._run("xdotool", "getdisplaygeometry").split()
        return 0, 0, int(width), int(height)

    def client_windows(self, main):
        """The other visible top-level windows of the process that owns `main`."""
        pid = self._run("xdotool", "getwindowpid", str(main)).strip()
        done = subprocess.run(["xdotool", "search", "--all", "--onlyvisible", "--pid", pid,
                               "--name", "."], env=self.env, capture_output=True, text=True,
                              timeout=30)
        found = []
        for word in done.stdout.split():
            window = int(word)
            if window != main and self._top_level(window):
                found.append(window)
        return found

    def _top_level(self, window):
        done = subprocess.run(["xprop", "-id", str(window), "WM_STATE"], env=self.env,
                              capture_output=True, text=True, timeout=10)
        return "Normal" in done.stdout

    def unmaximize_and_resize(self, window, width, height, timeout_s=10):
        """What a player does to a maximized window: restores it, then drags it to a size.
        Waits until the window has the size."""
        self._send_root_message(window, b"_NET_WM_STATE", 0, b"_NET_WM_STATE_MAXIMIZED_VERT",
                                b"_NET_WM_STATE_MAXIMIZED_HORZ")
        deadline = time.monotonic() + timeout_s
        while True:
            self._run("xdotool", "windowsize", str(window), str(width), str(height))
            _, _, w, h = self.geometry(window)
            if abs(w - width) <= 2 and abs(h - height) <= 40:
                return
            if time.monotonic() > deadline:
                raise RuntimeError(f"the window kept {w}x{h} instead of {width}x{height}")

    def _send_root_message(self, window, kind, action, *atoms):
        x11 = _x11()
        dpy = x11.XOpenDisplay(self.display.encode())
        if not dpy:
            raise RuntimeError("cannot open " + self.display)
        try:
            event = ClientMessage(type=33, window=window,
                                  message_type=x11.XInternAtom(dpy, kind, 0), format=32)
            event.data[0] = action
            for i, atom in enumerate(atoms):
                event.data[1 + i] = x11.XInternAtom(dpy, atom, 0)
            root = x11.XDefaultRootWindow(dpy)
            # SubstructureRedirect | SubstructureNotify: the window manager's ear.
            if not x11.XSendEvent(dpy, root, 0, 0x180000, ctypes.byref(event)):
                raise RuntimeError("cannot send " + kind.decode())
            x11.XFlush(dpy)
        finally:
            x11.XCloseDisplay(dpy)

    def click(self, window, x, y, button=1):
        """A click (left by default) at a point of the window."""
        self._run("xdotool", "mousemove", "--window", str(window), str(x), str(y),
                  "click", str(button))

    def type_text(self, text):
        """Keys to the focused window, one X key event per character."""
        self._run("xdotool", "type", "--delay", "20", text)

    def key(self, *names):
        self._run("xdotool", "key", *names)

    def dump(self, window):
        """The window's pixels as an XWD dump (bytes)."""
        done = subprocess.run(["xwd", "-silent", "-id", str(window)], env=self.env,
                              capture_output=True, timeout=30)
        if done.returncode != 0:
            raise RuntimeError("xwd: " + done.stderr.decode(errors="replace").strip())
        return done.stdout

    def save_png(self, window, path):
        """Writes a PNG of the window; returns its path."""
        with open(path, "wb") as out:
            xwd = subprocess.Popen(["xwdtopnm"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                   stderr=subprocess.DEVNULL)
            png = subprocess.Popen(["pnmtopng"], stdin=xwd.stdout, stdout=out,
                                   stderr=subprocess.DEVNULL)
            xwd.stdout.close()
            xwd.stdin.write(self.dump(window))
            xwd.stdin.close()
            if xwd.wait(timeout=30) != 0 or png.wait(timeout=30) != 0:
                raise RuntimeError("cannot convert the screenshot to " + path)
        return path

    def close_window(self, window):
        """What the close button of a title bar does: WM_DELETE_WINDOW to the window's client."""
        x11 = _x11()
        dpy = x11.XOpenDisplay(self.display.encode())
        if not dpy:
            raise RuntimeError("cannot open " + self.display)
        try:
            protocols = x11.XInternAtom(dpy, b"WM_PROTOCOLS", 0)
            delete = x11.XInternAtom(dpy, b"WM_DELETE_WINDOW", 0)
            event = ClientMessage(type=33, window=window, message_type=protocols, format=32)
            event.data[0], event.data[1] = delete, 0  # CurrentTime
            if not x11.XSendEvent(dpy, window, 0, 0, ctypes.byref(event)):
                raise RuntimeError("cannot send WM_DELETE_WINDOW")
            x11.XFlush(dpy)
        finally:
            x11.XCloseDisplay(dpy)


def _x11():
    x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = (ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int)
    x11.XSendEvent.argtypes = (ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                               ctypes.c_void_p)
    x11.XDefaultRootWindow.restype = ctypes.c_ulong
    x11.XDefaultRootWindow.argtypes = (ctypes.c_void_p,)
    x11.XFlush.argtypes = x11.XCloseDisplay.argtypes = (ctypes.c_void_p,)
    return x11


class ClientMessage(ctypes.Structure):
    """XClientMessageEvent, padded to the size of an XEvent (24 longs)."""
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5), ("pad", ctypes.c_long * 12)]
