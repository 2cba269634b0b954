/**
 * @file vur.h
 * @brief The public interface of Vur, a small graphics and input library.
 *
 * One 640 x 240 screen of four greys (2 bits a pixel, 4 pixels a byte), drawing
 * primitives on it and on off-screen rasters, Shift_JIS text, text windows, raster
 * files, and one input queue read with wait_key().  Plain functions over plain
 * records and process-wide state; C linkage, usable from C99 and from C++.
 *
 * The library owns the process: an application links vur_main and vur and writes
 * an ordinary main, in any of its forms, in C or C++.  vur_main's link option
 * (-Wl,--wrap=main, carried by the CMake package and by vur.pc) makes the
 * library's entry the process's entry: it opens the window first and then runs the
 * application's main on the application thread.  A program that only uses rasters
 * and files (vur-qim) links vur alone and keeps its main as it is.
 * VUR_MAIN_HANDLED is accepted and changes nothing (older sources define it).
 *
 * Threads.  The application's main runs on the application thread, and so must
 * every call that draws, changes the drawing context, a text window or a click
 * region, or waits for input: the drawing context has no lock.  A program linked
 * without vur_main (rasters and files only) may draw on its one thread.  The few
 * calls that any thread may make say so.
 *
 * Coordinates and sizes are signed 32-bit integers; x grows to the right, y
 * downward, (0, 0) is the top-left pixel.  Drawing clips silently: no argument
 * makes a drawing call write outside its target's pixels.
 *
 * NULL is never a fault.  A text of NULL is the empty text (draw_string(),
 * print_in_window(), utf8_to_sjis(), debug_message()); a file name of NULL names no
 * file (save_raster() returns -1, load_raster() NULL).  A record of NULL means what
 * each call says where it gives NULL a meaning (the current draw_target for a
 * raster, the root for a region's parent, a new record for make_view()'s storage);
 * elsewhere the call does nothing and returns its failure result: a text window of
 * NULL, save_raster() of no raster, scroll_up() of NULL, put_raster_in_window()
 * from NULL, detach_region() and hit_test() of NULL (hit_test() returns 1, bare
 * ground).
 */
#ifndef VUR_H
#define VUR_H

#include <stddef.h> /* NULL: operations that make or find nothing return it */
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/**
 * @defgroup version Version
 * @brief The version of the header and of the library linked.
 * @{
 */

/** Major version of this header. */
#define VUR_VERSION_MAJOR 0
/** Minor version of this header. */
#define VUR_VERSION_MINOR 1
/** Patch version of this header. */
#define VUR_VERSION_PATCH 0
/** The version of this header as text, "MAJOR.MINOR.PATCH". */
#define VUR_VERSION_STRING "0.1.0"
/** The version of this header as one number: MAJOR * 10000 + MINOR * 100 + PATCH (0.1.0 is 100). */
#define VUR_VERSION (VUR_VERSION_MAJOR * 10000 + VUR_VERSION_MINOR * 100 + VUR_VERSION_PATCH)

/**
 * @brief The version of the library actually linked, in the form of #VUR_VERSION.
 *
 * Compare it with #VUR_VERSION to tell a header from a library of another version.
 * Any thread; before init_graphics() too.
 */
int vur_version(void);

/** @} */

/**
 * @defgroup rasters Rasters and the drawing context
 * @brief Images at 2 bits a pixel, views into them, and the process-wide state
 *        every drawing call works through.
 *
 * Every drawing call draws into #draw_target in #current_color and reports the
 * corners of what it touched to mark_dirty(), which grows #dirty_rect when the
 * touched bytes lie in #physical_screen's memory; refresh_screen() shows that
 * rectangle.  Before init_graphics() there is no draw_target, and every drawing
 * call does nothing (mark_dirty() included; read_pixel(), draw_line() and
 * draw_span() return 0).  Only a blit() given its destination and source works
 * then, since it makes its destination the target for the call.
 *
 * Thread: the application thread (none of this state has a lock).
 * @{
 */

/** Width of the screen in pixels. */
#define SCREEN_WIDTH 640
/** Height of the screen in pixels. */
#define SCREEN_HEIGHT 240

/** Bit of raster::flags: destroy_raster() releases the record itself. */
#define RASTER_OWNS_RECORD 1u
/** Bit of raster::flags: destroy_raster() releases the pixel buffer. */
#define RASTER_OWNS_PIXELS 2u

/**
 * @brief An image at 2 bits a pixel.
 *
 * Pixel (x, y) is bits 2*(x%4) and 2*(x%4)+1 of byte pixels[y*stride + (x>>2)]
 * (the leftmost pixel of a byte in its two lowest bits).  Values: 0 white, 1 light
 * grey, 2 dark grey, 3 black.  The bits of a row's last byte beyond the width
 * belong to no pixel (in a view they are the parent's).
 */
typedef struct raster {
    uint32_t flags;  /**< #RASTER_OWNS_RECORD and #RASTER_OWNS_PIXELS: what destroy_raster() releases */
    int32_t stride;  /**< bytes from the start of one row to the start of the next */
    int32_t width;   /**< pixels a row */
    int32_t height;  /**< rows */
    uint8_t *pixels; /**< the first byte of row 0 */
} raster;

/** Number of targets #target_stack can save. */
#define TARGET_STACK_DEPTH 32

/** @brief The saved targets of push_target(), last in first out. */
typedef struct vur_target_stack {
    raster *slot[TARGET_STACK_DEPTH]; /**< saved targets, oldest first */
    int32_t count;                    /**< how many are saved (0 to 32) */
} vur_target_stack;

