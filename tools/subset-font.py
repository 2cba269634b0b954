#!/usr/bin/python3
"""Writes the part of a font that code page 932 needs, for the web build's pages:
the glyphs of every character the library's code page 932 table
(src/encoding/cp932_table.inc) decodes, and of ASCII.  Uses fontTools (Debian's
python3-fonttools).

    tools/subset-font.py FONT OUT
"""
import pathlib
import re
import sys

from fontTools import subset

font, out = sys.argv[1:3]
table = (pathlib.Path(__file__).resolve().parent.parent / "src/encoding/cp932_table.inc").read_text()
characters = set(range(0x20, 0x7F))
for name in ("single_byte_chars", "double_byte_chars"):
    body = table.split(name, 1)[1].split("};", 1)[0].split("{", 1)[1]
    characters.update(int(v, 16) for v in re.findall(r"0x([0-9A-F]+)", body))
characters.discard(0)
options = subset.Options()
options.hinting = True  # the library renders hinted monochrome glyphs
options.notdef_outline = True
options.name_IDs = ["*"]
options.name_languages = ["*"]
loaded = subset.load_font(font, options)
subsetter = subset.Subsetter(options)
subsetter.populate(unicodes=sorted(characters))
subsetter.subset(loaded)
subset.save_font(loaded, out, options)
