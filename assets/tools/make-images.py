#!/usr/bin/python3
"""Draws every picture in assets/images from scratch.

    /usr/bin/python3 assets/tools/make-images.py

Needs Debian's python3-pil and the DejaVu and Liberation fonts
(fonts-dejavu-core, fonts-dejavu-extra, fonts-liberation2). The output depends
only on this script, its two helper modules and those packages: every random
choice comes from a fixed seed.
"""
import math
import os
import random
import sys

from PIL import Image, ImageChops, ImageDraw, ImageFilter, ImageFont

sys.dont_write_bytecode = True  # keep the tools folder clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import bmpfile  # noqa: E402
import glyphs  # noqa: E402

ASSETS = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
IMAGES = os.path.join(ASSETS, "images")
# The desktop's icons, laid out as they are installed under share/icons.
HICOLOR = os.path.join(ASSETS, "icons", "hicolor")
HICOLOR_SIZES = (16, 24, 32, 48, 64, 128, 256)

DEJAVU = "/usr/share/fonts/truetype/dejavu/"
LIBERATION = "/usr/share/fonts/truetype/liberation2/"

LIST_GREEN = (128, 255, 0)   # the colour of the game list
AQUA = (0, 255, 255)         # the colour of the cheat text
NEON_PINK = (255, 48, 200)


def font(path, size):
    return ImageFont.truetype(path, size)


def lerp(a, b, t):
    return tuple(round(x + (y - x) * t) for x, y in zip(a, b))


def vertical_gradient(size, stops):
    """stops: (position 0..1, colour) in ascending position."""
    width, height = size
    column = Image.new("RGB", (1, height))
    for y in range(height):
        t = y / max(1, height - 1)
        for (p0, c0), (p1, c1) in zip(stops, stops[1:]):
            if p0 <= t <= p1:
                column.putpixel((0, y), lerp(c0, c1, (t - p0) / (p1 - p0)))
                break
    return column.resize(size, Image.NEAREST)


def glow(mask, colour, radius, strength=1.0):
    """A coloured halo around a mask, to be added with screen."""
    halo = mask.filter(ImageFilter.GaussianBlur(radius))
    if strength != 1.0:
        halo = halo.point(lambda v: min(255, round(v * strength)))
    layer = Image.new("RGB", mask.size, colour)
    return ImageChops.multiply(layer, Image.merge("RGB", (halo, halo, halo)))


def paint(base, mask, colour_or_image):
    fill = (colour_or_image if isinstance(colour_or_image, Image.Image)
            else Image.new("RGB", base.size, colour_or_image))
    return Image.composite(fill, base, mask)


def text_mask(size, text, typeface, centre, spacing=0):
    """An 'L' mask of text centred at centre, with extra letter spacing."""
    mask = Image.new("L", size, 0)
    draw = ImageDraw.Draw(mask)
    widths = [draw.textlength(ch, font=typeface) for ch in text]
    total = sum(widths) + spacing * (len(text) - 1)
    ascent, descent = typeface.getmetrics()
    x = centre[0] - total / 2
    y = centre[1] - (ascent + descent) / 2
    for ch, w in zip(text, widths):
        draw.text((x, y), ch, font=typeface, fill=255)
        x += w + spacing
    # Centre on the ink, not on the font's line box.
    box = mask.getbbox()
    dy = round(centre[1] - (box[1] + box[3]) / 2)
    dx = round(centre[0] - (box[0] + box[2]) / 2)
    return ImageChops.offset(mask, dx, dy)


def quantize_256(rgb):
    """256 colours with error diffusion, so the gradients do not band."""
    palette_source = rgb.quantize(256, method=Image.Quantize.MEDIANCUT)
    return rgb.quantize(palette=palette_source, dither=Image.Dither.FLOYDSTEINBERG)


def indexed_rows(image):
    width, height = image.size
    data = list(image.getdata())
    return [data[y * width:(y + 1) * width] for y in range(height)]


