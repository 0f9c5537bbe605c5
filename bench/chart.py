#!/usr/bin/env python3
"""Draws the rendering benchmark's wall times against book size as SVG.

    chart.py FIGURES OUT.svg [TITLE]

FIGURES has one line per tool and book: tool, book size in MB and median
wall time in seconds, separated by blanks. Both axes are logarithmic, so a
cost that grows with the book is a line of slope 1 and one that grows with
its square a line of slope 2; dotted guides of both slopes are drawn. The
SVG is written directly, with no plotting program.
"""

import math
import sys
from xml.sax.saxutils import escape

WIDTH, HEIGHT = 760, 500
LEFT, RIGHT, TOP, BOTTOM = 70, 190, 40, 60

# The tools in the legend's order, with their colours and labels.
TOOLS = [
    ("peer", "#d62728", "classic chunker"),
    ("pandoc", "#9467bd", "pandoc (one page)"),
    ("floor", "#7f7f7f", "xsltproc floor"),
    ("floor-mi", "#bcbd22", "floor, mimalloc"),
    ("vornish5-j1", "#1f77b4", "vornish5 --jobs 1"),
    ("vornish5", "#2ca02c", "vornish5 (default jobs)"),
]


def decades(low, high):
    """Powers of ten that bound low and high."""
    first = math.floor(math.log10(low))
    last = math.ceil(math.log10(high))
    if last == first:
        last += 1
    return first, last


def label(power):
    value = 10.0 ** power
    if value >= 1:
        return "%d" % round(value)
    return ("%.*f" % (-power, value))


def main():
    if len(sys.argv) < 3:
        sys.stderr.write(__doc__)
        return 2
    title = sys.argv[3] if len(sys.argv) > 3 else "Wall time against book size"
    series = {}
    for line in open(sys.argv[1]):
        fields = line.split()
        if len(fields) != 3:
            continue
        tool, size, seconds = fields[0], float(fields[1]), float(fields[2])
        if size > 0 and seconds > 0:
            series.setdefault(tool, []).append((size, seconds))
    points = [p for values in series.values() for p in values]
    if not points:
        sys.stderr.write("chart.py: no figures in %s\n" % sys.argv[1])
        return 1
    x0, x1 = decades(min(p[0] for p in points), max(p[0] for p in points))
    y0, y1 = decades(min(p[1] for p in points), max(p[1] for p in points))
    plot_w, plot_h = WIDTH - LEFT - RIGHT, HEIGHT - TOP - BOTTOM

    def px(size):
        return LEFT + (math.log10(size) - x0) / (x1 - x0) * plot_w

    def py(seconds):
        return TOP + plot_h - (math.log10(seconds) - y0) / (y1 - y0) * plot_h

    out = []
    out.append('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" '
               'viewBox="0 0 %d %d" font-family="sans-serif" font-size="12">'
               % (WIDTH, HEIGHT, WIDTH, HEIGHT))
    out.append('<rect width="100%" height="100%" fill="white"/>')
    out.append('<text x="%d" y="22" font-size="15">%s</text>' % (LEFT, escape(title)))
    for power in range(x0, x1 + 1):
        x = px(10.0 ** power)
        out.append('<line x1="%.1f" y1="%d" x2="%.1f" y2="%d" stroke="#ddd"/>' % (x, TOP, x, TOP + plot_h))
        out.append('<text x="%.1f" y="%d" text-anchor="middle">%s</text>' % (x, TOP + plot_h + 18, label(power)))
    for power in range(y0, y1 + 1):
        y = py(10.0 ** power)
        out.append('<line x1="%d" y1="%.1f" x2="%d" y2="%.1f" stroke="#ddd"/>' % (LEFT, y, LEFT + plot_w, y))
        out.append('<text x="%d" y="%.1f" text-anchor="end">%s</text>' % (LEFT - 6, y + 4, label(power)))
    out.append('<rect x="%d" y="%d" width="%d" height="%d" fill="none" stroke="#444"/>' % (LEFT, TOP, plot_w, plot_h))
    out.append('<text x="%.1f" y="%d" text-anchor="middle">book size (MB, log)</text>'
               % (LEFT + plot_w / 2, HEIGHT - 18))
    out.append('<text transform="translate(18 %.1f) rotate(-90)" text-anchor="middle">wall time (s, log)</text>'
               % (TOP + plot_h / 2))

    # Guides of slope 1 (linear) and 2 (quadratic) through the middle.
    out.append('<clipPath id="plot"><rect x="%d" y="%d" width="%d" height="%d"/></clipPath>' % (LEFT, TOP, plot_w, plot_h))
    mid_x, mid_y = (x0 + x1) / 2.0, (y0 + y1) / 2.0
    for slope, name in ((1, "linear"), (2, "quadratic")):
        a = (x0, mid_y - slope * (mid_x - x0))
        b = (x1, mid_y + slope * (x1 - mid_x))
        out.append('<line x1="%.1f" y1="%.1f" x2="%.1f" y2="%.1f" stroke="#aaa" stroke-dasharray="2 4" clip-path="url(#plot)"/>'
                   % (px(10 ** a[0]), py(10 ** a[1]), px(10 ** b[0]), py(10 ** b[1])))
        lx = mid_x + (y1 - mid_y) / slope * 0.8
        out.append('<text x="%.1f" y="%.1f" fill="#888" font-size="11">%s</text>'
                   % (px(10 ** lx) + 4, py(10 ** (mid_y + slope * (lx - mid_x))) + 12, name))

    legend_y = TOP + 10
    for tool, colour, name in TOOLS:
        values = sorted(series.get(tool, []))
        if not values:
            continue
        path = " ".join("%s%.1f,%.1f" % ("M" if i == 0 else "L", px(s), py(t)) for i, (s, t) in enumerate(values))
        out.append('<path d="%s" fill="none" stroke="%s" stroke-width="2"/>' % (path, colour))
        for s, t in values:
            out.append('<circle cx="%.1f" cy="%.1f" r="3.5" fill="%s"><title>%s: %.3g MB, %.3g s</title></circle>'
                       % (px(s), py(t), colour, escape(name), s, t))
        lx = LEFT + plot_w + 14
        out.append('<line x1="%d" y1="%d" x2="%d" y2="%d" stroke="%s" stroke-width="2"/>' % (lx, legend_y, lx + 22, legend_y, colour))
        out.append('<text x="%d" y="%d">%s</text>' % (lx + 28, legend_y + 4, escape(name)))
        legend_y += 20
    out.append('</svg>')
    with open(sys.argv[2], "w") as f:
        f.write("\n".join(out) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