/** @brief A rectangle of the screen, inclusive on all sides. */
typedef struct vur_dirty_rect {
    int32_t min_x; /**< left column */
    int32_t max_x; /**< right column */
    int32_t min_y; /**< top row */
    int32_t max_y; /**< bottom row */
    int32_t valid; /**< 1 when the bounds hold; 0: nothing changed, the bounds mean nothing */
} vur_dirty_rect;

/** @brief A point. */
typedef struct vur_point {
    int32_t x; /**< column */
    int32_t y; /**< row */
} vur_point;

/** The colour that selects invert mode: each pixel drawn, of value v, becomes 3 - v. */
#define INVERT_MODE 4

/**
 * @brief The raster the window shows: 640 x 240, stride 160, flags 0.
 *
 * init_graphics() gives it its pixels (all white) and makes it the draw target.
 * Drawing into it, or into a view of it, grows #dirty_rect.
 */
extern raster physical_screen;
/** @brief The raster every drawing call writes to and read_pixel() reads; NULL before init_graphics(). */
extern raster *draw_target;
/** @brief The targets push_target() saved. */
extern vur_target_stack target_stack;
/** @brief The drawing colour: 0 to 3, or #INVERT_MODE (4); set it with select_color(). */
extern int32_t current_color;
/** @brief The colour's value in all four pixels of a byte (0x00, 0x55, 0xAA, 0xFF); 0x00 in invert mode. */
extern uint8_t fill_byte;
/** @brief Each colour 0 to 3 spread over a word: 0x00000000, 0x55555555, 0xAAAAAAAA, 0xFFFFFFFF. */
extern const uint32_t color_bytes[4];
/**
 * @brief The part of the screen changed since the last refresh_screen(), in
 *        screen coordinates, always inside the screen while valid.
 */
extern vur_dirty_rect dirty_rect;
/**
 * @brief Added to every point mark_dirty() accepts; (0, 0) except while a text
 *        window call draws through a view.
 */
extern vur_point view_origin;

/**
 * @brief Makes a raster of width x height pixels, all white.
 *
 * @param width, height  its size, 0 or more.
 * @param pixels  a buffer of at least height * ((width + 3) / 4) bytes to use (it
 *                is cleared, and stays the caller's: flags 1), or NULL to have one
 *                allocated (flags 3).
 * @return the raster, with stride (width + 3) / 4, or NULL when memory runs out,
 *         when width or height is negative, or when the buffer would be larger
 *         than the address space holds; nothing stays allocated then.  A raster
 *         of 0 pixels still gets a (1-byte) buffer of its own.  Release it with
 *         destroy_raster().
 */
raster *create_raster(int width, int height, uint8_t *pixels);

/**
 * @brief Makes a view: a raster whose pixels are a rectangle of another's.
 *
 * The view starts at the byte of column x, so its column 0 is the parent's column
 * 4*floor(x/4) (a view at x = 5 shows column 4 first); it has the parent's stride
 * and owns no pixels.
 *
 * @param parent  the raster to look into; NULL: the current #draw_target.
 * @param x, y, width, height  the rectangle in the parent.  A negative width or
 *        height makes a view of no pixels.
 * @param record  storage for the view's record (flags 0), or NULL to have one
 *        allocated (flags 1, released by destroy_raster()).
 * @return the view; NULL when there is no parent (NULL and no draw target), when
 *         memory for the record runs out, or when the rectangle does not lie
 *         inside the parent (x or y negative, 4*floor(x/4) + width or y + height
 *         beyond the parent's size): then record is left as it was, so no view
 *         ever reaches outside its parent's pixels.
 */
raster *make_view(raster *parent, int x, int y, int width, int height, raster *record);

/**
 * @brief Releases what raster::flags says the library allocated: the pixel buffer
 *        (#RASTER_OWNS_PIXELS), then the record (#RASTER_OWNS_RECORD).
 *
 * A record without #RASTER_OWNS_RECORD stays valid memory of its owner.  NULL does
 * nothing.  The raster must not be the draw target or on the target stack when it
 * is released.
 */
void destroy_raster(raster *r);

/**
 * @brief Saves the current #draw_target on #target_stack and makes r the target.
 * @param r  the new target (NULL: no target; drawing then does nothing).
 * @return the target it replaced.  With 32 targets already saved, r still becomes
 *         the target but nothing is saved (the stack is full); nothing outside
 *         #target_stack is read or written.
 */
raster *push_target(raster *r);

/**
 * @brief Makes the most recently saved target the #draw_target again.
 * @return the target that is current when it returns.  With none saved, the target
 *         stays as it is.
 */
raster *pop_target(void);

/**
 * @brief Chooses the drawing colour.
 * @param color  0 white, 1 light grey, 2 dark grey, 3 black, or #INVERT_MODE (4):
 *        each pixel drawn is inverted (v becomes 3 - v), fill_byte 0.  Other values
 *        draw as their two low bits, without inverting.
 */
void select_color(int color);

/**
 * @brief Reports one point (in #draw_target coordinates) as changed.
 *
 * The point counts when its byte lies in #physical_screen's memory (so drawing into
 * the screen or into a view of it is tracked, and off-screen rasters are not); it
 * is then moved by #view_origin, clamped into the screen and added to #dirty_rect;
 * other points are ignored.  Before init_graphics() it does nothing.
 *
 * The drawing calls report what they change through the same test, but a corner
 * of theirs whose byte falls outside the screen's memory is first clamped into the
 * draw target (whose pixels are all they can change) instead of being dropped:
 * every pixel a drawing call sets on the screen, or in a text window on it, lies
 * inside #dirty_rect and reaches the window with the next refresh.  plot_quiet()
 * and draw_span() report nothing; a program that draws with them, or writes pixels
 * directly, reports them itself.
 */
