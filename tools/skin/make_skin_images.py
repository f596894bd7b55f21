#!/usr/bin/env python3
"""Draws every picture of the skin with ImageMagick, in one flat style on the skin's dark
slate theme. Run at build time: make_skin_images.py <convert program> <output folder>.
Shapes are drawn at four times their size and reduced, which smooths their edges; text is
set at the final size, measured first so that every label fits the box it is given."""
import functools
import os
import subprocess
import sys

SCALE = 4
ACCENT = "#1CA3E9"
LIGHT = "#CDCFD2"
FONT_BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Bold.ttf"
# The Chinese family names of the device logos; the same font Wine shows 宋体 with.
FONT_CJK = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"

VIDEO = ["3gp", "avi", "F4V", "flv", "gif", "M4V", "mkv", "mov", "mp4", "mp42", "mpeg", "MPG", "OGV", "swf",
         "vob", "WEBM", "wmv", "audio"]
AUDIO = ["aac", "ac3", "ape", "flac", "m4a", "m4r", "mp3", "ogg", "wav", "wma"]
# A device logo names its family as people there say it: a brand written in Latin letters
# keeps them, the others their Chinese name, which stays readable in a 32-pixel badge where
# "SAMSUNG" or "XIAOMI" would have to shrink to a blur.
DEVICE = {"apple": "苹果", "huawei": "华为", "OPPO": "OPPO", "SAMSUNG": "三星", "vivo": "vivo", "xiaomi": "小米",
          "others": "其他"}
VIDEO_COLORS = ["#2D7FF9", "#1C9BD6", "#3F5FD9", "#0E9F9A", "#6A55D8", "#1F7FBF"]
AUDIO_COLORS = ["#F08A24", "#E5533D", "#D9438A", "#2EA860", "#C9821C"]


MEASURE_WIDTH, MEASURE_HEIGHT = 200, 100
CONVERT = "convert"


@functools.lru_cache(maxsize=None)
def ink_box(text, font, size):
    """The box (left, top, width, height) of every pixel text touches when set centred on the
    measuring canvas, faint edges included."""
    result = subprocess.run([CONVERT, "-size", f"{MEASURE_WIDTH}x{MEASURE_HEIGHT}", "xc:none", "-font", font,
                             "-pointsize", f"{size:g}", "-fill", "white", "-gravity", "center", "-annotate", "+0+0",
                             text, "-format", "%@", "info:"], check=True, capture_output=True, text=True)
    extent, x, y = result.stdout.strip().split("+")
    width, height = extent.split("x")
    return int(x), int(y), int(width), int(height)


# Below this a label on a 32-pixel badge is a blur: a word that needs less must be shortened.
MIN_LABEL_SIZE = 7


def fit_text(text, font, size, max_width, max_height):
    """The largest point size up to size, in quarter points, at which text fits max_width x
    max_height, and its ink box there. Hinting makes widths not quite proportional to the
    size, so the proportional guess is checked and lowered until it fits."""
    _, _, width, height = ink_box(text, font, size)
    if width > max_width or height > max_height:
        size = min(size, size * max_width / width, size * max_height / height)
        size = int(size * 4) / 4
    while size >= MIN_LABEL_SIZE:
        box = ink_box(text, font, size)
        if box[2] <= max_width and box[3] <= max_height:
            return size, box
        size -= 0.25
    raise ValueError(f"{text!r} fits {max_width}x{max_height} only below {MIN_LABEL_SIZE} points: shorten it")


