"""The table at one screen size under a window manager, read from the screen's pixels alone.

    sizes_test.py --client RUVO --hall STANDIN_HALL --server STANDIN_SERVER --cardres DLL
                  --out FOLDER --size WxH [--resize-to WxH]

Starts its own Xvfb of the size with openbox, the stand-ins and the client, lets the table play
a whole deal in auto mode and, with --resize-to, gives the window the other size part-way
through (the panes must follow); with --clock-outs N the own clock runs out N times first, which
brings up the warning box. At every look it checks: the table and the side column have the
widths of the frame's rule (client/PaneLayout); no card face shows twice on the table (the
played places against the own hand); the clock, the banners, the ready marks, the result dialog
and the play button keep apart from each other and from cards; every other window of the client
(message boxes, dialogs) lies on the screen and keeps its text off its edges; and Tab brings a
dotted focus mark to a button of the table. Every picture is kept in FOLDER. Exits 77 (skipped)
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

    def check(self, pic, what):
        found = screen_checks.check_table(pic)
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


def play_deal(table, resize_to, clock_outs):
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
    plays_seen = boxes = 0
    while time.monotonic() < until:
        pic = table.look()
        layout = screen_checks.find_layout(pic)
        if layout is None:
            continue
        if not tabbed and screen_checks.hand_count(pic, layout) == 13:
            tabbed = True
            check_tab_focus(table, layout)
            continue
        # The own clock runs out `clock_outs` times; the warning box then shows and the table
        # goes to auto mode.
        if not auto_clicked and tabbed and (clock_outs == 0 or boxes > 0):
            table.screen.click(table.window, *screen_checks.auto_button_point(layout))
            auto_clicked = True
            table.save("auto")
            continue
        table.check(pic, f"look {table.shots}")
        if screen_checks.result_shown(pic, layout):
            table.save("result")
            table.check(table.look(), "result")
            # The computers get ready under the dialog: the top seat's mark comes first.
            ready = wait_top_ready(table, layout)
            table.save("result-ready")
            table.check(ready, "result and ready marks")
            if clock_outs and boxes == 0:
                table.problems.append("no message box came up after the own clock ran out")
            return pic
        cards = screen_checks.hand_count(pic, layout)
        if auto_clicked and cards < 13 - plays_seen:
            plays_seen = 13 - cards
            table.save(f"hand-{cards}")
            if resize_to and not resized and cards <= 8:
                resized = True
                table.screen.unmaximize_and_resize(table.window, *resize_to)
                wait_layout_follows(table, resize_to)
                table.save("resized")
        boxes += check_other_windows(table)
    table.save("timeout")
    raise Failure("the deal did not end in time")


def wait_top_ready(table, layout, timeout_s=10):
    deadline = time.monotonic() + timeout_s
    while True:
        pic = table.look()
        if screen_checks.ready_shown(pic, layout, "top") or time.monotonic() > deadline:
            return pic


def wait_layout_follows(table, size, timeout_s=15):
    """After a resize the window has the new size and its panes the frame's rule for it."""
    deadline = time.monotonic() + timeout_s
    while True:
        pic = table.look()
        layout = screen_checks.find_layout(pic)
        if (abs(pic.width - size[0]) <= 2 and layout is not None and
                not screen_checks.side_column_problem(pic, layout)):
            return
        if time.monotonic() > deadline:
            table.save("resize-unfollowed")
            found = screen_checks.side_column_problem(pic, layout) if layout else ["no cloth"]
            table.problems.append(f"after the resize to {size[0]}x{size[1]} the window is "
                                  f"{pic.width}x{pic.height}: {'; '.join(found)}")
            return


def check_tab_focus(table, layout, tabs=12):
    """Tab, pressed as often as the frame's controls need, brings the focus to a button of the
    table, which shows its dotted focus mark."""
    for _ in range(tabs):
        before = table.look()
        table.screen.key("Tab")
        deadline = time.monotonic() + 1.5
        while time.monotonic() < deadline:
            mark = screen_checks.dotted_mark(before, table.look(), layout.w)
            if mark:
                table.save("tab")
                return
    table.save("tab-unseen")
    table.problems.append(f"{tabs} presses of Tab showed no focus mark on the table")


def check_other_windows(table):
    """Each message box or dialog of the client lies on the screen and keeps its text inside its
    frame; returns how many with text were checked."""
    checked = 0
    _, _, sw, sh = table.screen.screen_size()
    for window in table.screen.client_windows(table.window):
        try:
            pic = settled_look(table.screen, window)
            x, y, w, h = table.screen.geometry(window)
        except RuntimeError:
            continue  # it closed between the search and the look
        if screen_checks.text_ink(pic) == 0:
            continue
        checked += 1
        path = os.path.join(table.out, f"{table.name}-box-{window}.png")
        table.screen.save_png(window, path)
        problem = screen_checks.text_cut(pic)
        if x < 0 or y < 0 or x + w > sw or y + h > sh:
            problem = f"the {w}x{h} box at ({x}, {y}) runs off the {sw}x{sh} screen"
        if problem:
            table.problems.append(f"window {window}: {problem}")
        table.screen.key("Return")  # a player reads it and closes it
        wait_closed(table.screen, table.window, window)
    return checked


def settled_look(screen, window, timeout_s=5):
    """A new window's look once it has drawn itself: two dumps alike, not all of one colour."""
    deadline = time.monotonic() + timeout_s
    last = screen.dump(window)
    while True:
        now = screen.dump(window)
        pic = picture.Picture(now)
        if now == last and pic.count(0, 0, pic.width, pic.height, lambda c: c != pic.rgb(0, 0),
                                     step=7) > 0:
            return pic
        if time.monotonic() > deadline:
            return pic
        last = now


def wait_closed(screen, main, window, timeout_s=15):
    """The box goes (Return, or its own count of seconds); a box that stays fails the deal's
    guard."""
    deadline = time.monotonic() + timeout_s
    while window in screen.client_windows(main) and time.monotonic() < deadline:
        pass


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
        table.save("start")
        table.check(table.look(), "start")
        play_deal(table, resize_to, args.clock_outs)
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
    parser.add_argument("--clock-outs", type=int, default=0,
                        help="let the own clock run out this many times before auto mode")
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
    return game_run.conclude("sizes test", failure, folder, f"pictures in {args.out}")


if __name__ == "__main__":
    sys.exit(main())