void mark_dirty(int x, int y);

/** @} */

/**
 * @defgroup pixels Pixels, lines and clearing
 * @brief The smallest drawing calls, on #draw_target in #current_color.
 *
 * Each pixel outside the target is dropped; a span on a row outside the target
 * draws nothing.  Each call reports two corners to mark_dirty() after drawing,
 * also when everything was clipped away.  Thread: the application thread.
 * @{
 */

/** @brief Sets pixel (x, y) in the current colour (or inverts it); reports (x, y) and (x - 1, y - 1). */
void plot(int x, int y);

/**
 * @brief Sets pixel (x, y) to color & 3, whatever the current colour or invert mode;
 *        a negative color changes nothing.  Reports (x, y) and (x - 1, y - 1).
 */
void plot_color(int x, int y, int color);

/** @brief The value (0 to 3) of pixel (x, y) of the draw target; 0 outside it or with no target. */
int read_pixel(int x, int y);

/**
 * @brief Sets pixel (x, y) as plot() does but reports nothing to the dirty
 *        rectangle; report the area yourself with mark_dirty().
 */
void plot_quiet(int x, int y);

/**
 * @brief Draws the line from (x0, y0) to (x1, y1), both ends included.
 *
 * A Bresenham line whose pixels are the same drawn in either direction, each
 * written once (so drawn twice in invert mode it leaves the target as it was).  Any
 * 32-bit end points are safe: nothing is written outside the target, the time it
 * takes is bounded by the target's size rather than the line's length, and the
 * pixels set are exactly those of the full line inside the target.  Reports
 * (x0, y0) and (x1, y1).
 *
 * @return 0 when the line is horizontal and lies wholly left or right of the
 *         target's columns (or there is no target), 1 otherwise.
 */
int draw_line(int x0, int y0, int x1, int y1);

/**
 * @brief Fills the whole target with the current colour (or inverts it).
 *
 * Whole bytes only: when the width is not a multiple of 4, the last width % 4
 * pixels of every row keep their values.  Reports (0, 0) and (width - 1, height - 1).
 */
void clear_target(void);

/**
 * @brief Draws row y from column xa to column xb (either order), clipped to the
 *        target; whole bytes are written in the middle.  Reports nothing.
 * @return 0 when nothing could be drawn (the row outside the target, the span
 *         wholly left or right of it, or no target), 1 otherwise.
 */
int draw_span(int xa, int xb, int y);

/** @} */

/**
 * @defgroup rectangles Rectangles
 * @brief Outlined and filled rectangles on #draw_target.
 *
 * Any 32-bit arguments are safe: nothing is drawn outside the target, and the time
 * taken is bounded by the target's size.  Both report (x, y) and
 * (x + w - 1, y + h - 1).  Thread: the application thread.
 * @{
 */

/**
 * @brief Draws the outline of the rectangle with corners (x, y) and (x + w - 1, y + h - 1).
 *
 * Edges overlap at the corners: in invert mode a box of w, h >= 2 inverts its
 * outline without its four corners; one of height or width 1 inverts only its two
 * end pixels; draw_box(x, y, 1, 1) changes nothing.  With w or h 0 or less the
 * outline is drawn between the two corners all the same (w = 0: columns x - 1 and x).
 */
void draw_box(int x, int y, int w, int h);

/**
 * @brief Fills rows y to y + h - 1, each from column x to column x + w - 1.
 *
 * h of 0 or less draws nothing; w = 0 fills columns x - 1 and x, a negative w the
 * columns from x + w - 1 to x.  Every pixel is written once, so the same call twice
 * in invert mode restores the target.
 */
void fill_box(int x, int y, int w, int h);

/** @} */

/**
 * @defgroup blit Block transfer
 * @brief Copies, tiles and stamps rectangles of pixels between rasters.
 * @{
 */

/** blit() mode bit: the source repeats over the rectangle (coordinates wrap). */
#define BLIT_TILE 0x100u
/** blit() mode bit: source pixels of the key colour (mode & #BLIT_KEY_MASK) are not copied. */
#define BLIT_TRANSPARENT 0x200u
/** The bits of blit()'s mode that hold the key colour, 0 to 3. */
#define BLIT_KEY_MASK 0x3u

/**
 * @brief Copies the w x h rectangle at (sx, sy) of src to (dx, dy) of dest.
 *
 * Pixel values are copied as they are: the current colour and invert mode take no
 * part.  Copies within one raster come out as if the source had been read whole
 * first (when the two are the same record).
 *
 * @param dest  the destination, or NULL for the current #draw_target.  A dest given
 *        is the draw target for the call only; the caller's target is current again
 *        afterwards (also with the target stack full).
 * @param dx, dy  the rectangle's place in the destination; pixels outside it are
 *        dropped.
 * @param src  the source, only read; NULL: the draw target current when blit is
 *        called.
 * @param sx, sy  the rectangle's corner in the source.  A negative origin is
 *        clamped: without #BLIT_TILE the rectangle starts at source column/row 0
 *        (its destination moves by the same amount); with #BLIT_TILE it wraps with a
 *        non-negative remainder.  The source is never read outside its own rows.
 * @param w, h  the size; if either is negative, the whole source from (sx, sy) on.
 *        Without #BLIT_TILE the rectangle is clamped to the source.  Sizes of any
 *        magnitude are safe: only positions inside the destination are visited.
 * @param mode  #BLIT_TILE, #BLIT_TRANSPARENT and the key colour in its two low bits;
 *        other bits are ignored.
 *
 * Reports the destination rectangle's corners to mark_dirty(), also when nothing
 * was copied.  A source of width or height 0 copies nothing.  Thread: the
 * application thread.
 */
