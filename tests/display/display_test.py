"""The client on a real X display, driven with real input as a person would drive it.

    display_test.py --client RUVO --hall STANDIN_HALL --server STANDIN_SERVER --cardres DLL
                    --out FOLDER

Starts its own Xvfb, then twice the stand-ins and the client. In the plain room: sends a chat
line, clicks and types while scoring cards fly, plays one whole deal and holds the result dialog
against the server's deal log. In the exposure room: answers the exposure bar and plays the first
own card, and the hall ends the client. At the end no process may be left. Screenshots (table,
table-mid-deal, result) go to FOLDER. Exits 77 (skipped) only when Xvfb cannot start."""

import argparse
import os
import subprocess
import sys
import tempfile
import time

# The source tree stays clean of compiled modules.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import game_run  # noqa: E402
import hold_check  # noqa: E402
import result_check  # noqa: E402
import table_look  # noqa: E402
import table_play  # noqa: E402
import xsession  # noqa: E402

SKIPPED = 77
CAPTION = "ruvo display test"
CHAT_LINE = "hello table 42"
# About three deals in ten give us no special card; six in a row almost never happen.
EXPOSE_DEALS = 6
EXPOSURE_ROOM = 0x40  # the four special cards may be exposed
DEAL_S = 75    # the whole deal, with the computer players' short delay
EXPOSE_S = 30  # the exposure room's start, bar and first play


class Failure(Exception):
    pass


def check(condition, what):
    if not condition:
        raise Failure(what)


def center(box):
    x, y, w, h = box
    return x + w // 2, y + h // 2


def send_chat_line(player, hold, chat_box):
    """Types a line into the chat input and sends it with Enter: the chat display gains it (the
    server shows a sender his own line himself) and the input is left empty."""
    before = player.look().block(*chat_box)
    player.click(hold.input_point())
    player.screen.type_text(CHAT_LINE)
    player.screen.key("Return")
    player.wait(lambda p: p.block(*chat_box) != before, "the chat line in the chat display")
    hold.wait_input(player.look, lambda b: b == hold.empty, "the input empty after Enter")


def read_deal_line(path, timeout_s=10):
    """The server's one line for the deal, which it writes as it settles it."""
    until = time.monotonic() + timeout_s
    while time.monotonic() < until:
        if os.path.exists(path):
            with open(path) as log:
                lines = log.read().splitlines()
            if lines:
                check(len(lines) == 1, f"the server settled {len(lines)} deals, not one")
                return result_check.parse_deal_line(lines[0])
        time.sleep(0.05)  # the line is written before the dialog shows; this rarely runs
    raise Failure("the server's deal log has no line for the deal")


def seat_name(user):
    return f"玩家{user}" if user > 0 else f"电脑{-user}"


def play_plain_room(screen, window, out, folder):
    """One whole deal: the chat line, the held input during a flight, the result against the
    server's deal log, and the screenshots of the table mid-deal and of the result."""
    table = table_look.Table.for_screen(*screen.geometry(window)[2:])
    width, height = screen.geometry(window)[2:]
    player = table_play.Player(screen, window, table, time.monotonic() + DEAL_S)
    hold = hold_check.HoldCheck(screen, window, table, (width, height))
    hold.learn(player.look)
    send_chat_line(player, hold, (table.w + 8, height - 280, width - table.w - 40, 250))
    player.start()
    saved = []

    def after_play(p, pic):
        pic = hold.after_play(p, pic)
        if not saved and len(table_look.hand_slots(pic, table)) <= 7:
            saved.append(screen.save_png(window, os.path.join(out, "table-mid-deal.png")))
        return pic

    plays, pic = player.play_deal(after_play)
    screen.save_png(window, os.path.join(out, "result.png"))
    check(saved, "the deal ended before the own hand was half played")
    check(hold.result, "no flight of scoring cards was caught with input sent during it")
    deal = read_deal_line(os.path.join(folder, "deals.log"))
    problems = result_check.compare(pic, table, deal, 0, [seat_name(u) for u in deal["users"]])
    check(not problems, "the result dialog and the deal log differ: " + "; ".join(problems))
    check(sum(deal["scores"]) == 0, f"the deal's score changes do not sum to 0: {deal}")
    print(f"display test: {plays} own plays; input during a flight: {hold.result}")


