"""Playing at the table as a person does: looking at the window (one xwd dump a look), clicking
cards and the play button, and trying the next card when the button stays disabled."""

import time

import picture
import table_look

SETTLE_S = 0.25  # a button's new state is painted a moment after the card that changed it
IGNORED_S = 3  # a click the table did not take within this long (while it deals, say) is lost


class Player:
    def __init__(self, screen, window, table, deadline):
        self.screen, self.window, self.table, self.deadline = screen, window, table, deadline

    def look(self):
        return picture.Picture(self.screen.dump(self.window))

    def click(self, point):
        self.screen.click(self.window, *point)

    def wait(self, condition, what, timeout_s=20):
        """The first look that meets `condition`; fails at the deadline."""
        until = min(self.deadline, time.monotonic() + timeout_s)
        while True:
            pic = self.look()
            if condition(pic):
                return pic
            if time.monotonic() > until:
                raise RuntimeError("the table never showed " + what)

    def button(self, pic):
        return table_look.play_button(pic, self.table)

    def start_button(self):
        """Clicks the start button once it shows."""
        self.wait(lambda p: self.button(p) == "enabled",
                  "the start button at its place (w/2-40, h-184)")
        self.click(self.table.start_point())

    def start(self):
        """Starts the deal and waits for the own hand."""
        self.start_button()
        return self.wait(lambda p: len(table_look.hand_slots(p, self.table)) == 13,
                         "thirteen own cards after the start")

    def own_turn_or_result(self, pic=None):
        """Waits for the play button (the own turn) or the result dialog; True for the result."""
        def either(p):
            return table_look.result_shown(p, self.table) or self.button(p) != "hidden"
        pic = pic if pic is not None and either(pic) else self.wait(either, "the own turn")
        return table_look.result_shown(pic, self.table), pic

    def play_turn(self, pic):
        """Plays one legal card: the selection the client offers, else the first card that
        enables the play button. Returns the look after the play went out, or None when the
        table did not take a click (it still deals, or the turn passed) and must be read again."""
        slots = table_look.hand_slots(pic, self.table)
        if self.button(pic) != "enabled":
            if any(table_look.card_raised(pic, self.table, s) for s in slots):
                self.screen.click(self.window, *self.table.clear_point(), button=3)
                self.wait(lambda p: not any(table_look.card_raised(p, self.table, s)
                                            for s in slots), "the selection cleared")
            for slot in slots:
                taken = self.try_card(slot)
                if taken is None:
                    return None
                if taken:
                    break
            else:
                raise RuntimeError("no card of the own hand enabled the play button")
        self.click(self.table.play_point())
        # The button alone can mislead: a look may catch the table mid-paint without it.
        left = len(slots) - 1
        return self.wait(lambda p: table_look.result_shown(p, self.table) or (
            self.button(p) == "hidden" and len(table_look.hand_slots(p, self.table)) == left),
            "the play going out")

    def try_card(self, slot):
        """Selects the slot's card; keeps it when the play button turns enabled (True), else
        puts it back down (False). None when the card did not rise."""
        self.click(self.table.card_point(slot))
        try:
            self.wait(lambda p: table_look.card_raised(p, self.table, slot),
                      f"the card of slot {slot} raised", timeout_s=IGNORED_S)
        except RuntimeError:
            return None
        settled = time.monotonic() + SETTLE_S
        while time.monotonic() < settled:
            if self.button(self.look()) == "enabled":
                return True
        self.click(self.table.card_point(slot))
        self.wait(lambda p: not table_look.card_raised(p, self.table, slot),
                  f"the card of slot {slot} lowered again")
        return False

    def play_deal(self, on_play=None):
        """Plays every own turn until the result dialog shows; returns (own plays, that look).
        `on_play(player, look)` may act right after each play."""
        plays, pic = 0, None
        while True:
            done, pic = self.own_turn_or_result(pic)
            if done:
                return plays, pic
            after = self.play_turn(pic)
            if after is None:
                pic = None
                continue
            pic, plays = after, plays + 1
            if on_play:
                pic = on_play(self, pic) or pic
