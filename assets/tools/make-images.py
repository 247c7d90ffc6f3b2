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


def main():
    os.makedirs(IMAGES, exist_ok=True)

    bg = background()
    write("background.bmp", bmpfile.bmp_bytes(indexed_rows(bg), 8, image_palette(bg, 256)))

    for name, draw in glyphs.ICONS.items():
        write(name, bmpfile.bmp_bytes(glyphs.two_frames(draw()), 4, glyphs.COLOURS))


if __name__ == "__main__":
    main()