void blit(raster *dest, int dx, int dy, const raster *src, int sx, int sy, int w, int h, uint32_t mode);

/** @} */

/**
 * @defgroup files Raster files
 * @brief Saving and loading rasters: a 16-byte header ("#QIM" and the version,
 *        width and height as four digits each) and the raw rows at four pixels a
 *        byte, at most 9999 x 9999 pixels.
 *
 * Failures of the file system are reported on the standard error stream through
 * perror() with the prefix "open", "write" or "read", and vur_last_error() then
 * names the operation, the file and the reason.  Any thread that owns the raster.
 * @{
 */

/**
 * @brief Writes r to the file stem + ".qim".
 *
 * The new file is written beside the old one and renamed over it only when
 * complete, so a failed save (a full disk, a file size limit) keeps the picture
 * that was there and a failed save under a new name leaves no file.  A file that
 * is replaced keeps its permissions (new files get 0644 less the umask); a link to
 * a file stays a link; a name that leads to a device or a pipe is written directly;
 * a folder, or a file that may not be written, is refused.
 * A view is stored row by row (its visible rows).
 *
 * @param stem  the file name without ".qim", of any length.
 * @param r  the raster, only read.
 * @return 0 on success; -1 when stem or r is NULL, when r is wider or taller than
 *         9999 or has a negative size, or has rows closer together than its width
 *         needs (no file is made then), or when the file cannot be written (perror
 *         says why).
 */
int save_raster(const char *stem, const raster *r);

/**
 * @brief Reads a raster file.
 * @param path  the file's name exactly as given (no extension added).
 * @return a new raster owned by the caller (release it with destroy_raster()), or
 *         NULL: path NULL; the file cannot be opened ("open" printed) or ends early
 *         ("read" printed); a header that does not parse or gives a negative size,
 *         or no memory for the raster (nothing printed).  The version digits are
 *         not checked; bytes after the rows are not read.
 */
raster *load_raster(const char *path);

/**
 * @brief What the calling thread's last failed call could not do, and why.
 *
 * One line of text such as "cannot open pic.qim: No such file or directory": set
 * by save_raster() and load_raster() when they fail (the operation, the file's
 * name and the system's reason, beside the perror() line they print), and by
 * create_raster(), make_view() and open_text_window() when they return NULL.
 * Each thread has its own; a call that succeeds leaves it as it was.  Any thread.
 *
 * @return the message, "" until a call has failed on this thread; valid until the
 *         thread's next failing call.
 */
const char *vur_last_error(void);

/** @} */

/**
 * @defgroup text Text
 * @brief Shift_JIS strings and single characters in one fixed-pitch font at any
 *        size up to 32 pixels, upright, italic, bold or both.
 *
 * Text is Shift_JIS (code page 932): a byte 0x81 to 0x9F or 0xE0 to 0xFC leads a
 * double-byte character whose code is lead * 256 + trail; every other byte is a
 * character of its own.  A lead byte before the terminating 0 forms the code
 * lead * 256 and ends the text; nothing past the 0 is read.  Characters draw into
 * #draw_target in #current_color (or invert in invert mode), the cell's top row at
 * y and its first glyph column at x + 1.  Before init_graphics() characters draw
 * nothing and report nothing.  Thread: the application thread (utf8_to_sjis(): any).
 * @{
 */

/** Width of the glyph scratch a character is rendered into. */
#define GLYPH_SCRATCH_WIDTH 32
/** Height of the glyph scratch a character is rendered into. */
#define GLYPH_SCRATCH_HEIGHT 32

/** set_font() style bit: italic (each row shifted right by a quarter pixel a row up from the bottom). */
#define FONT_ITALIC 1
/** set_font() style bit: bold (each lit pixel's right neighbour lit too). */
#define FONT_BOLD 2

/** @brief The font settings set_font() makes; all 0 until the first set_font(). */
typedef struct vur_font_state {
    int32_t font_height;         /**< the size in pixels: rows of a character */
    int32_t char_advance;        /**< advance of a double-byte character; half of it for a single-byte one */
    int32_t full_glyph_width;    /**< columns drawn of a double-byte character */
    int32_t half_glyph_width;    /**< columns drawn of a single-byte character (size / 2) */
    int32_t font_style;          /**< #FONT_ITALIC and #FONT_BOLD */
    int32_t window_line_height;  /**< least line height of print_in_window() */
    int32_t window_char_advance; /**< double-byte advance of print_in_window() */
} vur_font_state;

/** @brief The current font settings; change them with set_font() only. */
extern vur_font_state font_state;

/**
 * @brief Chooses the size and style of every later character, text windows' too.
 * @param size  pixels, 1 to 32 (0 or less draws nothing; sizes above 32 are stored,
 *        and a character then draws at most 32 rows and 32 columns).
 * @param style  0 plain, #FONT_ITALIC, #FONT_BOLD, or both (3); other bits have no effect.
 */
void set_font(int size, int style);

/** @brief The advance of a double-byte character (the size); a single-byte one advances half. */
int font_advance(void);

/** @brief The font size in pixels (the height of a character cell). */
int font_height_of(void);

