"""What the screen must show at any size, read from a window's pixels alone: where the table
ends and the side column begins, the card faces on the table, and the table's overlays."""

import table_look

PLATE = table_look.PLATE
PATCH_W, PATCH_H = 12, 24  # a card's index corner: rank and suit, left of the next card
RING = 4                   # the band round an overlay that must not show card paper


def cloth(c):
    r, g, b = c
    return g > r + 30 and g > b + 10 and g < 170


def paper(c):
    return min(c) > 232


def find_layout(pic):
    """The table's width (the table view's right edge) and the picture's height; None when no
    cloth shows. The edge is the rightmost cloth along rows near the top, the middle and the
    bottom, where no card or button reaches the table's right edge; the side column shows no
    cloth."""
    y = pic.height // 4
    x = pic.width // 2 + 60
    if x >= pic.width or not cloth(pic.rgb(min(x, pic.width - 1), y)):
        x = pic.width // 4
        if not cloth(pic.rgb(x, y)):
            return None
    edge = x
    for row in (3, pic.height - 3):
        right = next((xx for xx in range(pic.width - 1, edge, -1) if cloth(pic.rgb(xx, row))),
                     edge)
        edge = max(edge, right)
    return table_look.Table(edge + 1, pic.height)


SIDE_MIN = 196       # client::kSideColumnMinWidth
SMALL_HEIGHT = 600   # client::kSmallFrameHeight: a frame no higher is laid out as a small screen
SPLIT_BORDER, SPLIT_GAP = 1, 5  # the outer splitter's border round the inside and its bar


def table_width_for(width, height):
    """The frame's rule (client/PaneLayout): the table takes 13/18 of the window's width, 20 px
    more in a window no higher than a small screen, but leaves the side column its least width."""
    wanted = width * 13 // 18 + (20 if height <= SMALL_HEIGHT else 0)
    return max(0, min(wanted, width - 2 * SPLIT_BORDER - SPLIT_GAP - SIDE_MIN))


def side_column_problem(pic, table):
    """The cloth ends where the rule puts the table's right edge, and the side column right of
    the splitter bar is at least its least width."""
    expected = SPLIT_BORDER + table_width_for(pic.width, pic.height)
    side = pic.width - table.w - SPLIT_GAP - SPLIT_BORDER
    problems = []
    if abs(table.w - expected) > 2:
        problems.append(f"the table ends at x {table.w} in a {pic.width}x{pic.height} window, "
                        f"where the frame's rule puts {expected}")
    if side < SIDE_MIN:
        problems.append(f"the side column is {side} px wide, less than {SIDE_MIN}")
    return problems


def hand_count(pic, table):
    return len(table_look.hand_slots(pic, table))


def button_centre(pic, table, _name):
    """The start (or play) button's centre while it takes a click."""
    if table_look.play_button(pic, table) != "enabled":
        return None
    return table.start_point()


def auto_button_point(table):
    return table.w - 100 + 25, table.h - 12


def result_shown(pic, table):
    return table_look.result_shown(pic, table)


