"""What the screen must show at any size, read from a window's pixels alone: where the table
ends and the side column begins, the card faces on the table, and the table's overlays."""

import table_look

PLATE = table_look.PLATE
PATCH_W, PATCH_H = 12, 24  # a card's index corner: rank and suit, left of the next card
RING = 4                   # the band round an overlay that must not show card paper
SLACK = 12                 # the splitter bar and the frame's borders


def cloth(c):
    r, g, b = c
    return g > r + 30 and g > b + 10 and g < 170


def paper(c):
    return min(c) > 232


def find_layout(pic):
    """The table's width (the table view's right edge) and the picture's height; None when no
    cloth shows."""
    y = pic.height // 4
    x = pic.width // 2 + 60
    if x >= pic.width or not cloth(pic.rgb(min(x, pic.width - 1), y)):
        x = pic.width // 4
        if not cloth(pic.rgb(x, y)):
            return None
    while x < pic.width and any(cloth(pic.rgb(min(x + k, pic.width - 1), y)) for k in range(3)):
        x += 1
    return table_look.Table(x, pic.height)


def side_column_problem(pic, table, small_screen):
    """The frame's rule: the table takes 13/18 of the width (20 px more on a small screen)."""
    side = pic.width - table.w
    least = pic.width - (pic.width * 13 // 18 + (20 if small_screen else 0)) - SLACK
    if side < least:
        return f"the side column is {side} px wide at a window {pic.width} px wide, less than {least}"
    return None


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


def ready_badge(pic, box):
    x, y, w, h = box
    green = pic.count(x + 10, y + 5, w - 20, h - 10, lambda c: c[1] > 110 and c[0] < 90, step=2)
    return green > (w - 20) * (h - 10) // 8


def clock_digits(pic, box):
    x, y, w, h = box
    return pic.count(x, y, w, h, lambda c: c[0] > 200 and c[1] > 140 and c[2] < 90) > 12


def overlay_problems(pic, table):
    """The clock, the ready marks, the play button and the banners keep off each other and off
    the cards."""
    w, h = table.w, table.h
    problems = []
    ready = {"left": (112, h // 2 - 40, 86, 39), "top": (w // 2 - 43, 112, 86, 39),
             "right": (w - 216, h // 2 - 40, 86, 39), "own": ((w - 86) // 2, h - 184, 86, 39)}
    for name, box in ready.items():
        if ready_badge(pic, box) and ring_has_paper(pic, box):
            problems.append(f"the {name} seat's ready mark lies over cards")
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


def check_table(pic, small_screen):
    table = find_layout(pic)
    if table is None:
        return ["no table cloth on the screen"]
    problems = []
    side = side_column_problem(pic, table, small_screen)
    if side:
        problems.append(side)
    problems += duplicate_faces(pic, table)
    problems += overlay_problems(pic, table)
    return problems


def changed_outside_caret(before, after):
    """Whether anything changed other than the chat input's blinking caret (the bottom of the
    side column)."""
    table = find_layout(before)
    tw = table.w if table else before.width
    h = before.height
    if after.width != before.width or after.height != h:
        return True
    return (before.block(0, 0, before.width, h - 30) != after.block(0, 0, before.width, h - 30)
            or before.block(0, h - 30, tw, 30) != after.block(0, h - 30, tw, 30))


def text_cut(pic):
    """A box whose text runs into its right edge has cut it: black text ink in the last columns
    above the buttons."""
    if pic.width < 40 or pic.height < 40:
        return None
    x, rows = pic.width - 10, range(6, pic.height * 2 // 3)
    ink = sum(1 for y in rows for xx in range(x, x + 5) if max(pic.rgb(xx, y)) < 60)
    if ink > 8:
        return f"text reaches the right edge of its {pic.width}x{pic.height} box"
    return None