class Picture:
    """One convert command line: a transparent canvas, drawing at 4x, then reduction."""

    def __init__(self, width, height):
        self.width, self.height = width, height
        self.big = []
        self.small = []

    def s(self, value):
        return value * SCALE

    def rect(self, x0, y0, x1, y1, fill, radius=0, stroke=None, stroke_width=0):
        args = ["-fill", fill, "-stroke", stroke or "none", "-strokewidth", str(self.s(stroke_width))]
        shape = (f"roundrectangle {self.s(x0)},{self.s(y0)} {self.s(x1) - 1},{self.s(y1) - 1} "
                 f"{self.s(radius)},{self.s(radius)}" if radius else
                 f"rectangle {self.s(x0)},{self.s(y0)} {self.s(x1) - 1},{self.s(y1) - 1}")
        self.big += args + ["-draw", shape]

    def polygon(self, points, fill):
        pts = " ".join(f"{self.s(x)},{self.s(y)}" for x, y in points)
        self.big += ["-fill", fill, "-stroke", "none", "-draw", f"polygon {pts}"]

    def line(self, x0, y0, x1, y1, color, width):
        self.big += ["-fill", "none", "-stroke", color, "-strokewidth", str(self.s(width)),
                     "-draw", f"line {self.s(x0)},{self.s(y0)} {self.s(x1)},{self.s(y1)}"]

    def circle(self, cx, cy, r, fill, stroke=None, width=0):
        self.big += ["-fill", fill, "-stroke", stroke or "none", "-strokewidth", str(self.s(width)),
                     "-draw", f"circle {self.s(cx)},{self.s(cy)} {self.s(cx + r)},{self.s(cy)}"]

    def arc(self, cx, cy, r, start, end, color, width):
        self.big += ["-fill", "none", "-stroke", color, "-strokewidth", str(self.s(width)),
                     "-draw", f"arc {self.s(cx - r)},{self.s(cy - r)} {self.s(cx + r)},{self.s(cy + r)} {start},{end}"]

    def text(self, text, size, color, dx=0, dy=0, font=FONT_BOLD):
        self.small += ["-font", font, "-pointsize", str(size), "-fill", color, "-stroke", "none",
                       "-gravity", "center", "-annotate", f"{dx:+g}{dy:+g}", text]

    def fitted_text(self, text, size, color, box, font=FONT_BOLD):
        """Sets text as large as size allows inside box (x0, y0, x1, y1), its inked pixels
        centred in the box rather than its line box, so capitals sit in the middle too."""
        x0, y0, x1, y1 = box
        size, ink = fit_text(text, font, size, x1 - x0, y1 - y0)
        left, top, width, height = ink
        dx = (x0 + x1) / 2 - self.width / 2 - (left + width / 2 - MEASURE_WIDTH / 2)
        dy = (y0 + y1) / 2 - self.height / 2 - (top + height / 2 - MEASURE_HEIGHT / 2)
        self.text(text, size, color, round(dx * 2) / 2, round(dy * 2) / 2, font)

    def save(self, convert, path):
        fmt = "BMP3:" if path.endswith(".bmp") else "PNG32:"
        command = [convert, "-size", f"{self.s(self.width)}x{self.s(self.height)}",
                   "xc:" + ("white" if path.endswith(".bmp") else "none")] + self.big
        command += ["-filter", "Box", "-resize", f"{self.width}x{self.height}!"] + self.small
        if path.endswith(".bmp"):
            command += ["-background", "white", "-flatten", "-type", "TrueColor"]
        subprocess.run(command + [fmt + path], check=True)


def caption_button(glyph, state, danger=False):
    p = Picture(28, 28)
    if state == "hover":
        p.rect(2, 2, 26, 26, "#E81123" if danger else "rgba(255,255,255,0.16)", 4)
    elif state == "press":
        p.rect(2, 2, 26, 26, "#B50E1C" if danger else "rgba(0,0,0,0.25)", 4)
    color = "#FFFFFF" if state != "normal" else LIGHT
    glyph(p, color)
    return p


def glyph_menu(p, c):
    for y in (9.5, 14, 18.5):
        p.line(8, y, 20, y, c, 1.6)


def glyph_min(p, c):
    p.line(8, 17.5, 20, 17.5, c, 1.6)


def glyph_max(p, c):
    p.rect(8.5, 8.5, 19.5, 19.5, "none", 1, c, 1.5)


def glyph_restore(p, c):
    p.rect(7.5, 10.5, 17.5, 20.5, "none", 1, c, 1.5)
    p.line(10.5, 7.5, 20.5, 7.5, c, 1.5)
    p.line(20.5, 7.5, 20.5, 17.5, c, 1.5)


def glyph_close(p, c):
    p.line(9, 9, 19, 19, c, 1.7)
    p.line(19, 9, 9, 19, c, 1.7)


# Where a badge's label may ink: the badge spans 1..31, and a label keeps three pixels of it
# clear to each side, so it never runs into the rounded border.
LABEL_LEFT, LABEL_RIGHT = 4, 28


