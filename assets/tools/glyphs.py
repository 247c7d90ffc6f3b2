"""The 16 x 16 button icons, as pixel art on one shared 16-colour palette.

Each icon is a grid of palette letters. Hand-drawn ones are written out as
rows; round and slanted ones (arrows, pencil, cross, tick) are traced from
simple geometry with 4 x 4 samples per pixel and then outlined.
The greyed twin maps every colour to one of four greys by its brightness.
"""
import math

# Index 0 is the background: the bottom-left pixel of every glyph holds it, so
# a button that keys that colour out shows its own face there; silver also
# sits quietly on a grey tool bar or the light banner when it is not keyed out.
PALETTE = [
    (".", (192, 192, 192)),  # background
    ("k", (24, 24, 24)),     # outline
    ("w", (255, 255, 255)),
    ("l", (214, 214, 214)),
    ("g", (150, 150, 150)),
    ("d", (88, 88, 88)),
    ("r", (236, 52, 52)),
    ("R", (150, 18, 24)),
    ("v", (72, 200, 72)),
    ("V", (20, 120, 40)),
    ("b", (64, 132, 240)),
    ("B", (24, 60, 160)),
    ("y", (252, 212, 72)),
    ("o", (212, 140, 40)),
    ("c", (120, 216, 248)),
    ("p", (244, 150, 170)),
]
LETTERS = [letter for letter, _ in PALETTE]
COLOURS = [colour for _, colour in PALETTE]
SIZE = 16


def _grid(rows):
    if len(rows) != SIZE or any(len(row) != SIZE for row in rows):
        raise ValueError("an icon is 16 rows of 16 letters")
    for row in rows:
        for letter in row:
            if letter not in LETTERS:
                raise ValueError(f"unknown palette letter {letter!r}")
    return [list(row) for row in rows]


def _overlay(base, layer, left, top):
    for y, row in enumerate(layer):
        for x, letter in enumerate(row):
            if letter != ".":
                base[top + y][left + x] = letter
    return base


def _trace(colour_at, samples=4):
    """Pixel art from geometry: a pixel takes the colour that covers at least
    half of its samples, otherwise it stays background."""
    grid = [["."] * SIZE for _ in range(SIZE)]
    for py in range(SIZE):
        for px in range(SIZE):
            votes = {}
            for sy in range(samples):
                for sx in range(samples):
                    x = px + (sx + 0.5) / samples
                    y = py + (sy + 0.5) / samples
                    letter = colour_at(x, y)
                    if letter:
                        votes[letter] = votes.get(letter, 0) + 1
            if votes:
                letter, count = max(sorted(votes.items()), key=lambda kv: kv[1])
                if sum(votes.values()) * 2 >= samples * samples:
                    grid[py][px] = letter
    return grid


def _outline(grid, outline_of):
    """Rings each shape with its darker colour (four-neighbour edge)."""
    out = [row[:] for row in grid]
    for y in range(SIZE):
        for x in range(SIZE):
            if grid[y][x] != ".":
                continue
            for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                nx, ny = x + dx, y + dy
                if 0 <= nx < SIZE and 0 <= ny < SIZE and grid[ny][nx] != ".":
                    out[y][x] = outline_of.get(grid[ny][nx], "k")
                    break
    return out


def _segment_distance(x, y, ax, ay, bx, by):
    vx, vy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((x - ax) * vx + (y - ay) * vy) / (vx * vx + vy * vy)))
    return math.hypot(x - (ax + t * vx), y - (ay + t * vy))


def _in_triangle(x, y, a, b, c):
    def side(p, q):
        return (x - q[0]) * (p[1] - q[1]) - (p[0] - q[0]) * (y - q[1])
    s1, s2, s3 = side(a, b), side(b, c), side(c, a)
    has_neg = s1 < 0 or s2 < 0 or s3 < 0
    has_pos = s1 > 0 or s2 > 0 or s3 > 0
    return not (has_neg and has_pos)


def printer():
    return _grid([
        "................",
        "....kkkkkkkk....",
        "....kwwwwwwk....",
        "....kwddddwk....",
        "....kwwwwwwk....",
        "..kkkkkkkkkkkk..",
        ".kwllllllllllgk.",
        ".klllllllllvlgk.",
        ".kllllllllllldk.",
        ".kggggggggggggk.",
        ".kgdkkkkkkkkdgk.",
        ".kddkwwwwwwkddk.",
        ".kkkkwddddwkkkk.",
        "....kwwwwwwk....",
        "....kkkkkkkk....",
        "................",
    ])


def two_sheets():
    back = [
        "kkkkkkkkk",
        "klllllllk",
        "klgggggdk",
        "klllllllk",
        "klgggggdk",
        "klllllllk",
        "klgggggdk",
        "klllllllk",
        "klgggggdk",
        "klllllllk",
        "kllllllgk",
        "kkkkkkkkk",
    ]
    front = [
        "kkkkkk...",
        "kwwwwkk..",
        "kwbbbkwk.",
        "kwwwwkkkk",
        "kwbbbbbwk",
        "kwwwwwwwk",
        "kwbbbbbwk",
        "kwwwwwwwk",
        "kwbbbbbwk",
        "kwwwwwwwk",
        "kwwwwwwlk",
        "kkkkkkkkk",
    ]
    grid = [["."] * SIZE for _ in range(SIZE)]
    _overlay(grid, back, 1, 0)
    _overlay(grid, front, 6, 4)
    return grid