/**
 * @brief Draws text along one line from (x, y).
 *
 * Each single-byte character advances font_advance() / 2, each double-byte one
 * font_advance(), whatever its shape.  No byte has a control meaning (a line feed
 * draws as a character), nothing wraps, and y never changes.  An empty text draws
 * and reports nothing.  Each character reports its cell to mark_dirty().
 *
 * @param text  zero-terminated Shift_JIS; NULL is the empty text.
 */
void draw_string(int x, int y, const char *text);

/**
 * @brief Converts UTF-8 text to the library's Shift_JIS.
 *
 * Writes as many whole characters as fit into out's out_size bytes, always
 * followed by a 0 when out_size > 0.  A character that code page 932 lacks becomes
 * '?', and so does each malformed UTF-8 sequence (a truncated one counts once);
 * half-width katakana become their single bytes; nothing past the text's 0 is read.
 *
 * @param out  the buffer; may be NULL when out_size is 0.
 * @param out_size  its size in bytes.
 * @param utf8  zero-terminated UTF-8; NULL is the empty text.
 * @return the length the whole text needs, without the 0, as snprintf() does: a
 *         result >= out_size means the text was cut, and
 *         utf8_to_sjis(NULL, 0, s) + 1 is the size to allocate.  Any thread.
 */
int utf8_to_sjis(char *out, int out_size, const char *utf8);

/**
 * @brief Draws one character upright, its cell's top-left corner at (x, y).
 *
 * Only the low 16 bits of code count: a byte value, or lead * 256 + trail.  Reports
 * the cell from column x + 1, widened to the pixels that the slant or the bold
 * column put beyond it, so every pixel set reaches the window with the next refresh.
 */
void draw_char(int x, int y, unsigned code);

/**
 * @brief Draws one character as draw_char() does, setting only pixels with
 *        left <= x < right and top <= y < bottom (in any style).
 *
 * Reports the whole rectangle to mark_dirty(), whatever was drawn.
 */
void draw_char_clipped(int x, int y, unsigned code, int left, int top, int right, int bottom);

/**
 * @brief Draws one character turned.
 * @param direction  0 upright (as draw_char()); 1 a quarter turn anticlockwise (the
 *        glyph's top faces left); 2 a half turn; 3 a quarter turn clockwise (its top
 *        faces right); any other value draws upright.
 *
 * For a double-byte character of size s, the ink lands in columns x + 1 to x + s
 * and rows y to y + s - 1 (direction 0), rows y + 1 to y + s (1 and 2), or columns
 * x + 2 to x + s + 1 (3).  Reports the cell and what a turn puts beyond it.
 */
void draw_char_rotated(int x, int y, unsigned code, int direction);

/** @} */

/**
 * @defgroup textwin Text windows
 * @brief Rectangles of a raster that text and images flow into from a cursor, line
 *        by line, scrolling when full.
 *
 * A window lies on a parent raster (NULL: the #draw_target current at each call).
 * #TW_SAVE_BACKGROUND keeps a copy of what lay under it at opening and puts it
 * back at closing; #TW_MARGIN keeps 4 pixels free on every side for writing (the
 * inner area); #TW_FRAME, with #TW_MARGIN, makes clear_text_window() draw a black
 * outline 2 pixels inside the window's edge.  Opening draws nothing: clear the
 * window to show it.
 *
 * The window must lie inside its parent: 0 <= x, 0 <= y, width and height not
 * negative, x + width and y + height at most the parent's width and height.
 * open_text_window() returns NULL for a rectangle that does not (checked against
 * the draw target current then when parent is NULL), and a window on NULL whose
 * rectangle does not lie inside the draw target current at a later call draws
 * nothing in that call; so no call reads or writes outside the parent's pixels.
 *
 * Any x works, also one that is not a multiple of 4: clearing, the frame, cell
 * backgrounds, glyphs, images and scrolling land on exactly the window's pixels,
 * and nothing left of x or right of x + width - 1 changes.  So a window opened with
 * #TW_SAVE_BACKGROUND, cleared, written into and closed leaves every pixel of its
 * parent as it was.  A call on a window taller than 256 rows whose left edge is
 * not a multiple of 4 needs memory of one byte a row; when that cannot be had, the
 * call draws nothing.
 *
 * A parent that is a view into #physical_screen reports its changes to the dirty
 * rectangle at their place on the screen.  Calls on a window of NULL do nothing.
 * Each call leaves #view_origin at (0, 0) and the caller's draw target current,
 * also when all 32 slots of the target stack are in use; so these calls do not
 * nest.  Thread: the application thread.
 * @{
 */

/** open_text_window() flag: save what lies under the window and put it back at closing. */
#define TW_SAVE_BACKGROUND 1u
/** open_text_window() flag: keep a margin of 4 pixels on every side free of writing. */
#define TW_MARGIN 2u
/** open_text_window() flag: with #TW_MARGIN, clear_text_window() draws a black frame. */
#define TW_FRAME 4u

/** @brief A text window, made by open_text_window() and released by close_text_window(). */
typedef struct text_window {
    raster *parent;           /**< the raster it lies on; NULL: the draw target of each call */
    raster *saved_background; /**< what lay under it at opening (#TW_SAVE_BACKGROUND), or NULL */
    uint32_t flags;           /**< #TW_SAVE_BACKGROUND, #TW_MARGIN, #TW_FRAME */
    int32_t x;                /**< left column in the parent */
    int32_t y;                /**< top row in the parent */
    int32_t width;            /**< width in pixels */
    int32_t height;           /**< height in pixels */
    int32_t cursor_x;         /**< where the next character goes, in the inner area */
    int32_t cursor_y;         /**< the top of the current line, in the inner area */
    int32_t line_height;      /**< the tallest thing on the current line so far */
    int32_t background;       /**< 0..3, or 4 to invert */
} text_window;

