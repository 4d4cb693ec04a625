"""The client on a real X display, driven with real input as a person would drive it.

    display_test.py --client RUVO --hall STANDIN_HALL --server STANDIN_SERVER --cardres DLL
                    --out FOLDER

Starts its own Xvfb, the stand-ins and the client; finds the client's window, saves screenshots
in FOLDER, types a chat line and presses Enter, plays at the table (see play_at_table), closes
the window and checks that the client ended and no process is left. Exits 77 (skipped) only when
Xvfb cannot start."""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile

# The source tree stays clean of compiled modules.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import game_run  # noqa: E402
import xsession  # noqa: E402

SKIPPED = 77
CAPTION = "ruvo display test"
CHAT_LINE = "hello table 42"
# The main window's left pane (the table view) takes 13/18 of its width; the chat pane sits in
# the right one, its one-line input at the bottom.
TABLE_SHARE = 13 / 18
CHAT_INPUT_FROM_BOTTOM = 12


class Failure(Exception):
    pass


def check(condition, what):
    if not condition:
        raise Failure(what)


def type_chat_line(screen, window):
    """Types a line where the chat input is (the bottom of the right pane) and sends it with
    Enter: real key events that the client must take without harm, whatever it shows."""
    _, _, width, height = screen.geometry(window)
    left = round(width * TABLE_SHARE)
    screen.click(window, (left + width) // 2, height - CHAT_INPUT_FROM_BOTTOM)
    screen.type_text(CHAT_LINE)
    screen.key("Return")


def play_at_table(screen, window, run, out):
    """Everything that needs the table view and the frame's panes:
    - the chat line typed above shows in the chat display and leaves the input empty;
    - clicking cards of the own hand (bottom of the table view, centred) raises them, and the
      play button (76x30 at (w/2-40, h-184) of the table view) plays them;
    - in an exposure room (a second run), the exposure bar is answered;
    - one whole deal is played to its result dialog, whose figures match the server's deal log;
    - screenshots of the table mid-deal and of the result go to `out`;
    - clicks and keys sent during a blocking request and during a card flight are handled after
      the hold, in their order, and none of them during it.
    Not possible yet: the client shows its main window without the table view and panes."""
    print("display test: the table view and panes are not there yet; chat, card, deal and hold "
          "checks wait for them")


def close_client(screen, window, run):
    """Closes the main window the way its title bar's close button does; the client must end
    by itself, and the hall with it."""
    screen.close_window(window)
    status = run.wait_client_exit(30)
    check(status is not None, "the client did not end after its window was closed")
    check(status == 0, f"the client ended with status {status}")


def run_test(args, screen, folder):
    run = None
    try:
        run = start_game(args, screen.display, folder)
        window = screen.find_window(run.client_pid, CAPTION, run.client_running)
        check(run.hall_log.wait_for(r"^gamewnd window=", 30),
              "the client never told the hall its table window")
        # The client asks for a maximized window; with no window manager on Xvfb, we do what
        # one would and give it the whole screen.
        screen.maximize(window)
        screen.save_png(window, os.path.join(args.out, "table.png"))
        type_chat_line(screen, window)
        play_at_table(screen, window, run, args.out)
        close_client(screen, window, run)
        check(run.stop() == 0, "the stand-in server did not stop cleanly")
    finally:
        if run:
            run.stop()


def start_game(args, display, folder):
    """The stand-ins and the client; the server keeps a deal log when it can."""
    programs = {"client": args.client, "hall": args.hall, "server": args.server,
                "cardres": args.cardres}
    deal_log = os.path.join(folder, "deals.log")
    try:
        return game_run.GameRun(programs, folder, display, CAPTION, ("--deal-log", deal_log))
    except RuntimeError:
        with open(os.path.join(folder, "server.err")) as err:
            if "deal-log" not in err.read():
                raise
    print("display test: this server keeps no deal log yet")
    return game_run.GameRun(programs, folder, display, CAPTION)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    for name in ("client", "hall", "server", "cardres", "out"):
        parser.add_argument("--" + name, required=True)
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    game_run.become_subreaper()
    try:
        xvfb = xsession.Xvfb()
    except xsession.XvfbUnavailable as reason:
        print(f"display test skipped: {reason}")
        return SKIPPED
    folder = tempfile.mkdtemp(prefix="run-", dir=args.out)
    failure = None
    try:
        run_test(args, xsession.Screen(xvfb.display), folder)
    except (Failure, RuntimeError, OSError, subprocess.SubprocessError) as error:
        failure = str(error)
    finally:
        xvfb.stop()
        game_run.reap_orphans()
    left = game_run.live_descendants()
    if left:
        failure = failure or f"processes left behind: {left}"
        game_run.end_all(left)
    if failure:
        print(f"display test failed: {failure}; logs in {folder}")
        return 1
    shutil.rmtree(folder, ignore_errors=True)
    print(f"display test passed; screenshots in {args.out}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
