"""Writes a copy of a font that maps characters only through a Windows symbol cmap, as
the Symbol font does (codes 0xF020.. for the keys " ", "a", "b"), named SymbolMT; prints
the glyph ids of alpha and beta."""
import sys

from fontTools.ttLib import TTFont
from fontTools.ttLib.tables._c_m_a_p import cmap_format_4

source, target = sys.argv[1:3]
font = TTFont(source)
unicode_cmap = font.getBestCmap()
symbol = cmap_format_4(4)
symbol.platformID, symbol.platEncID, symbol.language = 3, 0, 0
symbol.cmap = {0xF020: unicode_cmap[0x20], 0xF061: unicode_cmap[0x3B1], 0xF062: unicode_cmap[0x3B2]}
font["cmap"].tables = [symbol]
font["name"].setName("SymbolMT", 6, 3, 1, 0x409)
font.save(target)
print(font.getGlyphID(unicode_cmap[0x3B1]), font.getGlyphID(unicode_cmap[0x3B2]))