/**
 * @brief Opens a text window; nothing is drawn.
 * @param parent  the raster it lies on; NULL: the draw target current at each call.
 * @param x, y, width, height  its rectangle, inside the parent (see above).
 * @param flags  #TW_SAVE_BACKGROUND, #TW_MARGIN, #TW_FRAME; other bits are ignored.
 * @return the window, its cursor at (0, 0) and background 0 (white); NULL when the
 *         rectangle does not lie inside the parent, or when memory for the record or
 *         the saved background runs out (nothing stays allocated then).
 */
text_window *open_text_window(raster *parent, int x, int y, int width, int height, unsigned flags);

/**
 * @brief Puts the saved background back (if one was saved) and releases the window.
 *
 * A window opened without #TW_SAVE_BACKGROUND leaves its contents on the parent.
 * w must not be used afterwards.
 */
void close_text_window(text_window *w);

/**
 * @brief Fills the whole window, margin included, with its background colour and
 *        draws its frame (#TW_MARGIN and #TW_FRAME).
 *
 * The cursor stays where it was: text written next continues there, mid-window
 * if it was; call locate_cursor(w, 0, 0) after it to start at the top.  The last
 * width % 4 columns keep their pixels, as with clear_target().
 */
void clear_text_window(text_window *w);

/** @brief Moves the cursor to (x, y) of the inner area and starts a new line (line height 0). */
void locate_cursor(text_window *w, int x, int y);

/**
 * @brief Sets the background colour (0 to 3, or 4 to invert) that the next
 *        clear_text_window() and print_in_window()'s cells use; nothing is redrawn.
 */
void set_window_color(text_window *w, int c);

/**
 * @brief Scrolls the current #draw_target up by n rows and whitens the n rows freed
 *        at the bottom, keeping the current colour.
 * @param r  must be the current draw target; only its size is read.  NULL does
 *        nothing.
 * @param n  rows, 0 or more; n >= the height whitens the whole target.
 *
 * The writing calls scroll their inner area with it by the rows missing below the
 * line, at most the inner height.
 */
void scroll_up(raster *r, int n);

/**
 * @brief Writes Shift_JIS text at the cursor, line by line.
 *
 * A character that does not fit in the rest of the line starts the next one; a
 * line feed (10) starts the next line; other control characters draw nothing.
 * Each line is as high as the tallest thing on it (at least the font size); when
 * the next line would reach below the inner area, the area scrolls up by the rows
 * missing.  Writing AB then C gives the same picture as ABC.
 *
 * @param text  zero-terminated Shift_JIS; NULL does nothing.
 * @param transparent  0: each cell is first painted in the window's background
 *        over the line's height; any other value draws over what is there.
 */
void print_in_window(text_window *w, const char *text, int transparent);

/**
 * @brief Places the sw x sh rectangle at (sx, sy) of src at the cursor, as one large
 *        character, with blit()'s mode.
 *
 * A negative sw or sh means the rest of src from sx or sy; the rectangle is cut to
 * the inner area's size.  It wraps and scrolls as print_in_window() does.  With
 * mode 0 and an image lower than the line, the rest of its cell is whitened.
 * src of NULL does nothing.
 */
void put_raster_in_window(text_window *w, raster *src, int sx, int sy, int sw, int sh, uint32_t mode);

/** @} */

/**
 * @defgroup screen The screen
 * @brief Making the screen and showing what was drawn.
 * @{
 */

/**
 * @brief Prepares the screen: called by the application before it draws.
 *
 * Gives #physical_screen its pixels, all white, and makes it the draw target;
 * sizes the window's client area to 640 x 240; sets the title from #window_title;
 * selects colour 3 (black); starts a new click-region tree (#region_root).  The
 * window shows black until a part of the screen has been drawn and shown, so
 * clear the screen once (select_color(0); clear_target(); select_color(3);).  A
 * second call keeps the screen buffer and bitmaps it made and starts them afresh.
 *
 * @return 1.  When the screen cannot be allocated, a message box says
 *         "malloc of physical_screen" and the process ends with status 1; in a
 *         program linked without vur_main's entry (no window), it says so on the
 *         standard error stream and ends the process with status 1.
 *
 * Thread: the application thread.
 */
int init_graphics(void);

/**
 * @brief Shows what changed on the screen since the last refresh (#dirty_rect).
 *
 * wait_key() and wait_key_ms() call it before every wait.  Nothing changed:
 * nothing happens.  Before init_graphics() it does nothing.  Thread: the
 * application thread.
 */
void refresh_screen(void);

/** @} */

/**
 * @defgroup input Input and key waiting
 * @brief One queue of positive codes: special keys, characters, click-region codes.
 *
 * Special keys of the key table give scan code * 256, plus #KEY_SHIFT with Shift
 * held and #KEY_CTRL with Ctrl held (Shift+Left is 0x4B0F).  Characters arrive as
 * their code-page-932 bytes, one code a byte (あ is 0x82, then 0xA0), and one
 * with no code page 932 form (é) as '?', as utf8_to_sjis() converts it; control
 * characters come as themselves (#KEY_ENTER, #KEY_BACKSPACE, ...).  No key gives
 * both a key code and a character.  Shift, Ctrl or Caps Lock alone, F11 and F12
 * give nothing; keys with Alt, and F10, belong to the window's menu.  The queue
 * holds 99 values (a click takes three); codes that find it full are dropped, and
 * a line on the standard error stream says how many.
 * @{
 */

