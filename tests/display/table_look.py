"""What a player reads off the table view: where the own cards lie, whether the play button shows
and takes a click, whether the exposure bar or the result dialog is up. Places are the client's
layout for a table view of w x h (its own top-left corner is the main window's)."""

from dataclasses import dataclass

PLATE = 24            # the seat plates' thickness round the table
CARD_W, CARD_H = 71, 96
CARD_STEP = 15        # the own hand's cards overlap; each shows a 15 px strip
RAISE = 14            # a selected own card stands 14 px above the others


@dataclass
class Table:
    """The table view's size; the main window's left pane, 13/18 of the screen's width."""
    w: int
    h: int

    @classmethod
    def for_screen(cls, width, height):
        return cls(width * 13 // 18, height)

    def hand_left(self):
        return self.w // 2 - 125

    def hand_top(self):
        return self.h - PLATE - 110

    def slot_x(self, slot):
        return self.hand_left() + CARD_STEP * slot

    def card_point(self, slot):
        """A point on the strip of the slot's card that no later card covers, raised or not."""
        return self.slot_x(slot) + CARD_STEP // 2, self.hand_top() + RAISE + 40

    def clear_point(self):
        """Cloth above the own played cards; a right click there puts the selection down."""
        return self.w // 2, self.h // 2 + 40

    def play_button(self):
        return self.w // 2 - 40, self.h - 184, 76, 30

    def play_point(self):
        x, y, w, h = self.play_button()
        return x + w // 2, y + h // 2

    def start_point(self):
        return self.play_point()  # the start button takes the play button's place

    def expose_none_button(self):
        """The exposure bar's "none of them" button: 32x24 at (139, 3) of the 178x30 bar."""
        return (self.w - 178) // 2 + 139, self.h - 230 + 3, 32, 24

    def result_box(self):
        return self.w // 2 - 125, self.h // 2 - 117, 250, 190


def hand_slots(pic, table):
    """The slots the own hand takes, read along a row every card crosses raised or lowered;
    empty when the hand is."""
    y = table.hand_top() + CARD_H - 10
    left, right = table.hand_left(), table.slot_x(12) + CARD_W
    lit = [x for x in range(left - 2, right + 2) if pic.bright(x, y)]
    if not lit:
        return range(0)
    first = round((lit[0] - left) / CARD_STEP)
    count = round((lit[-1] + 1 - lit[0] - CARD_W) / CARD_STEP) + 1
    return range(first, first + count)


def card_raised(pic, table, slot):
    """The strip above the lowered cards shows the slot's card when it is selected: its white
    margin above the rank, across the strip."""
    x, y = table.slot_x(slot), table.hand_top()
    return all(pic.bright(xx, yy) for xx in (x + 3, x + 8, x + 13) for yy in (y + 1, y + 2))


def button_face(pic, x, y, w, h):
    """A push button's face is a grey that fades downwards; no card face does."""
    top, bottom = pic.rgb(x + 4, y + 3), pic.rgb(x + 4, y + h - 4)
    grey = all(c[0] == c[1] == c[2] and c[0] >= 200 for c in (top, bottom))
    return grey and top[0] > bottom[0]


def play_button(pic, table):
    """"hidden", "disabled" or "enabled": its caption is black only while it takes a click."""
    x, y, w, h = table.play_button()
    if not button_face(pic, x, y, w, h):
        return "hidden"
    darkest = min(min(pic.rgb(xx, yy)) for yy in range(y + 6, y + h - 6)
                  for xx in range(x + 10, x + w - 10))
    return "enabled" if darkest < 100 else "disabled"


def result_shown(pic, table):
    """The dialog's OK button (64x27 at (93, 158) of a dialog without the collector's badge,
    (93, 203) with it)."""
    x, y, _, _ = table.result_box()
    return any(button_face(pic, x + 93, y + top, 64, 27) for top in (158, 203))


def result_box_shown(pic, table):
    """The dialog's box while it shows where it opens, else None: 190 px high, 235 with the
    collector's badge (its OK button 45 px lower)."""
    x, y, w, h = table.result_box()
    for top, height in ((158, h), (203, h + 45)):
        if button_face(pic, x + 93, y + top, 64, 27):
            return x, y, w, height
    return None


def expose_bar_shown(pic, table):
    """The bar's gold rim left of its first button; the own trick is empty while it shows."""
    x, y, _, _ = table.expose_none_button()
    return pic.bright(x - 139 + 1, y + 12)