def badge(label, color, sub=None, phone=False):
    p = Picture(32, 32)
    p.rect(1, 1, 31, 31, color, 7)
    if phone:
        p.rect(12.5, 4, 19.5, 15, "none", 1.5, "#FFFFFF", 1.3)
        p.line(15, 12.8, 17, 12.8, "#FFFFFF", 1)
        font = FONT_BOLD if label.isascii() else FONT_CJK
        p.fitted_text(label, 11, "#FFFFFF", (LABEL_LEFT, 17.5, LABEL_RIGHT, 27.5), font)
        return p
    if label == "AUDIO":
        # Sound taken out of a video: a note over the badge.
        p.circle(12, 20, 3.2, "#FFFFFF")
        p.circle(21, 18, 3.2, "#FFFFFF")
        p.line(15, 20, 15, 8, "#FFFFFF", 1.6)
        p.line(24, 18, 24, 6, "#FFFFFF", 1.6)
        p.line(15, 8.5, 24, 6.5, "#FFFFFF", 2.2)
        return p
    # Short labels start a little larger than long ones; each is lowered only as far as it
    # must be to fit, so most badges of a row share one size.
    size = 11 if len(label) <= 3 else 10
    if sub:
        p.fitted_text(label, size, "#FFFFFF", (LABEL_LEFT, 6, LABEL_RIGHT, 18))
        p.fitted_text(sub, 7, "rgba(255,255,255,0.85)", (LABEL_LEFT, 19.5, LABEL_RIGHT, 26))
    else:
        p.fitted_text(label, size, "#FFFFFF", (LABEL_LEFT, 8, LABEL_RIGHT, 24))
    return p


def popup_panel(gutter):
    """A popup's white panel in a soft dark frame. The menu's has a grey gutter on the left
    under its rows' marks; the chooser's lists cover the panel only as far as they have rows,
    so a gutter there would show as a stray band below the last one."""
    panel = Picture(50, 30)
    for i in range(8):
        alpha = 0.012 + 0.022 * i
        panel.rect(i, i, 50 - i, 30 - i, f"rgba(20,30,45,{alpha:.3f})", 8 - i * 0.5)
    # Square inside: the popup's region rounds it, and a rounded corner here would be
    # stretched into bands along the edges.
    panel.rect(8, 8, 42, 22, "#FFFFFF")
    if gutter:
        panel.rect(8, 8, 40, 22, "#F4F6F9")
    return panel


