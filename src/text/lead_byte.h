// lead_byte.h -- the Shift_JIS lead-byte rule, shared by string drawing and text
// windows: bytes 0x81..0x9F and 0xE0..0xFC begin a two-byte character whose code
// is lead * 256 + trail; every other byte is a character by itself.
#pragma once

static inline int is_lead_byte(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