/**
 * @brief Shows the screen, then returns the next code from the queue.
 *
 * @param timeout  tenths of a second: > 0 waits at most that long, 0 does not wait,
 *        < 0 waits without limit (it then ends only with a code, never -1).
 * @return the next key, character or region code (always > 0), or -1 when none
 *         came in time.  A region code leaves the pointer's position in
 *         #pointer_x and #pointer_y.  Codes queued before the call come at once,
 *         oldest first.
 *
 * Headless with no script to give input, a wait without limit says so in one line
 * on the standard error stream.  Thread: the application thread only.
 */
int wait_key(int timeout);

/** Key-code bits: Shift was held. */
#define KEY_SHIFT 0x0F
/** Key-code bits: Ctrl was held. */
#define KEY_CTRL 0xF0
/** Key code of Convert (henkan). */
#define KEY_CONVERT 0x7900
/** Key code of Nonconvert (muhenkan). */
#define KEY_NONCONVERT 0x7B00
/** Key code of Page Up. */
#define KEY_PAGE_UP 0x4900
/** Key code of Page Down. */
#define KEY_PAGE_DOWN 0x5100
/** Key code of End. */
#define KEY_END 0x4F00
/** Key code of Home. */
#define KEY_HOME 0x4700
/** Key code of the Left arrow (and its keypad twin). */
#define KEY_LEFT 0x4B00
/** Key code of the Up arrow. */
#define KEY_UP 0x4800
/** Key code of the Right arrow. */
#define KEY_RIGHT 0x4D00
/** Key code of the Down arrow. */
#define KEY_DOWN 0x5000
/** Key code of Insert. */
#define KEY_INSERT 0x5200
/** Key code of Delete. */
#define KEY_DELETE 0x5300
/** Key code of F1; F1 to F10 are 0x3B00 to 0x4400, KEY_F1 + 0x100 * (n - 1) (F10 never arrives: it opens the menu). */
#define KEY_F1 0x3B00
/** The code of Shift+Tab (Tab alone gives the character #KEY_TAB). */
#define KEY_SHIFT_TAB 0x0F09

/** Character code of Backspace. */
#define KEY_BACKSPACE 8
/** Character code of Tab. */
#define KEY_TAB 9
/** Character code of Ctrl+Enter (a line feed). */
#define KEY_LINE_FEED 10
/** Character code of Enter. */
#define KEY_ENTER 13
/** Character code of Escape, and of Ctrl+[. */
#define KEY_ESCAPE 27
/** Character code of the space bar, with or without Ctrl. */
#define KEY_SPACE 32
/** Character code of Ctrl+Backspace. */
#define KEY_CTRL_BACKSPACE 127
/** Character code of Ctrl with a letter key, 1 to 26, with or without Shift: KEY_CTRL_LETTER('A') is 1. */
#define KEY_CTRL_LETTER(letter) ((letter)&0x1F)
/** Character code of Ctrl+\ . */
#define KEY_CTRL_BACKSLASH 28
/** Character code of Ctrl+]. */
#define KEY_CTRL_RIGHT_BRACKET 29
/** Character code of Ctrl+^ (Ctrl+Shift+6 on a US layout). */
#define KEY_CTRL_CARET 30
/** Character code of Ctrl+_ (Ctrl+Shift+minus on a US layout). */
#define KEY_CTRL_UNDERSCORE 31

/**
 * @brief Whether a key is held now, as the window saw it last.
 *
 * @param code  a key code of the key table (#KEY_LEFT, #KEY_F1, ...; its Shift and
 *        Ctrl bits are ignored), or a character code (1 to 255), which names the
 *        key that types it, with or without Shift and Ctrl: 'a', 'A' and
 *        KEY_CTRL_LETTER('A') all name the A key, #KEY_ENTER the Enter key,
 *        #KEY_SPACE the space bar, #KEY_SHIFT_TAB the Tab key.
 * @return 1 when such a key is held, 0 when not, and 0 for any other code (region
 *         codes, 0, negative values, a character no key types).
 *
 * The window's key-downs hold a key and its key-ups release it, in the order the
 * window handles them: a key code read from wait_key() was held when it was
 * queued.  A key held when the window loses the keyboard focus (to another window,
 * or to a message box) reads up from then on; keys the input method takes while
 * it composes are not seen.  Any thread; before init_graphics() too.
 */
int key_is_down(int code);

/**
 * @brief wait_key() with a time-out in milliseconds.
 *
 * @param timeout_ms  > 0 waits at most that long (1 to 9 wait 10 ms, the timer's
 *        shortest period), 0 does not wait, < 0 waits without limit.
 * @return as wait_key(): the next code, or -1 when none came in time.
 *
 * The same queue and the same refresh: the screen is shown before the wait, and
 * codes queued before the call come at once.  Under a script on virtual time the
 * time-out follows the script's clock.  Thread: the application thread only.
 */
int wait_key_ms(int timeout_ms);

/**
 * @brief Milliseconds of a monotonic clock, from an arbitrary start: only the
 *        differences between two readings mean something.
 *
 * It never goes back, and it is the clock the time-outs of wait_key() and
 * wait_key_ms() follow.  Under a script on virtual time it is the script's clock,
 * which starts at 0 and moves only as the script moves it.  Any thread.
 */
int64_t clock_ms(void);

/** @} */