def pictures():
    out = {}
    logo = Picture(32, 32)
    logo.rect(1, 1, 31, 31, ACCENT, 8)
    logo.polygon([(12, 8.5), (12, 23.5), (24, 16)], "#FFFFFF")
    out["logo.png"] = logo

    tab = Picture(24, 24)
    tab.rect(3, 5, 21, 19, "none", 2.5, "#FFFFFF", 1.6)
    tab.polygon([(10, 9), (10, 15), (15.5, 12)], "#FFFFFF")
    out["pageConvert.png"] = tab

    arrow = Picture(14, 8)
    arrow.polygon([(0, 8), (7, 1), (14, 8)], "#303842")
    out["hoverArrow.png"] = arrow

    for name, glyph, danger in [("mainmenu", glyph_menu, False), ("minsize", glyph_min, False),
                                ("maximize", glyph_max, False), ("normal", glyph_restore, False),
                                ("close1", glyph_close, True)]:
        for state in ("normal", "hover", "press"):
            out[f"{name}_{state}.png"] = caption_button(glyph, state, danger)

    dot = Picture(8, 8)
    dot.circle(4, 4, 3.2, "#3DD68C")
    out["skin_dot200.png"] = dot

    update = Picture(24, 23)
    update.circle(12, 11.5, 10.5, ACCENT)
    update.line(12, 5.5, 12, 14.5, "#FFFFFF", 2.6)
    update.polygon([(6.5, 11.5), (17.5, 11.5), (12, 17.5)], "#FFFFFF")
    out["new.png"] = update

    combo = Picture(100, 66)
    for row, (fill, border) in enumerate([("#3B4554", "#566273"), ("#3B4554", ACCENT), ("#333C4A", "#1786BF")]):
        top = row * 22
        combo.rect(0.5, top + 0.5, 99.5, top + 21.5, fill, 2, border, 1)
        combo.line(80.5, top + 5, 80.5, top + 17, "#566273", 1)
        combo.polygon([(84, top + 9), (94, top + 9), (89, top + 14.5)], LIGHT if row == 0 else "#FFFFFF")
    out["combo.png"] = combo

    add = Picture(34, 32)
    add.polygon([(9, 4), (21, 4), (27, 10), (27, 28), (9, 28)], "none")
    add.rect(8, 4, 26, 28, "none", 2.5, LIGHT, 1.6)
    add.line(12, 16, 22, 16, "#FFFFFF", 2)
    add.line(17, 11, 17, 21, "#FFFFFF", 2)
    out["fileadd.png"] = add

    folder = Picture(18, 18)
    folder.polygon([(2, 4), (7, 4), (8.5, 6), (16, 6), (16, 15), (2, 15)], LIGHT)
    folder.rect(2, 8, 16, 15, "#E8EAED", 1)
    out["openfile.png"] = folder

    out["menu_bk.png"] = popup_panel(gutter=True)
    out["typelist_bk.png"] = popup_panel(gutter=False)

    border = Picture(100, 1)
    border.rect(0, 0, 100, 1, "#E3E6EA")
    out["horizontal_border.bmp"] = border

    scroll = Picture(48, 80)
    for column, (thumb, arrow_color) in enumerate([("#6B7787", "#9AA3AE"), ("#8A95A3", "#FFFFFF"),
                                                   (ACCENT, "#FFFFFF")]):
        x = column * 16
        scroll.polygon([(x + 4.5, 10.5), (x + 11.5, 10.5), (x + 8, 6)], arrow_color)
        scroll.polygon([(x + 4.5, 21.5), (x + 11.5, 21.5), (x + 8, 26)], arrow_color)
        scroll.rect(x + 4, 33, x + 12, 47, thumb, 4)
        scroll.line(x + 6, 55, x + 10, 55, "rgba(255,255,255,0.5)", 1)
        scroll.line(x + 6, 57, x + 10, 57, "rgba(255,255,255,0.5)", 1)
        scroll.rect(x + 6, 64, x + 10, 80, "rgba(0,0,0,0.18)", 2)
    out["scrollbar_v.png"] = scroll

    row_arrow = Picture(16, 16)
    row_arrow.line(2, 8, 12, 8, ACCENT, 2)
    row_arrow.polygon([(9, 3.5), (15, 8), (9, 12.5)], ACCENT)
    out["row_arrow.png"] = row_arrow

    preset = Picture(16, 16)
    preset.rect(1, 2, 15, 14, "none", 3, "#8D9095", 1.4)
    preset.polygon([(6.5, 5.5), (6.5, 10.5), (11, 8)], ACCENT)
    out["preset_item.png"] = preset

    separator = Picture(1, 16)
    separator.rect(0, 0, 1, 16, "#E3E6EA")
    out["list_separator.png"] = separator

    underline = Picture(12, 50)
    underline.rect(0, 46, 12, 49, ACCENT, 1)
    out["tab_selected.png"] = underline

    for i, name in enumerate(VIDEO):
        label = name.upper()
        if name == "mp42":
            # The second MP4 family holds the portrait and square sizes phones record and share.
            out[f"video_{name}.png"] = badge("MP4", VIDEO_COLORS[i % len(VIDEO_COLORS)], "9:16")
        else:
            out[f"video_{name}.png"] = badge(label, VIDEO_COLORS[i % len(VIDEO_COLORS)])
    for i, name in enumerate(AUDIO):
        out[f"audio_{name}.png"] = badge(name.upper(), AUDIO_COLORS[i % len(AUDIO_COLORS)])
    for name, label in DEVICE.items():
        out[f"device_{name}.png"] = badge(label, "#3A4556", phone=True)
    return out


def main():
    global CONVERT
    convert, folder = sys.argv[1], sys.argv[2]
    CONVERT = convert
    os.makedirs(folder, exist_ok=True)
    for name, picture in pictures().items():
        picture.save(convert, os.path.join(folder, name))


if __name__ == "__main__":
    main()