def play_exposure_room(screen, window):
    """The exposure bar comes up as the deal starts; "none" puts it away and the play goes on
    to the first own card. False when the deal gave us no special card, so no bar came."""
    table = table_look.Table.for_screen(*screen.geometry(window)[2:])
    player = table_play.Player(screen, window, table, time.monotonic() + EXPOSE_S)
    player.start_button()
    pic = player.wait(lambda p: table_look.expose_bar_shown(p, table) or
                      player.button(p) != "hidden", "the exposure bar or the own turn")
    if not table_look.expose_bar_shown(pic, table):
        return False
    player.click(center(table.expose_none_button()))
    player.wait(lambda p: not table_look.expose_bar_shown(p, table), "the exposure bar gone")
    while True:
        done, pic = player.own_turn_or_result()
        check(not done, "the deal ended before the own first play")
        if player.play_turn(pic) is not None:
            return True


def close_client(screen, window, run):
    """Closes the main window the way its title bar's close button does; the client must end
    by itself, and the hall with it."""
    screen.close_window(window)
    status = run.wait_client_exit(30)
    check(status is not None, "the client did not end after its window was closed")
    check(status == 0, f"the client ended with status {status}")


def run_test(args, screen, folder):
    """The plain room with the whole deal, then the exposure room to the first own play; a deal
    without a special card in our hand shows no bar, so the exposure room deals again."""
    rooms = [("plain", "0")] + [(f"exposure-{n}", str(EXPOSURE_ROOM)) for n in range(EXPOSE_DEALS)]
    for room, options in rooms:
        run = window = None
        sub = os.path.join(folder, room)
        os.makedirs(sub)
        try:
            run = start_game(args, screen.display, sub, options)
            window = screen.find_window(run.client_pid, CAPTION, run.client_running)
            check(run.hall_log.wait_for(r"^gamewnd window=", 30),
                  "the client never told the hall its table window")
            # The client asks for a maximized window; with no window manager on Xvfb, we do
            # what one would and give it the whole screen.
            screen.maximize(window)
            if room == "plain":
                screen.save_png(window, os.path.join(args.out, "table.png"))
                play_plain_room(screen, window, args.out, sub)
                close_client(screen, window, run)
            else:
                # Mid-deal the window's close asks first; the hall ends this client instead.
                answered = play_exposure_room(screen, window)
                if not answered:
                    print(f"display test: {room}: no special card in our hand, no bar")
                    check(room != rooms[-1][0], "no deal gave us a special card to expose")
            check(run.stop() == 0, "the stand-in server did not stop cleanly")
            if room != "plain" and answered:
                return
        except (Failure, RuntimeError):
            # What the table showed when it went wrong, beside the run's logs.
            if window is not None and run.client_running():
                screen.save_png(window, os.path.join(sub, "failure.png"))
            raise
        finally:
            if run:
                run.stop()


def start_game(args, display, folder, room_options):
    """The stand-ins and the client in a room of the options; the server keeps a deal log and
    its computer players play briskly."""
    programs = {"client": args.client, "hall": args.hall, "server": args.server,
                "cardres": args.cardres}
    server = ("--deal-log", os.path.join(folder, "deals.log"), "--computer-delay", "150",
              "--room-options", room_options)
    return game_run.GameRun(programs, folder, display, CAPTION, server,
                            ("--options", room_options))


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
    return game_run.conclude("display test", failure, folder, f"screenshots in {args.out}")


if __name__ == "__main__":
    sys.exit(main())