/**
 * @defgroup regions Click regions
 * @brief Rectangles that turn the left mouse button into codes of your own.
 *
 * Regions form a tree under #region_root, which covers the screen; a child's
 * position is relative to its parent.  The deepest region with a down or up code
 * under the pointer wins, and among siblings the one attached last.  Codes other
 * than #NO_CODE must be greater than 0: a region code of 0 or less (which would
 * read as a coordinate in the queue) is never queued.  Take codes from 0x10000 up,
 * which no key or character gives.  A press or release outside the root region
 * gives no event.  Records are recycled through a free list and never returned to
 * the heap.  Thread: the application thread (the calls take the host's lock).
 * @{
 */

/** The code that means none. */
#define NO_CODE 512

/** @brief A click region. */
typedef struct region {
    int32_t up_code;             /**< queued at a release over it; #NO_CODE: none */
    int32_t down_code;           /**< queued at a press over it; #NO_CODE: none */
    int32_t move_code;           /**< queued at each move over it while the button is held; #NO_CODE: none */
    int32_t x;                   /**< left column, relative to the parent */
    int32_t y;                   /**< top row, relative to the parent */
    int32_t width;               /**< width; a region of width 0 or less is never hit */
    int32_t height;              /**< height; a region of height 0 or less is never hit */
    struct region *parent;       /**< the region it is attached to, or NULL */
    struct region *first_child;  /**< the child attached last, or NULL */
    struct region *next_sibling; /**< the sibling attached before it, or NULL */
} region;

/** @brief The pointer's screen column at the event whose region code wait_key() returned last. */
extern int32_t pointer_x;
/** @brief The pointer's screen row at the event whose region code wait_key() returned last. */
extern int32_t pointer_y;
/** @brief The root of the region tree, covering the screen with no codes; made by init_graphics() and reset_regions(). */
extern region *region_root;

/**
 * @brief Makes a region, not attached, that reports down_code at a press,
 *        move_code at each move while the button is held, and up_code at the
 *        release (each #NO_CODE for none).
 *
 * A region with neither a down nor an up code lets clicks through to what lies
 * below it.  A release counts over the region under the pointer then, which need
 * not be the one pressed.
 * @return the region, or NULL when no record can be had.
 */
region *new_region_ex(int x, int y, int width, int height, int down_code, int move_code, int up_code);

/**
 * @brief Makes a push button: it shows inverted while the button is held on it and
 *        reports up_code when the button is released over it.
 * @return the region, or NULL when no record can be had.
 */
region *new_region(int x, int y, int width, int height, int up_code);

/**
 * @brief Makes child the newest child of parent (NULL: #region_root).
 *
 * The child must not be attached anywhere.  A child of NULL, or no root yet, does
 * nothing.
 */
void attach_region(region *parent, region *child);

/**
 * @brief Unlinks r from its parent; with release non-zero also releases it and all
 *        its descendants for reuse.
 *
 * Released, r's children enter the free list before it, so r is the first record
 * new_region() gives next.  With release 0, r keeps its subtree and can be attached
 * again.  NULL does nothing.
 */
void detach_region(region *r, int release);

/**
 * @brief Whether screen point (x, y) lies on node itself and on no region of its
 *        subtree that has a down or up code.
 * @return 1 for bare node (also when node is NULL: no tree), 0 when a region with a
 *         code holds the point or the point lies outside node.
 */
int hit_test(region *node, int x, int y);

/**
 * @brief Starts a new tree: a new #region_root covering the screen, #pointer_x and
 *        #pointer_y 0.
 *
 * The old tree's regions are not released or reused (they stay allocated and
 * attached to each other), so a program that resets for every screen grows with
 * each reset; call detach_region(region_root, 1) just before it to have the old
 * records reused.
 */
void reset_regions(void);

/** @} */

/**
 * @defgroup ime Input method
 * @brief The desktop's input method for Japanese text.
 * @{
 */

/**
 * @brief Opens the window's input method if it is closed, closes it if it is open.
 *
 * With no input method (or none running), nothing changes.  Thread: the
 * application thread.
 */
void toggle_ime(void);

/**
 * @brief Whether the window's input method is open (converting what is typed).
 * @return non-zero when open, 0 when closed or when there is no input method.  A
 *         switch by toggle_ime() or by the user's own hotkey shows at once.
 *         Thread: the application thread.
 */
int ime_is_open(void);

/** @} */

/**
 * @defgroup messages Message boxes, title and About text
 * @{
 */

/**
 * @brief Shows a modal message box captioned "Vur Debug Message" with text and an
 *        OK button, and waits until it is closed.
 *
 * Input queued when the box opens is dropped, the window takes no input while it is
 * open, and the window loses the keyboard focus to it (held keys read up).
 * Headless, the caption and text go to the standard error stream and the box is
 * answered with OK at once.
 *
 * @param text  Shift_JIS; NULL shows an empty text.
 * @return the button that closed it: 1 (OK).  Either thread.
 */
int debug_message(const char *text);

/**
 * @brief The window's title, zero-terminated, at most 255 bytes, in Shift_JIS
 *        ("VUR for Win32" unless you write it).
 *
 * Write it before init_graphics(), which sets the window's title from it.
 */
extern char window_title[256];

/**
 * @brief The application's own text, shown first in Help > About, zero-terminated,
 *        at most 255 bytes, in Shift_JIS; write it before init_graphics().
 */
extern char about_text[256];

/** @} */

/* The application's main runs on the application thread.  argv[0] is null (no
 * program name is supplied), argv[1..argc-1] are the words of the command text
 * split at spaces, and argv[argc] is null.  When main returns n, the window closes
 * and the process ends with status n; a close of the window while main runs ends
 * it with 0.  Every end goes through the C library's exit processing. */

#ifdef __cplusplus
}
#endif

#endif /* VUR_H */