def face_places(pic, table):
    """(where, index corner) of every card face the table shows: the own hand's strips and each
    seat's single played card."""
    w, h = table.w, table.h
    places = []
    for slot in table_look.hand_slots(pic, table):
        raised = table_look.card_raised(pic, table, slot)
        x, y = table.slot_x(slot) + 1, table.hand_top() + (0 if raised else table_look.RAISE) + 2
        places.append((f"hand slot {slot}", x, y))
    played = {"left": (PLATE + 78, h // 2 - 68), "top": (w // 2 - 35, PLATE + 78),
              "right": (w - PLATE - 149, h // 2 - 68), "own": (w // 2 - 35, h - PLATE - 218)}
    for name, (x, y) in played.items():
        if paper(pic.rgb(x + 35, y + 60)) and paper(pic.rgb(x + 3, y + 3)):
            places.append((f"{name} played card", x + 1, y + 2))
    faces = []
    for where, x, y in places:
        if x < 0 or y < 0 or x + PATCH_W > pic.width or y + PATCH_H > pic.height:
            continue
        inked = pic.count(x, y, PATCH_W, PATCH_H, lambda c: max(c) < 160 or c[0] > 150 > c[1])
        if inked >= 6:
            faces.append((where, pic.block(x, y, PATCH_W, PATCH_H)))
    return faces


def duplicate_faces(pic, table):
    faces = face_places(pic, table)
    seen, problems = {}, []
    for where, patch in faces:
        if patch in seen:
            problems.append(f"one card face shows twice: {seen[patch]} and {where}")
        seen.setdefault(patch, where)
    return problems


def ring_has_paper(pic, box):
    x, y, w, h = box
    band = []
    for yy in range(max(0, y - RING), min(pic.height, y + h + RING)):
        for xx in range(max(0, x - RING), min(pic.width, x + w + RING)):
            if not (x <= xx < x + w and y <= yy < y + h):
                band.append(pic.rgb(xx, yy))
    return sum(1 for c in band if paper(c)) > len(band) // 10


def meet(a, b):
    return a[0] < b[0] + b[2] and b[0] < a[0] + a[2] and a[1] < b[1] + b[3] and b[1] < a[1] + a[3]


def ready_badge(pic, box):
    x, y, w, h = box
    green = pic.count(x + 10, y + 5, w - 20, h - 10, lambda c: c[1] > 110 and c[0] < 90, step=2)
    return green > (w - 20) * (h - 10) // 8


def clock_digits(pic, box):
    x, y, w, h = box
    return pic.count(x, y, w, h, lambda c: c[0] > 200 and c[1] > 140 and c[2] < 90) > 12


def ready_boxes(table):
    w, h = table.w, table.h
    return {"left": (112, h // 2 - 40, 86, 39), "top": (w // 2 - 43, 112, 86, 39),
            "right": (w - 216, h // 2 - 40, 86, 39), "own": ((w - 86) // 2, h - 184, 86, 39)}


def ready_shown(pic, table, seat):
    return ready_badge(pic, ready_boxes(table)[seat])


def overlay_problems(pic, table):
    """The clock, the ready marks, the play button, the result dialog and the banners keep off
    each other and off the cards."""
    w, h = table.w, table.h
    problems = []
    ready = ready_boxes(table)
    result = table_look.result_box_shown(pic, table)
    for name, box in ready.items():
        if not ready_badge(pic, box):
            continue
        if ring_has_paper(pic, box):
            problems.append(f"the {name} seat's ready mark lies over cards")
        if result and meet(box, result):
            problems.append(f"the {name} seat's ready mark shares pixels with the result dialog")
    if table_look.play_button(pic, table) != "hidden":
        if ring_has_paper(pic, table.play_button()):
            problems.append("the play button stands over a card")
    if table_look.result_shown(pic, table):
        clocks = {"left": (0, h // 2 - 159, 30, 24), "right": (w - 30, h // 2 - 159, 30, 24),
                  "top": (w // 2 - 145, 0, 30, 24), "own": (w // 2 - 145, h - 24, 30, 24)}
        for name, box in clocks.items():
            if clock_digits(pic, box):
                problems.append(f"a turn clock still stands at the {name} seat under the result")
    banner = (w // 2 - 125, h // 2, 250, 35)
    if banner_shown(pic, banner):
        # The centre clock's digits would sit on the banner's middle, below its text line.
        if clock_digits(pic, (w // 2 - 13, h // 2 + 22, 30, 11)):
            problems.append("a clock is drawn over the auto-mode banner")
    return problems


def banner_shown(pic, box):
    x, y, w, h = box
    red = pic.count(x + 10, y + 10, w - 20, h - 20, lambda c: c[0] > 120 and c[1] < 60, step=3)
    return red > (w - 20) * (h - 20) // 30


def check_table(pic):
    table = find_layout(pic)
    if table is None:
        return ["no table cloth on the screen"]
    problems = side_column_problem(pic, table)
    problems += duplicate_faces(pic, table)
    problems += overlay_problems(pic, table)
    return problems


def dotted_mark(before, after, right):
    """Where a dotted focus mark (controls/FocusButton: a 1 px dotted rectangle in the caption's
    colour) came up between two looks left of x `right`: (x, y) of its longest dotted line, or
    None. A dotted line is a row of at least 8 dark dots at one spacing of 2 or 3 pixels, each
    new since `before`, with no dark pixel between them."""
    if after.width != before.width or after.height != before.height:
        return None
    best = None
    for y in range(after.height):
        if before.block(0, y, right, 1) == after.block(0, y, right, 1):
            continue
        dots = [x for x in range(right) if max(after.rgb(x, y)) < 100 and
                max(before.rgb(x, y)) >= 100]
        run = []
        for x in dots:
            if run and x - run[-1] not in (2, 3):
                run = []
            if len(run) > 1 and x - run[-1] != run[1] - run[0]:
                run = run[-1:]
            run.append(x)
            if len(run) >= 8 and all(max(after.rgb(xx, y)) >= 100 for xx in range(run[0], x)
                                     if xx not in run):
                if best is None or len(run) > best[2]:
                    best = (run[0], y, len(run))
    return best and best[:2]


def text_cut(pic):
    """A box that cut its text shows text ink at its edges: a dark pixel within 4 px of the left
    or right edge above the button row (the lower third holds the buttons)."""
    if pic.width < 40 or pic.height < 40:
        return "the box is too small to hold any text"
    rows = range(4, pic.height * 2 // 3)
    for x0 in (0, pic.width - 4):
        ink = sum(1 for y in rows for x in range(x0, x0 + 4) if max(pic.rgb(x, y)) < 60)
        if ink > 2:
            side = "left" if x0 == 0 else "right"
            return f"text ink reaches the {side} edge of its {pic.width}x{pic.height} box"
    return None


def text_ink(pic):
    """How many dark pixels the upper two thirds of a box hold: 0 for a box without text."""
    return pic.count(4, 4, pic.width - 8, pic.height * 2 // 3 - 4, lambda c: max(c) < 60, step=2)
