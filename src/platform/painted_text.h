/* painted_text.h -- the platform layer's one extension above win32.h: what the
 * layer's last TextOutA left in a bitmap, as bit rows.
 *
 * Not part of Win32.  The glyph copy renders one character into the glyph
 * scratch with TextOutA and then needs the character's lit pixels as bit masks;
 * with this description it need not read the freshly written bytes back.  The
 * rasterizer fills the record while it paints (glyph_render.h), the core keeps
 * it with the bitmap, and the text layer reads it.  The record is plain C, so
 * the rasterizer reads it without any Win32 header.
 *
 * The contract: the description is an optimisation only.  Whenever
 * vur_painted_text_of gives none, the caller calls GdiFlush and reads the
 * bitmap's bytes, and it gets the same pixels.  A build against the system's
 * own headers on Windows leaves this header out and always does that: GdiFlush,
 * then read the glyph scratch.
 */
#ifndef VUR_PLATFORM_PAINTED_TEXT_H
#define VUR_PLATFORM_PAINTED_TEXT_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define VUR_PAINTED_TEXT_MAX 32

/* The cells that one opaque text output painted wholly inside its bitmap, at
 * most VUR_PAINTED_TEXT_MAX rows and columns: rows y .. y + height - 1 and
 * columns x .. x + width - 1 hold the ink index where bit c of rows[r] is set
 * (column x + c of row y + r) and the background index elsewhere.  Rows outside
 * first .. first + count - 1 hold no ink; their words are 0.  An output over
 * the left part of the one before it, at the same place, height and colours,
 * leaves a record of both: its own cells, and the earlier cells' columns to
 * their right, as the bitmap holds them. */
struct vur_painted_text {
    int x, y, width, height;
    int first, count;
    uint8_t ink, background;
    uint32_t rows[VUR_PAINTED_TEXT_MAX];
};

/* The description of what the last TextOutA on the bitmap selected in dc (an
 * HDC of this layer, whose records are struct vur_dc_s) painted; none when
 * there was no such call, when it painted anything the record cannot describe
 * (a transparent background, cells cut by the bitmap's edges, more than 32 rows
 * or columns), or when the layer has written the bitmap's pixels since.
 * Writes that the program makes to the bitmap's memory itself are not seen:
 * read the record right after the output.  It stays valid until the next call
 * that writes that bitmap. */
const struct vur_painted_text *vur_painted_text_of(struct vur_dc_s *dc);

#ifdef __cplusplus
}
#endif

#endif