def circular_arrows():
    cx, cy = 8.0, 8.0
    inner, outer = 3.3, 5.5
    middle = (inner + outer) / 2

    def head(angle_deg):
        a = math.radians(angle_deg)
        ux, uy = math.cos(a), math.sin(a)
        tx, ty = -uy, ux  # clockwise on screen
        px, py = cx + middle * ux, cy + middle * uy
        return ((px + 2.8 * ux, py + 2.8 * uy), (px - 2.8 * ux, py - 2.8 * uy),
                (px + 3.5 * tx, py + 3.5 * ty))

    arcs = (("v", 196, 296), ("v", 16, 116))
    heads = [(letter, head(end)) for letter, _, end in arcs]

    def colour_at(x, y):
        for letter, triangle in heads:
            if _in_triangle(x, y, *triangle):
                return letter
        r = math.hypot(x - cx, y - cy)
        if inner <= r <= outer:
            angle = math.degrees(math.atan2(y - cy, x - cx)) % 360
            for letter, start, end in arcs:
                if start <= angle <= end:
                    return letter
        return None

    return _outline(_trace(colour_at), {"v": "V"})


def open_folder():
    return _grid([
        "................",
        "................",
        ".kkkkk..........",
        "kyyyyyk.........",
        "kyoooookkkkkkk..",
        "kyoooooooooooyk.",
        "kyoookkkkkkkkkkk",
        "kyookwyyyyyyyyyk",
        "kyookyyyyyyyyyok",
        "kyokwyyyyyyyyyk.",
        "kyokyyyyyyyyyok.",
        "kykwyyyyyyyyyk..",
        "kykyyyyyyyyyok..",
        "kkoooooooooook..",
        ".kkkkkkkkkkkk...",
        "................",
    ])


def joining_arrows():
    def colour_at(x, y):
        if _in_triangle(x, y, (10.0, 3.6), (10.0, 12.4), (15.2, 8.0)):
            return "b"
        if _segment_distance(x, y, 6.5, 8.0, 10.5, 8.0) <= 1.4:
            return "b"
        if (_segment_distance(x, y, 3.2, 3.2, 7.0, 8.0) <= 1.3
                or _segment_distance(x, y, 3.2, 12.8, 7.0, 8.0) <= 1.3):
            return "c"
        return None

    return _outline(_trace(colour_at), {"b": "B", "c": "B"})


def pencil():
    # Along the pencil: u from the point (0) to the eraser end (length);
    # across it: v, signed distance from the axis.
    tip = (1.8, 14.2)
    direction = (1 / math.sqrt(2), -1 / math.sqrt(2))
    across = (1 / math.sqrt(2), 1 / math.sqrt(2))
    length, half_width = 16.0, 2.2

    def colour_at(x, y):
        dx, dy = x - tip[0], y - tip[1]
        u = dx * direction[0] + dy * direction[1]
        v = dx * across[0] + dy * across[1]
        if u < 0 or u > length or abs(v) > half_width:
            return None
        if u < 4.2:
            if abs(v) > half_width * u / 4.2:
                return None
            return "d" if u < 1.8 else "o"
        if u < 12.0:
            return "w" if v < -0.8 else ("y" if v < 0.8 else "o")
        if u < 13.6:
            return "g"
        return "p"

    return _outline(_trace(colour_at), {})


def red_cross():
    def colour_at(x, y):
        if not (2.2 <= x <= 13.8 and 2.2 <= y <= 13.8):
            return None
        if (_segment_distance(x, y, 3.5, 3.5, 12.5, 12.5) <= 1.55
                or _segment_distance(x, y, 12.5, 3.5, 3.5, 12.5) <= 1.55):
            return "r"
        return None

    return _outline(_trace(colour_at), {"r": "R"})


def green_tick():
    def colour_at(x, y):
        if (_segment_distance(x, y, 3.0, 8.6, 6.4, 12.0) <= 1.5
                or _segment_distance(x, y, 6.4, 12.0, 13.2, 3.6) <= 1.5):
            return "v"
        return None

    return _outline(_trace(colour_at), {"v": "V"})


def _brightness(rgb):
    r, g, b = rgb
    return 0.299 * r + 0.587 * g + 0.114 * b


def greyed(grid):
    """The disabled twin: each colour becomes the grey nearest its brightness,
    lifted and flattened so the icon reads as switched off."""
    greys = ["d", "g", "l", "w"]
    out = []
    for row in grid:
        out_row = []
        for letter in row:
            if letter == ".":
                out_row.append(".")
                continue
            level = _brightness(COLOURS[LETTERS.index(letter)])
            if level < 100:
                out_row.append("d")
            elif level < 170:
                out_row.append("g")
            elif level < 230:
                out_row.append("l")
            else:
                out_row.append("w")
        out.append(out_row)
    return out


def two_frames(grid):
    """Normal and greyed side by side, as palette indices."""
    disabled = greyed(grid)
    return [[LETTERS.index(letter) for letter in grid[y] + disabled[y]]
            for y in range(SIZE)]


ICONS = {
    "print.bmp": printer,
    "copy.bmp": two_sheets,
    "update.bmp": circular_arrows,
    "open.bmp": open_folder,
    "merge.bmp": joining_arrows,
    "edit.bmp": pencil,
    "cancel.bmp": red_cross,
    "ok.bmp": green_tick,
}
