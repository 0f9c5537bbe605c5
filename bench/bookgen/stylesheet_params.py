#!/usr/bin/env python3
"""Prints the top-level stylesheet parameters a customization layer sets.

The classic peer of the benchmark runs the stock chunker with the same
parameters as the product's default stylesheet, so that both do the same
work.  This reads the layer (and the local files it includes or imports, not
the stock stylesheets reached through URLs) and prints one xsltproc option
per line:  --param NAME EXPR  or  --stringparam NAME TEXT.
Lines are NUL-free and meant for `mapfile -t`; NAME and value are separated
by a tab.  With  --wrapper HREF  it prints instead a stylesheet that imports
HREF and sets the same parameters.
"""

import os
import sys
import xml.etree.ElementTree as ET
from xml.sax.saxutils import escape, quoteattr

XSL = "{http://www.w3.org/1999/XSL/Transform}"


def collect(path, seen, params):
    path = os.path.abspath(path)
    if path in seen:
        return
    seen.add(path)
    try:
        root = ET.parse(path).getroot()
    except (OSError, ET.ParseError) as e:
        print("stylesheet_params: cannot read %s: %s" % (path, e), file=sys.stderr)
        return
    # Imports first: the importing file's own parameters win.
    for child in root:
        if child.tag in (XSL + "import", XSL + "include"):
            href = child.get("href", "")
            if "://" in href or os.path.basename(href).startswith("tamsel-linear"):
                continue
            collect(os.path.join(os.path.dirname(path), href), seen, params)
    for child in root:
        if child.tag != XSL + "param":
            continue
        name = child.get("name")
        if not name:
            continue
        if child.get("select") is not None:
            params[name] = ("--param", child.get("select"))
        elif len(child) == 0:
            params[name] = ("--stringparam", child.text or "")
        # Parameters holding markup cannot be passed on a command line.


def wrapper(stock_href, params):
    """A stylesheet importing stock_href with the parameters set: xsltproc
    takes at most 32 parameters on its command line."""
    lines = ['<?xml version="1.0"?>',
             '<xsl:stylesheet xmlns:xsl="http://www.w3.org/1999/XSL/Transform" version="1.0">',
             '<xsl:import href=%s/>' % quoteattr(stock_href)]
    for name, (kind, value) in params.items():
        if kind == "--param":
            lines.append('<xsl:param name=%s select=%s/>' % (quoteattr(name), quoteattr(value)))
        else:
            lines.append('<xsl:param name=%s>%s</xsl:param>' % (quoteattr(name), escape(value)))
    lines.append('</xsl:stylesheet>')
    return "\n".join(lines) + "\n"


def main():
    params = {}
    collect(sys.argv[1], set(), params)
    if len(sys.argv) > 3 and sys.argv[2] == "--wrapper":
        sys.stdout.write(wrapper(sys.argv[3], params))
        return
    for name, (kind, value) in params.items():
        print("%s\t%s\t%s" % (kind, name, " ".join(value.split())))


if __name__ == "__main__":
    main()
