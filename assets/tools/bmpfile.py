"""Writers for the two picture containers the program reads: uncompressed
Windows bitmaps (4, 8 and 24 bits per pixel) and 16-colour icons.

Pillow cannot write 4-bit bitmaps or bitmap-based icons, so both are written
here byte by byte: a BITMAPINFOHEADER, the palette, bottom-up rows padded to
four bytes, and for icons the 1-bit transparency mask.
"""
import struct

_PIXELS_PER_METRE_96_DPI = 3780


def _row_bytes(bpp, indices_or_rgb):
    if bpp == 24:
        out = bytearray()
        for r, g, b in indices_or_rgb:
            out += bytes((b, g, r))
    elif bpp == 8:
        out = bytearray(indices_or_rgb)
    elif bpp == 4:
        out = bytearray()
        row = list(indices_or_rgb)
        if len(row) % 2:
            row.append(0)
        for hi, lo in zip(row[0::2], row[1::2]):
            out.append((hi << 4) | lo)
    elif bpp == 1:
        out = bytearray()
        row = list(indices_or_rgb)
        row += [0] * (-len(row) % 8)
        for i in range(0, len(row), 8):
            byte = 0
            for bit in row[i:i + 8]:
                byte = (byte << 1) | bit
            out.append(byte)
    else:
        raise ValueError(f"unsupported depth {bpp}")
    out += bytes(-len(out) % 4)
    return bytes(out)


def _info_header(width, height, bpp, image_size, colours):
    return struct.pack("<IiiHHIIiiII", 40, width, height, 1, bpp, 0, image_size,
                       _PIXELS_PER_METRE_96_DPI, _PIXELS_PER_METRE_96_DPI,
                       colours, 0)


def _palette_bytes(palette):
    return b"".join(bytes((b, g, r, 0)) for r, g, b in palette)


def _pixel_data(bpp, rows):
    # Bottom-up, as a positive height in the header says.
    return b"".join(_row_bytes(bpp, row) for row in reversed(rows))


def bmp_bytes(rows, bpp, palette=None):
    """rows: top row first; palette indices for 4 and 8 bpp, (r, g, b) for 24."""
    height = len(rows)
    width = len(rows[0])
    if any(len(row) != width for row in rows):
        raise ValueError("ragged rows")
    if bpp in (4, 8):
        size = 1 << bpp
        if palette is None or len(palette) > size:
            raise ValueError(f"{bpp}-bit bitmap needs at most {size} colours")
        palette = list(palette) + [(0, 0, 0)] * (size - len(palette))
        if max(max(row) for row in rows) >= size:
            raise ValueError("palette index out of range")
    elif bpp == 24:
        palette = []
    else:
        raise ValueError(f"unsupported depth {bpp}")
    pixels = _pixel_data(bpp, rows)
    offset = 14 + 40 + 4 * len(palette)
    file_header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    return (file_header + _info_header(width, height, bpp, len(pixels), len(palette))
            + _palette_bytes(palette) + pixels)


def ico_bytes(rows, palette, transparent):
    """One 16-colour image; rows of palette indices, transparent[y][x] True where
    the desktop shows through."""
    height = len(rows)
    width = len(rows[0])
    if len(palette) > 16:
        raise ValueError("16-colour icon needs at most 16 colours")
    palette = list(palette) + [(0, 0, 0)] * (16 - len(palette))
    colour_rows = [[0 if transparent[y][x] else rows[y][x] for x in range(width)]
                   for y in range(height)]
    mask_rows = [[1 if transparent[y][x] else 0 for x in range(width)]
                 for y in range(height)]
    xor = _pixel_data(4, colour_rows)
    and_mask = _pixel_data(1, mask_rows)
    # The icon's header counts the colour and the mask image together.
    image = (_info_header(width, 2 * height, 4, len(xor) + len(and_mask), 16)
             + _palette_bytes(palette) + xor + and_mask)
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", width % 256, height % 256, 16, 0, 1, 4,
                        len(image), 6 + 16)
    return directory + entry + image
