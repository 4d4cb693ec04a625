"""The result dialog against the server's account of the deal (its deal log line).

The dialog writes one row per seat: "name:", then "得分%+d," at a column after the longest name
and "积%+d分" at a column after the longest points text. Digits share one width and the two signs
differ, so two rows whose numbers have the same sign and digit count end at the same pixel, and
rows that differ there do not: that is what is read off the rows and held against the log."""

import re


ROW_TOPS = (100, 120, 140, 160)  # the rows' tops in the dialog's picture
BADGE_BAND = 45                  # left out, with the rows moving up, when no one took all
ROW_H = 16
CHAR_W = 6                       # the dialog's columns step by 6 px a GBK byte
TEXT_END = 230                   # the picture's gilt frame runs inside its last 20 px


def parse_deal_line(line):
    fields = dict(re.findall(r"(\w+)=(\S+)", line))
    out = {key: [int(v) for v in fields[key].split(",")]
           for key in ("users", "points", "scores", "silver")}
    out["deal"], out["collector"] = int(fields["deal"]), int(fields["collector"])
    out["flags"] = int(fields["flags"], 16)
    return out


def yellow(c):
    return c[0] > 150 and c[1] > 150 and c[2] < 100


def row_edges(pic, table, top, columns):
    """The last lit column of each text column [start, stop) of one row."""
    x0, y0, w, _ = table.result_box()
    edges = []
    for start, stop in columns:
        lit = [x for x in range(x0 + start, min(x0 + stop, x0 + w))
               if any(yellow(pic.rgb(x, y)) for y in range(y0 + top, y0 + top + ROW_H))]
        edges.append(lit[-1] if lit else None)
    return edges


def shape(n):
    """What decides a number's printed width: its sign and its digits."""
    return n >= 0, len(str(abs(n)))


def compare(pic, table, deal, own_chair, names):
    """Problems found (empty when the dialog agrees with the log). `names` by chair, as the
    seats show them; the rows run by view position, left, top, right, own."""
    badge = deal["flags"] & 0x30 and 0 <= deal["collector"] < 4
    tops = [top - (0 if badge else BADGE_BAND) for top in ROW_TOPS]
    chairs = [(own_chair + 1 + v) % 4 for v in range(4)]
    name_w = CHAR_W * max(len(names[c].encode("gbk")) + 1 for c in chairs)
    points_w = CHAR_W * max(len(("得分%+d," % deal["points"][c]).encode("gbk")) for c in chairs)
    columns = ((20 + name_w, 20 + name_w + points_w), (20 + name_w + points_w, TEXT_END))
    read = [row_edges(pic, table, tops[v], columns) for v in range(4)]
    problems = []
    for k, key in enumerate(("points", "scores")):
        for a in range(4):
            if read[a][k] is None:
                problems.append(f"row {a} shows no {key}")
                continue
            for b in range(a + 1, 4):
                if read[b][k] is None:
                    continue
                same_log = shape(deal[key][chairs[a]]) == shape(deal[key][chairs[b]])
                same_row = abs(read[a][k] - read[b][k]) <= 1
                # Texts of one shape end at one place; other shapes may end anywhere (the
                # column is cut where the next begins, and "+" and "-" may be alike).
                if same_log and not same_row:
                    problems.append(
                        f"{key} of chairs {chairs[a]} and {chairs[b]}: the log has "
                        f"{deal[key][chairs[a]]} and {deal[key][chairs[b]]}, the rows end at "
                        f"{read[a][k]} and {read[b][k]}")
    return problems