def image_palette(image, count):
    flat = image.getpalette()[:3 * count]
    flat += [0] * (3 * count - len(flat))
    return [tuple(flat[i:i + 3]) for i in range(0, 3 * count, 3)]


def write(name, data):
    with open(os.path.join(IMAGES, name), "wb") as out:
        out.write(data)


# --- The background: a neon sunset over a grid, with the program's name ----

def background():
    scale = 4
    size = 512 * scale
    horizon = 318 * scale
    rng = random.Random(1998)

    sky = vertical_gradient((size, size), [
        (0.00, (4, 2, 18)),
        (0.30, (18, 6, 48)),
        (0.52, (58, 12, 86)),
        (horizon / size, (150, 28, 120)),
        (horizon / size + 0.001, (12, 2, 26)),
        (1.00, (2, 0, 8)),
    ])
    picture = sky

    # Stars: many faint points, a few brighter ones with a cross of light.
    stars = Image.new("L", (size, size), 0)
    draw = ImageDraw.Draw(stars)
    for _ in range(420):
        x = rng.uniform(0, size)
        y = (horizon - 40 * scale) * (rng.random() ** 1.6)
        r = rng.choice((0.6, 0.8, 1.0, 1.0, 1.3)) * scale * 0.55
        level = rng.randint(90, 255)
        draw.ellipse((x - r, y - r, x + r, y + r), fill=level)
    sparkles = Image.new("L", (size, size), 0)
    draw = ImageDraw.Draw(sparkles)
    for _ in range(14):
        x = rng.uniform(20, 492) * scale
        y = rng.uniform(10, 230) * scale
        arm = rng.uniform(5, 9) * scale
        draw.line((x - arm, y, x + arm, y), fill=200, width=scale // 2)
        draw.line((x, y - arm, x, y + arm), fill=200, width=scale // 2)
        draw.ellipse((x - 1.5 * scale, y - 1.5 * scale, x + 1.5 * scale, y + 1.5 * scale),
                     fill=255)
    starlight = ImageChops.lighter(stars, sparkles)
    picture = ImageChops.screen(picture, Image.merge("RGB", (starlight,) * 3))
    picture = ImageChops.screen(picture, glow(sparkles, (140, 200, 255), 3 * scale))

    # The sun, striped in its lower half, sitting on the horizon.
    sun_centre = (256 * scale, 300 * scale)
    sun_radius = 112 * scale
    sun_mask = Image.new("L", (size, size), 0)
    draw = ImageDraw.Draw(sun_mask)
    cx, cy = sun_centre
    draw.ellipse((cx - sun_radius, cy - sun_radius, cx + sun_radius, cy + sun_radius), fill=255)
    stripe_top = cy - 28 * scale
    gap, y = 2.0 * scale, stripe_top
    while y < horizon:
        draw.rectangle((0, y, size, y + gap), fill=0)
        y += gap + 9 * scale
        gap += 1.4 * scale
    draw.rectangle((0, horizon, size, size), fill=0)
    sun_fill = vertical_gradient((size, size), [
        (0.0, (255, 246, 140)),
        ((cy - sun_radius) / size, (255, 236, 120)),
        ((cy - 20 * scale) / size, (255, 120, 90)),
        (horizon / size, (240, 30, 150)),
        (1.0, (240, 30, 150)),
    ])
    picture = ImageChops.screen(picture, glow(sun_mask, (255, 70, 160), 30 * scale, 1.1))
    picture = paint(picture, sun_mask, sun_fill)

    # Two ranges of hills in front of the sun, rimmed with neon.
    for depth, (colour, rim, peaks) in enumerate((
            ((34, 6, 58), (255, 80, 220), [(0, 250), (40, 270), (90, 236), (140, 282),
                                             (185, 300), (230, 318)]),
            ((24, 4, 44), (0, 220, 255), [(300, 318), (340, 290), (385, 262), (430, 280),
                                            (470, 244), (512, 266)]))):
        hill = Image.new("L", (size, size), 0)
        points = [(x * scale, y * scale) for x, y in peaks]
        points = [(points[0][0], horizon)] + points + [(points[-1][0], horizon)]
        ImageDraw.Draw(hill).polygon(points, fill=255)
        edge = Image.new("L", (size, size), 0)
        ImageDraw.Draw(edge).line(points[1:-1], fill=255, width=int(1.5 * scale))
        picture = paint(picture, hill, colour)
        picture = ImageChops.screen(picture, glow(edge, rim, 4 * scale, 0.8))
        picture = paint(picture, edge, rim)

    # The floor: a grid running to the sun, brighter near the viewer.
    grid = Image.new("L", (size, size), 0)
    draw = ImageDraw.Draw(grid)
    vanishing = (256 * scale, horizon)
    for i in range(-16, 17):
        foot = 256 * scale + i * 44 * scale
        draw.line((vanishing, (foot, size + 40 * scale)), fill=255, width=int(1.2 * scale))
    depth = 1.0
    while True:
        y = horizon + (size - horizon) * (0.085 * depth ** 2)
        if y > size:
            break
        draw.line((0, y, size, y), fill=255, width=max(2, int(0.45 * scale * depth ** 0.6)))
        depth += 0.5
    fade = vertical_gradient((size, size), [
        (0.0, (0, 0, 0)), (horizon / size, (0, 0, 0)),
        (horizon / size + 0.001, (110, 110, 110)), (1.0, (255, 255, 255))]).convert("L")
    grid = ImageChops.multiply(grid, fade)
    picture = ImageChops.screen(picture, glow(grid, NEON_PINK, 5 * scale, 1.6))
    picture = ImageChops.screen(picture, ImageChops.multiply(
        Image.new("RGB", (size, size), (255, 120, 230)), Image.merge("RGB", (grid,) * 3)))
    horizon_line = Image.new("L", (size, size), 0)
    ImageDraw.Draw(horizon_line).line((0, horizon, size, horizon), fill=255, width=scale)
    picture = ImageChops.screen(picture, glow(horizon_line, (255, 90, 200), 6 * scale, 1.5))

    # The name, chrome green with a dark edge, a cyan rim and a green halo.
    title = text_mask((size, size), "ZINDRA", font(DEJAVU + "DejaVuSans-BoldOblique.ttf",
                                                     100 * scale), (252 * scale, 104 * scale),
                      spacing=3 * scale)
    edge = title.filter(ImageFilter.MaxFilter(2 * (3 * scale // 2) + 1))
    rim = edge.filter(ImageFilter.MaxFilter(2 * (2 * scale // 2) + 1))
    picture = ImageChops.screen(picture, glow(rim, LIST_GREEN, 14 * scale, 1.2))
    picture = paint(picture, rim, AQUA)
    picture = paint(picture, edge, (8, 2, 24))
    box = title.getbbox()
    top, bottom = box[1] / size, box[3] / size
    middle = (top + bottom) / 2
    chrome = vertical_gradient((size, size), [
        (0.0, (240, 255, 220)), (top, (240, 255, 220)),
        (middle - 0.002, (150, 255, 40)),
        (middle, (40, 120, 20)),
        (middle + 0.012, (110, 230, 10)),
        (bottom, (230, 255, 150)), (1.0, (230, 255, 150))])
    picture = paint(picture, title, chrome)

    subtitle = text_mask((size, size), "GABOLE  PER  VIDEOGIOCHI",
                         font(DEJAVU + "DejaVuSans-Bold.ttf", 19 * scale),
                         (256 * scale, 176 * scale), spacing=2.2 * scale)
    backing = subtitle.filter(ImageFilter.MaxFilter(2 * (2 * scale) + 1)).filter(
        ImageFilter.GaussianBlur(2 * scale))
    picture = paint(picture, backing, (10, 2, 28))
    picture = ImageChops.screen(picture, glow(subtitle, AQUA, 5 * scale, 1.2))
    picture = paint(picture, subtitle, (200, 255, 255))

    small = picture.resize((512, 512), Image.LANCZOS)
    return quantize_256(small)


# --- The banner tile: quiet brushed chrome over a neon green edge ----------

BANNER_WIDTH, BANNER_HEIGHT = 198, 36


def banner():
    """(rows of palette indices, palette). Every stroke of the brushed texture
    and the sheen is periodic over the tile's width, so the right edge runs on
    into the left edge of the next tile without a seam; colours are reduced
    pixel by pixel, without dithering, which keeps that so."""
    rng = random.Random(36)
    chrome = [(0.0, (238, 238, 248)), (0.35, (216, 216, 232)), (0.70, (194, 192, 214)),
              (0.85, (206, 204, 224)), (1.0, (170, 166, 194))]
    edge_rows = {0: (252, 252, 255), 31: (120, 112, 150), 32: (36, 22, 56),
                 33: LIST_GREEN, 34: (70, 170, 0), 35: (14, 6, 26)}

    def sheen(x, y):
        # Two soft diagonal reflections, measured around the tile as a ring.
        total = 0.0
        for centre, width, strength in ((60, 16, 11), (150, 6, 6)):
            d = (x - centre - 0.9 * y) % BANNER_WIDTH
            d = min(d, BANNER_WIDTH - d)
            total += strength * math.exp(-d * d / (2 * width * width))
        return total

    tile = Image.new("RGB", (BANNER_WIDTH, BANNER_HEIGHT))
    for y in range(BANNER_HEIGHT):
        if y in edge_rows:
            for x in range(BANNER_WIDTH):
                tile.putpixel((x, y), edge_rows[y])
            continue
        t = (y - 1) / 29
        for (p0, c0), (p1, c1) in zip(chrome, chrome[1:]):
            if p0 <= t <= p1:
                base = lerp(c0, c1, (t - p0) / (p1 - p0))
                break
        waves = [(rng.randint(1, 24), rng.uniform(0, 2 * math.pi), rng.uniform(0.4, 1.0))
                 for _ in range(5)]
        streak = rng.uniform(-1.0, 1.0)
        for x in range(BANNER_WIDTH):
            wave = sum(a * math.sin(2 * math.pi * k * x / BANNER_WIDTH + phase)
                       for k, phase, a in waves) / 2.2
            shade = max(-3, min(3, wave + streak)) + sheen(x, y)
            tile.putpixel((x, y), tuple(max(0, min(255, round(c + shade))) for c in base))
    reduced = tile.quantize(256, method=Image.Quantize.MEDIANCUT, dither=Image.Dither.NONE)
    return indexed_rows(reduced), image_palette(reduced, 256)


# --- The exit button: a neon power sign and "Esci" on a dark plate --------

EXIT_WIDTH, EXIT_HEIGHT = 65, 30
# The corners outside the rounded plate, and so the bottom-left pixel: the
# banner's chrome, for a button that draws the glyph as it is, and a colour
# found nowhere else in the glyph, for one that keys that pixel's colour out.
EXIT_CORNER = (201, 199, 221)


def exit_glyph():
    scale = 8
    size = (EXIT_WIDTH * scale, EXIT_HEIGHT * scale)
    plate = Image.new("L", size, 0)
    ImageDraw.Draw(plate).rounded_rectangle((0, 0, size[0] - 1, size[1] - 1),
                                            radius=7 * scale, fill=255)
    face = vertical_gradient(size, [(0.0, (58, 16, 64)), (0.5, (26, 6, 34)),
                                    (1.0, (12, 2, 18))])
    picture = Image.new("RGB", size, EXIT_CORNER)
    picture = paint(picture, plate, face)

    border = ImageChops.subtract(plate, plate.filter(ImageFilter.MinFilter(2 * scale + 1)))
    picture = paint(picture, border, (255, 70, 110))
    inner_glow = ImageChops.multiply(glow(border, (255, 40, 90), 3 * scale, 0.9),
                                     Image.merge("RGB", (plate,) * 3))
    picture = ImageChops.screen(picture, inner_glow)

    # The power sign: a ring open at the top with a bar through the gap.
    sign = Image.new("L", size, 0)
    draw = ImageDraw.Draw(sign)
    cx, cy, r = 16 * scale, 15.5 * scale, 7.2 * scale
    stroke = int(2.3 * scale)
    draw.arc((cx - r, cy - r, cx + r, cy + r), start=-58, end=238, fill=255, width=stroke)
    draw.rounded_rectangle((cx - stroke / 2, cy - r - 1.6 * scale, cx + stroke / 2, cy + 0.6 * scale),
                           radius=stroke // 2, fill=255)
    picture = ImageChops.screen(picture, ImageChops.multiply(
        glow(sign, (255, 50, 60), 3 * scale, 1.6), Image.merge("RGB", (plate,) * 3)))
    picture = paint(picture, sign, (255, 120, 120))

    word = text_mask(size, "Esci", font(LIBERATION + "LiberationSans-Bold.ttf", 15 * scale),
                     (44.5 * scale, 15.5 * scale), spacing=0.4 * scale)
    picture = ImageChops.screen(picture, ImageChops.multiply(
        glow(word, (255, 60, 140), 2 * scale, 1.2), Image.merge("RGB", (plate,) * 3)))
    picture = paint(picture, word, (255, 236, 244))

    small = picture.resize((EXIT_WIDTH, EXIT_HEIGHT), Image.LANCZOS)
    # Resampling blurs the plate's edge into the corners: put the corner
    # colour back exactly wherever the plate does not reach.
    coverage = plate.resize((EXIT_WIDTH, EXIT_HEIGHT), Image.BOX)
    rows = []
    for y in range(EXIT_HEIGHT):
        row = []
        for x in range(EXIT_WIDTH):
            colour = small.getpixel((x, y))
            if coverage.getpixel((x, y)) < 128:
                colour = EXIT_CORNER
            elif colour == EXIT_CORNER:
                colour = (colour[0], colour[1], colour[2] - 1)
            row.append(colour)
        rows.append(row)
    return rows


# --- The program's icon: the green Z over a small neon sunset ------------

def icon_master(size):
    """RGBA, drawn on a 32-unit grid so that it reads at 32 x 32 too."""
    unit = size / 32
    plate = Image.new("L", (size, size), 0)
    ImageDraw.Draw(plate).rounded_rectangle((0.5 * unit, 0.5 * unit, 31.5 * unit, 31.5 * unit),
                                            radius=6 * unit, fill=255)
    horizon = 21 * unit
    picture = vertical_gradient((size, size), [
        (0.0, (20, 6, 50)), (horizon / size, (120, 20, 110)),
        (horizon / size + 0.001, (16, 2, 30)), (1.0, (6, 0, 14))])

    sun = Image.new("L", (size, size), 0)
    draw = ImageDraw.Draw(sun)
    draw.ellipse((7 * unit, 9 * unit, 25 * unit, 33 * unit), fill=255)
    draw.rectangle((0, horizon, size, size), fill=0)
    for top in (16.5, 18.8):
        draw.rectangle((0, top * unit, size, (top + 0.9) * unit), fill=0)
    sun_fill = vertical_gradient((size, size), [
        (0.0, (255, 230, 110)), (9 / 32, (255, 220, 100)),
        (horizon / size, (250, 40, 150)), (1.0, (250, 40, 150))])
    picture = paint(picture, sun, sun_fill)

    grid = Image.new("L", (size, size), 0)
    draw = ImageDraw.Draw(grid)
    width = max(1, round(1.0 * unit))
    draw.line((0, horizon, size, horizon), fill=255, width=width)
    for y in (23.5, 27.0):
        draw.line((0, y * unit, size, y * unit), fill=255, width=width)
    for i in (-3, -1, 1, 3):
        draw.line((16 * unit, horizon, (16 + i * 6) * unit, 32 * unit), fill=255, width=width)
    picture = paint(picture, grid, NEON_PINK)

    letter = text_mask((size, size), "Z", font(DEJAVU + "DejaVuSans-BoldOblique.ttf",
                                               round(27 * unit)), (16 * unit, 13.5 * unit))
    edge = letter.filter(ImageFilter.MaxFilter(2 * max(1, round(1.1 * unit)) + 1))
    picture = paint(picture, edge, (6, 0, 16))
    box = letter.getbbox()
    chrome = vertical_gradient((size, size), [
        (0.0, (235, 255, 210)), (box[1] / size, (235, 255, 210)),
        ((box[1] + box[3]) / 2 / size, LIST_GREEN),
        (box[3] / size, (60, 170, 0)), (1.0, (60, 170, 0))])
    picture = paint(picture, letter, chrome)

    rim = ImageChops.subtract(plate, plate.filter(ImageFilter.MinFilter(
        2 * max(1, round(0.9 * unit)) + 1)))
    picture = paint(picture, rim, AQUA)
    picture.putalpha(plate)
    return picture


# The 32 x 32 icon takes each pixel to the nearest of these, so the shapes
# stay crisp instead of being averaged into a muddy adaptive palette.
ICON_COLOURS = [
    (6, 0, 16), (20, 6, 50), (62, 12, 86), (120, 20, 110), (16, 2, 30),
    NEON_PINK, (255, 224, 104), (255, 144, 100), (232, 44, 140),
    (235, 255, 210), LIST_GREEN, (60, 170, 0), (184, 255, 110), AQUA, (92, 22, 92),
]


def icon_32():
    """(rows of palette indices, palette, transparent): 15 colours for the
    picture and a mask for the rounded corners."""
    master = icon_master(512).resize((32, 32), Image.LANCZOS)
    alpha = master.getchannel("A")
    opaque = Image.new("RGB", (32, 32), (0, 0, 0))
    opaque.paste(master.convert("RGB"), mask=alpha)
    palette_image = Image.new("P", (1, 1))
    # Pillow's palettes have 256 entries; the spare ones repeat the first
    # colour so that no pixel can land on them.
    padded = ICON_COLOURS + [ICON_COLOURS[0]] * (256 - len(ICON_COLOURS))
    palette_image.putpalette([c for colour in padded for c in colour])
    reduced = opaque.quantize(palette=palette_image, dither=Image.Dither.NONE)
    transparent = [[alpha.getpixel((x, y)) < 128 for x in range(32)] for y in range(32)]
    # Index 0 is left for the see-through pixels; the picture uses 1..15.
    rows = [[index + 1 for index in row] for row in indexed_rows(reduced)]
    return rows, [(0, 0, 0)] + ICON_COLOURS, transparent


def main():
    os.makedirs(IMAGES, exist_ok=True)

    bg = background()
    write("background.bmp", bmpfile.bmp_bytes(indexed_rows(bg), 8, image_palette(bg, 256)))

    rows, palette = banner()
    write("banner.bmp", bmpfile.bmp_bytes(rows, 8, palette))

    write("exit.bmp", bmpfile.bmp_bytes(exit_glyph(), 24))

    rows, palette, transparent = icon_32()
    write("zindra.ico", bmpfile.ico_bytes(rows, palette, transparent))
    master = icon_master(1024)
    for size in HICOLOR_SIZES:
        folder = os.path.join(HICOLOR, f"{size}x{size}", "apps")
        os.makedirs(folder, exist_ok=True)
        master.resize((size, size), Image.LANCZOS).save(os.path.join(folder, "zindra.png"),
                                                        optimize=False)

    for name, draw in glyphs.ICONS.items():
        write(name, bmpfile.bmp_bytes(glyphs.two_frames(draw()), 4, glyphs.COLOURS))


if __name__ == "__main__":
    main()
