"""Input sent while the client holds its input: clicks and keys that reach the X server while
scoring cards fly must wait, and come through afterwards in their order.

A flight paints a card crossing the cloth between the tricks and the side panel (FLIGHT_BAND),
where nothing else is drawn. The held input is a click into the chat input and a few keys; the
picture of the input after them is compared with the picture of the same keys typed at rest."""

import subprocess
import time

HOLD_KEYS = "q7w"
FLIGHT_BAND = (-59, 40, 25, 175)  # x from the table's right edge, y, w, h


def chat_input_box(window_w, window_h, table_w):
    """The one-line input at the bottom of the right pane, without its drop-down arrow."""
    return table_w + 8, window_h - 20, window_w - table_w - 70, 16


class HoldCheck:
    def __init__(self, screen, window, table, window_size):
        self.screen, self.window, self.table = screen, window, table
        self.box = chat_input_box(*window_size, table.w)
        self.reference = self.empty = None
        self.result = None  # a description once shown

    def input_point(self):
        x, y, w, h = self.box
        return x + w // 2, y + h // 2

    def input_block(self, pic):
        """The input's ink, column by column, without the caret (a column inked nearly from top
        to bottom), which blinks."""
        x, y, w, h = self.box
        columns = []
        for xx in range(x, x + w):
            ink = tuple(yy for yy in range(y, y + h) if max(pic.rgb(xx, yy)) < 128)
            columns.append(() if len(ink) >= h - 3 else ink)
        while columns and not columns[-1]:
            columns.pop()
        return tuple(columns)

    def flying(self, pic):
        x, y, w, h = FLIGHT_BAND
        return pic.count(self.table.w + x, y, w, h, lambda c: max(c) > 150, step=3) > 8

    def learn(self, look):
        """The input empty, then with the keys typed at rest; leaves it empty again."""
        self.empty = self.input_block(look())
        self.screen.click(self.window, *self.input_point())
        self.screen.type_text(HOLD_KEYS)
        shown = [self.wait_input(look, lambda b: b != self.empty, "the keys typed")]

        def settled(block):  # the keys are all sent; the picture is whole once two looks agree
            same, shown[0] = block == shown[0], block
            return same

        self.reference = self.wait_input(look, settled, "the keys typed, at rest")
        self.clear(look)

    def clear(self, look):
        self.screen.key("ctrl+a", "BackSpace")
        self.wait_input(look, lambda b: b == self.empty, "the chat input emptied")

    def wait_input(self, look, condition, what, timeout_s=15):
        until = time.monotonic() + timeout_s
        while True:
            block = self.input_block(look())
            if condition(block):
                return block
            if time.monotonic() > until:
                raise RuntimeError("the chat input never showed " + what)

    def after_play(self, player, pic):
        """Watches the trick the own play took part in; when its cards fly, sends the input and
        checks it. Tries again on later tricks when no flight came or it ended too soon."""
        if self.result:
            return pic
        until = time.monotonic() + 3
        while not self.flying(pic):
            if time.monotonic() > until:
                return pic
            pic = player.look()
        started = time.monotonic()
        x, y = self.input_point()
        sender = subprocess.Popen(
            ["xdotool", "mousemove", "--window", str(self.window), str(x), str(y), "click", "1",
             "type", "--delay", "0", HOLD_KEYS], env=self.screen.env)
        held_looks, sent = 0, None
        while True:
            pic = player.look()
            if sent is None and sender.poll() is not None:
                sent = time.monotonic()
            if self.input_block(pic) != self.empty:
                break
            if self.flying(pic) and sent is not None:
                held_looks += 1
            if time.monotonic() - started > 10:
                raise RuntimeError("the keys sent during a flight never reached the chat input")
        sender.wait(timeout=10)
        if held_looks == 0:
            # The flight ended before all the input was out: not a test of the hold.
            self.clear(player.look)
            return player.look()
        self.wait_input(player.look, lambda b: b == self.reference,
                        "the keys held during the flight, in their order")
        self.result = (f"{held_looks} looks during the flight after the input was sent showed "
                       f"none of it; then it came through in order, "
                       f"{time.monotonic() - started:.2f} s after the flight was seen")
        self.clear(player.look)
        return player.look()
