"""The table at one screen size under a window manager, read from the screen's pixels alone.

    sizes_test.py --client RUVO --hall STANDIN_HALL --server STANDIN_SERVER --cardres DLL
                  --out FOLDER --size WxH [--resize-to WxH]

Starts its own Xvfb of the size with openbox, the stand-ins and the client, lets the table play
a whole deal in auto mode and, with --resize-to, gives the window the other size part-way
through. At every look it checks: the side column is there and at least as wide as the frame's
rule gives; no card face shows twice on the table (the played places against the own hand); the
clock, the banners, the ready marks and the play button keep apart from each other and from
cards; every other window of the client (message boxes, dialogs) holds its text inside its
frame; and Tab shows where the focus went. Every picture is kept in FOLDER. Exits 77 (skipped)
only when Xvfb or openbox cannot start."""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import game_run  # noqa: E402
import picture  # noqa: E402
import screen_checks  # noqa: E402
import xsession  # noqa: E402

SKIPPED = 77
CAPTION = "ruvo display test"
DEAL_S = 150  # a whole deal in auto mode: each own play waits three seconds of its clock


class Failure(Exception):
    pass


def size_of(text):
    w, h = (int(v) for v in text.lower().split("x"))
    return w, h


class Table:
    """The client's main window as the screen shows it."""

    def __init__(self, screen, window, out, name):
        self.screen, self.window, self.out, self.name = screen, window, out, name
        self.shots = 0
        self.problems = []

    def look(self):
        return picture.Picture(self.screen.dump(self.window))

    def save(self, what):
        self.shots += 1
        path = os.path.join(self.out, f"{self.name}-{self.shots:02d}-{what}.png")
        return self.screen.save_png(self.window, path)

    def check(self, pic, what, small_screen):
        found = screen_checks.check_table(pic, small_screen)
        for problem in found:
            self.problems.append(f"{what}: {problem}")
        return found


def wait_window_size(screen, window, size, timeout_s=20):
    """The window manager's placement: the window fills the work area (within its frame)."""
    until = time.monotonic() + timeout_s
    while True:
        _, _, w, h = screen.geometry(window)
        if w >= size[0] - 10 and h >= size[1] - 80:
            return w, h
        if time.monotonic() > until:
            return w, h


def play_deal(table, small_screen, resize_to):
    """Starts the deal, hands it to auto mode and watches it to the result; returns the look of
    the result."""
    look = table.look()
    layout = screen_checks.find_layout(look)
    if layout is None:
        raise Failure("no table cloth on the screen")
    start = screen_checks.button_centre(look, layout, "start")
    if start is None:
        table.save("no-start")
        raise Failure("the start button does not show")
    table.screen.click(table.window, *start)
    until = time.monotonic() + DEAL_S
    auto_clicked = resized = tabbed = False
    plays_seen = 0
    while time.monotonic() < until:
        pic = table.look()
        layout = screen_checks.find_layout(pic)
        if layout is None:
            continue
        if not auto_clicked and screen_checks.hand_count(pic, layout) == 13:
            if not tabbed:
                tabbed = True
                check_tab_focus(table)
            table.screen.click(table.window, *screen_checks.auto_button_point(layout))
            auto_clicked = True
            table.save("auto")
            continue
        table.check(pic, f"look {table.shots}", small_screen)
        if screen_checks.result_shown(pic, layout):
            table.save("result")
            table.check(table.look(), "result", small_screen)
            return pic
        cards = screen_checks.hand_count(pic, layout)
        if auto_clicked and cards < 13 - plays_seen:
            plays_seen = 13 - cards
            table.save(f"hand-{cards}")
            if resize_to and not resized and cards <= 8:
                resized = True
                table.screen.unmaximize_and_resize(table.window, *resize_to)
                table.save("resized")
        check_other_windows(table)
    table.save("timeout")
    raise Failure("the deal did not end in time")


def check_tab_focus(table):
    """Tab moves the focus to a control of the table, and the screen shows where it is."""
    before = table.look()
    table.screen.key("Tab")
    deadline = time.monotonic() + 5
    while time.monotonic() < deadline:
        after = table.look()
        if screen_checks.changed_outside_caret(before, after):
            table.save("tab")
            return
    table.save("tab-unseen")
    table.problems.append("Tab changed nothing on the screen: the focus is not visible")


def check_other_windows(table):
    """Each message box or dialog of the client keeps its text inside its frame."""
    for window in table.screen.client_windows(table.window):
        pic = picture.Picture(table.screen.dump(window))
        problem = screen_checks.text_cut(pic)
        if problem:
            path = os.path.join(table.out, f"{table.name}-box-{window}.png")
            table.screen.save_png(window, path)
            table.problems.append(f"window {window}: {problem}")


def run_test(args, screen, folder):
    size = size_of(args.size)
    resize_to = size_of(args.resize_to) if args.resize_to else None
    name = args.size + (f"-to-{args.resize_to}" if resize_to else "")
    programs = {"client": args.client, "hall": args.hall, "server": args.server,
                "cardres": args.cardres}
    run = game_run.GameRun(programs, folder, screen.display, CAPTION,
                           ("--computer-delay", "150"), ())
    table = None
    try:
        window = screen.find_window(run.client_pid, CAPTION, run.client_running)
        wait_window_size(screen, window, size)
        table = Table(screen, window, args.out, name)
        small_screen = size[1] < 601
        table.save("start")
        table.check(table.look(), "start", small_screen)
        play_deal(table, small_screen, resize_to)
        if table.problems:
            raise Failure("; ".join(dict.fromkeys(table.problems)))
        print(f"sizes test {name}: {table.shots} pictures, no problem")
    except (Failure, RuntimeError):
        if table is not None and run.client_running():
            table.save("failure")
        raise
    finally:
        run.stop()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    for name in ("client", "hall", "server", "cardres", "out", "size"):
        parser.add_argument("--" + name, required=True)
    parser.add_argument("--resize-to")
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    game_run.become_subreaper()
    if shutil.which("openbox") is None:
        print("sizes test skipped: openbox is not installed (scripts/install-deps installs it)")
        return SKIPPED
    try:
        xvfb = xsession.Xvfb(args.size + "x24")
    except xsession.XvfbUnavailable as reason:
        print(f"sizes test skipped: {reason}")
        return SKIPPED
    folder = tempfile.mkdtemp(prefix="sizes-", dir=args.out)
    failure = None
    wm = None
    try:
        wm = xsession.WindowManager(xvfb.display, folder)
        run_test(args, xsession.Screen(xvfb.display), folder)
    except (Failure, RuntimeError, OSError, subprocess.SubprocessError) as error:
        failure = str(error)
    finally:
        if wm:
            wm.stop()
        xvfb.stop()
        game_run.reap_orphans()
    left = game_run.live_descendants()
    if left:
        failure = failure or f"processes left behind: {left}"
        game_run.end_all(left)
    if failure:
        print(f"sizes test failed: {failure}; logs in {folder}")
        return 1
    shutil.rmtree(folder, ignore_errors=True)
    print(f"sizes test passed; pictures in {args.out}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
