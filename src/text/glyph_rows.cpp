// glyph_rows.cpp -- the table that spreads pixel bits to the 2-bit pixels of a
// raster row, for the inline row writes of glyph_rows.h.
#include "text/glyph_rows.h"

namespace glyph_rows_detail {

const spread_table spread;

} // namespace glyph_rows_detail
