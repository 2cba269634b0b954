// lead_byte.h -- the Shift_JIS (code page 932) lead-byte rule, the one copy that
// every layer cutting text into characters uses: string drawing, text windows,
// the platform's character input and conversion, and the glyph rasterizer.
// Bytes 0x81..0x9F and 0xE0..0xFC begin a two-byte character whose code is
// lead * 256 + trail; every other byte is a character by itself.  It sees no
// other header, so any layer may include it.
#pragma once

static inline int is_lead_byte(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
