/* vur.h -- the public interface of Vur, a small graphics and input library.
 *
 * One 640 x 240 screen of four greys (2 bits a pixel, 4 pixels a byte), drawing
 * primitives on it and on off-screen rasters, Shift_JIS text, text windows, raster
 * files, and one input queue read with wait_key.  Plain functions over plain
 * records and process-wide state; C linkage, usable from C99 and from C++.
 *
 * The library owns the process: an application links vur_main and vur and writes
 * an ordinary main, in any of its forms, in C or C++.  vur_main's link option
 * (-Wl,--wrap=main, carried by the CMake package and by vur.pc) makes the
 * library's entry the process's entry: it opens the window first and then runs the
 * application's main on the application thread.  A program that only uses rasters
 * and files (vur-qim) links vur alone and keeps its main as it is.  VUR_MAIN_HANDLED
 * is accepted and changes nothing (older sources define it).
 *
 * None (NULL) is never a fault.  A text of none is the empty text (draw_string,
 * print_in_window, utf8_to_sjis, debug_message); a file name of none names no file
 * (save_raster returns -1, load_raster none).  A record of none means what each
 * call below says where it gives none a meaning (the current draw_target for a
 * raster, the root for a region's parent, a new record for make_view's storage);
 * elsewhere the call does nothing and returns its failure result: a text window of
 * none, save_raster of no raster, scroll_up of none, put_raster_in_window from
 * none, detach_region and hit_test of none (hit_test returns 1, bare ground).
 */
#ifndef VUR_H
#define VUR_H

#include <stddef.h> /* NULL: operations that make or find nothing return it */
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ---------------------------------------------------------------------------
 * Version
 * ------------------------------------------------------------------------- */

/* The version of this header.  VUR_VERSION is MAJOR * 10000 + MINOR * 100 +
 * PATCH (0.1.0 is 100); vur_version() gives the same number for the library
 * actually linked, so a program can tell the two apart. */
#define VUR_VERSION_MAJOR 0
#define VUR_VERSION_MINOR 1
#define VUR_VERSION_PATCH 0
#define VUR_VERSION_STRING "0.1.0"
#define VUR_VERSION (VUR_VERSION_MAJOR * 10000 + VUR_VERSION_MINOR * 100 + VUR_VERSION_PATCH)

int vur_version(void);

/* ---------------------------------------------------------------------------
 * Rasters and the drawing context
 * ------------------------------------------------------------------------- */

#define SCREEN_WIDTH 640
#define SCREEN_HEIGHT 240

/* Ownership bits of raster.flags: what destroy_raster releases. */
#define RASTER_OWNS_RECORD 1u
#define RASTER_OWNS_PIXELS 2u

/* An image at 2 bits a pixel: pixel (x, y) is bits 2*(x%4), 2*(x%4)+1 of byte
 * pixels[y*stride + (x>>2)].  Values: 0 white, 1 light grey, 2 dark grey, 3 black. */
typedef struct raster {
    uint32_t flags;
    int32_t stride;
    int32_t width;
    int32_t height;
    uint8_t *pixels;
} raster;

#define TARGET_STACK_DEPTH 32

typedef struct vur_target_stack {
    raster *slot[TARGET_STACK_DEPTH];
    int32_t count;
} vur_target_stack;

typedef struct vur_dirty_rect {
    int32_t min_x, max_x, min_y, max_y;
    int32_t valid;
} vur_dirty_rect;

typedef struct vur_point {
    int32_t x, y;
} vur_point;

/* Colour 4 selects invert mode: each affected pixel v becomes 3 - v. */
#define INVERT_MODE 4

extern raster physical_screen;
extern raster *draw_target;
extern vur_target_stack target_stack;
extern int32_t current_color;
extern uint8_t fill_byte;
extern const uint32_t color_bytes[4];
extern vur_dirty_rect dirty_rect;
extern vur_point view_origin;

/* Returns none (NULL) when memory runs out, keeping nothing allocated.  A negative
 * width or height, or a buffer larger than the address space can hold, also gives
 * none.  A raster of 0 pixels still gets a (1-byte) buffer of its own. */
raster *create_raster(int width, int height, uint8_t *pixels);
/* A parent of none means the current draw_target; with no target either, none is
 * returned.  The view starts at the byte of column x, so its columns are the
 * parent's 4*floor(x/4) onwards.  A rectangle whose pixels do not all lie inside the
 * parent (x or y negative, 4*floor(x/4) + width or y + height beyond the parent's
 * size) gives none and leaves record as it was, so that no view reaches outside its
 * parent's pixels.  A negative width or height makes a view of no pixels. */
raster *make_view(raster *parent, int x, int y, int width, int height, raster *record);
void destroy_raster(raster *r);

/* With 32 targets already saved, push_target still makes r the target but saves
 * nothing (the stack is full); pop_target with none saved leaves the target as it
 * is.  Neither reads or writes outside target_stack.  push_target returns the
 * target it replaced, pop_target the target that is current when it returns. */
raster *push_target(raster *r);
raster *pop_target(void);
void select_color(int color);
/* Grows dirty_rect by (x, y) + view_origin, clamped into the screen, when the
 * point's byte in the draw_target is one of physical_screen's; other points are
 * ignored.  The drawing calls below report what they change through the same test,
 * but a corner of theirs whose byte falls outside the screen's memory is first
 * clamped into the draw_target (whose pixels are all they can change) instead of
 * being dropped: every pixel a drawing call sets on the screen, or in a text window
 * on it, lies inside dirty_rect and reaches the window with the next refresh.
 * plot_quiet and draw_span report nothing; a program that draws with them reports
 * the pixels itself. */
void mark_dirty(int x, int y);

/* Pixels, lines and clearing.  Before init_graphics there is no draw_target, and
 * every drawing call does nothing (mark_dirty included; read_pixel, draw_line and
 * draw_span return 0).  Only a blit given its destination and source rasters
 * works then, since it makes its destination the target for the call. */
void plot(int x, int y);
void plot_color(int x, int y, int color);
int read_pixel(int x, int y);
void plot_quiet(int x, int y);
/* Any 32-bit end points are safe: nothing is written outside the target, the time
 * a line takes is bounded by the target's size rather than the line's length, and
 * the pixels set are exactly those of the full line. */
int draw_line(int x0, int y0, int x1, int y1);
void clear_target(void);
int draw_span(int xa, int xb, int y);

/* Rectangles.  Any 32-bit arguments are safe: nothing is drawn outside the target,
 * and the time taken is bounded by the target's size. */
void draw_box(int x, int y, int w, int h);
void fill_box(int x, int y, int w, int h);

/* Block transfer.  dest or src of none means the current draw_target.
 * A negative source origin is clamped: without BLIT_TILE the rectangle starts at
 * source column/row 0 (its destination moves by the same amount, and the corners
 * reported to mark_dirty are those of the moved rectangle); with BLIT_TILE it
 * wraps with a non-negative remainder.  The source is never read outside its own
 * rows.  Sizes of any magnitude are safe: only positions inside the destination
 * are visited.  With the target stack full, a blit given dest still makes it the
 * target for the call and puts the caller's target back afterwards. */
#define BLIT_TILE 0x100u
#define BLIT_TRANSPARENT 0x200u
#define BLIT_KEY_MASK 0x3u
void blit(raster *dest, int dx, int dy, raster *src, int sx, int sy, int w, int h, uint32_t mode);

/* Raster files ("#QIM" header, raw rows).  save_raster writes stem + ".qim" (a stem
 * of any length), refuses a raster wider or taller than 9999, or with a negative
 * size, or with rows closer together than its width needs (returns -1 and creates
 * no file), and stores a view's visible rows row by row.  A write that does not
 * take all its bytes fails: "write" is printed and the file removed.  load_raster
 * returns a new raster owned by the caller, or none ("open" or "read" printed
 * when the file could not be opened or ended early; nothing for a bad header). */
int save_raster(const char *stem, raster *r);
raster *load_raster(const char *path);

/* ---------------------------------------------------------------------------
 * Text
 * ------------------------------------------------------------------------- */

#define GLYPH_SCRATCH_WIDTH 32
#define GLYPH_SCRATCH_HEIGHT 32

#define FONT_ITALIC 1
#define FONT_BOLD 2

typedef struct vur_font_state {
    int32_t font_height;
    int32_t char_advance;
    int32_t full_glyph_width;
    int32_t half_glyph_width;
    int32_t font_style;
    int32_t window_line_height;
    int32_t window_char_advance;
} vur_font_state;

extern vur_font_state font_state;

/* Sizes above 32 are accepted and stored; the glyph copy reads at most 32 rows and
 * 32 columns of the 32 x 32 scratch. */
void set_font(int size, int style);
int font_advance(void);
int font_height_of(void);
void draw_string(int x, int y, const char *text);
/* Text is Shift_JIS (code page 932).  utf8_to_sjis converts zero-terminated UTF-8
 * text (as a Linux source file writes "あ") into out, which holds out_size bytes:
 * as many whole characters as fit, always followed by a 0 when out_size > 0 (out
 * may be none when out_size is 0).  It returns the length the whole text needs,
 * without the 0, so a result >= out_size means the text was cut.  A character that
 * code page 932 lacks becomes '?', and so does each malformed UTF-8 sequence
 * (a truncated one counts as one); nothing past the text's 0 is read.  utf8 of
 * none is the empty text. */
int utf8_to_sjis(char *out, int out_size, const char *utf8);
/* Before init_graphics has created the glyph scratch, the glyph operations draw
 * nothing and report nothing.  Only the low 16 bits of a code count.  draw_char
 * and draw_char_rotated report the character's cell from its origin column,
 * widened to the pixels that the slant, the bold column or a turn put beyond it,
 * with corners beyond the screen clamped into the draw_target (see mark_dirty), so
 * that every pixel set reaches the window with the next refresh;
 * draw_char_clipped reports its whole rectangle. */
void draw_char(int x, int y, unsigned code);
void draw_char_clipped(int x, int y, unsigned code, int left, int top, int right, int bottom);
void draw_char_rotated(int x, int y, unsigned code, int direction);

/* ---------------------------------------------------------------------------
 * Text windows
 * ------------------------------------------------------------------------- */

/* A text window is a rectangle of a parent raster (none: the draw_target current at
 * each call) that text and images flow into from its cursor, line by line, and that
 * scrolls when full.  TW_SAVE_BACKGROUND keeps a copy of what lay under the window
 * at opening and puts it back at closing; TW_MARGIN keeps 4 pixels free on every
 * side for writing (the inner area); TW_FRAME, with TW_MARGIN, makes
 * clear_text_window draw a black outline 2 pixels inside the window's edge.
 *
 * The window must lie inside its parent: 0 <= x, 0 <= y, width and height not
 * negative, x + width and y + height at most the parent's width and height.
 * open_text_window returns none for a rectangle that does not (checked against
 * the draw_target current then when parent is none), and a window on none whose
 * rectangle does not lie inside the draw_target current at a later call draws
 * nothing in that call; so no call reads or writes outside the parent's pixels.
 *
 * open_text_window returns none, and keeps nothing allocated, when memory for the
 * record or for the saved background runs out (a saved background whose size
 * create_raster refuses counts the same).
 *
 * Any x works, also one that is not a multiple of 4: clearing, the frame, cell
 * backgrounds, glyphs, images and scrolling land on exactly the window's pixels,
 * the same pixels relative to the window's corner as at a multiple of 4, and
 * nothing left of x or right of x + width - 1 changes.  So a window opened with
 * TW_SAVE_BACKGROUND, cleared, written into and closed leaves every pixel of its
 * parent as it was, at any x.  clear_text_window fills all but the last
 * width mod 4 columns of the window, as it does at a multiple of 4.  A call on a
 * window taller than 256 rows whose left edge is not a multiple of 4 needs memory
 * of one byte a row; when that cannot be had, the call draws nothing.
 *
 * A parent that is a view into physical_screen reports its changes to the dirty
 * rectangle at their place on the screen: its offset in the screen (from its
 * pixels pointer and the screen's stride) is added to view_origin.
 *
 * Calls on a window of none, print_in_window with text of none and
 * put_raster_in_window with src of none do nothing.  Each call leaves
 * view_origin at (0, 0) and the caller's draw_target current, also when all 32
 * slots of the target stack are in use (the window's view is then made current
 * without saving anything, as blit does with its destination). */
#define TW_SAVE_BACKGROUND 1u
#define TW_MARGIN 2u
#define TW_FRAME 4u

typedef struct text_window {
    raster *parent;
    raster *saved_background;
    uint32_t flags;
    int32_t x, y;
    int32_t width, height;
    int32_t cursor_x, cursor_y; /* in the inner area; cursor_y is the top of the line */
    int32_t line_height;        /* the tallest thing on the current line so far */
    int32_t background;         /* 0..3, or 4 to invert */
} text_window;

text_window *open_text_window(raster *parent, int x, int y, int width, int height, unsigned flags);
void close_text_window(text_window *w);
void clear_text_window(text_window *w);
void locate_cursor(text_window *w, int x, int y);
void set_window_color(text_window *w, int c);
/* Scrolls the current draw_target (r must be it; only its size is read) up by n
 * rows and whitens the n rows freed at the bottom, keeping the current colour.
 * print_in_window and put_raster_in_window scroll their inner area by the rows
 * missing below the line, but by at most the inner height: more would whiten the
 * same rows and only report rows above the area to the dirty rectangle. */
void scroll_up(raster *r, int n);
void print_in_window(text_window *w, const char *text, int transparent);
void put_raster_in_window(text_window *w, raster *src, int sx, int sy, int sw, int sh, uint32_t mode);

/* ---------------------------------------------------------------------------
 * The host: screen, input, click regions, input method
 * ------------------------------------------------------------------------- */

/* init_graphics: called once by the application before it draws; a second call
 * keeps the screen buffer and bitmaps it made and starts them afresh.
 * refresh_screen: shows what changed since the last refresh (wait_key calls it
 * before every wait). */
int init_graphics(void);
void refresh_screen(void);

/* Returns the next key, character or region code; -1 when none came.  timeout in
 * tenths of a second: > 0 waits at most that long, 0 does not wait, < 0 waits
 * without limit. */
int wait_key(int timeout);

/* Key codes: scan code * 256, plus 0x0F with Shift and 0xF0 with Ctrl. */
#define KEY_SHIFT 0x0F
#define KEY_CTRL 0xF0
#define KEY_CONVERT 0x7900
#define KEY_NONCONVERT 0x7B00
#define KEY_PAGE_UP 0x4900
#define KEY_PAGE_DOWN 0x5100
#define KEY_END 0x4F00
#define KEY_HOME 0x4700
#define KEY_LEFT 0x4B00
#define KEY_UP 0x4800
#define KEY_RIGHT 0x4D00
#define KEY_DOWN 0x5000
#define KEY_INSERT 0x5200
#define KEY_DELETE 0x5300
#define KEY_F1 0x3B00 /* F1..F10 are 0x3B00..0x4400 */
#define KEY_SHIFT_TAB 0x0F09

/* Character codes of the keys that type control characters. */
#define KEY_BACKSPACE 8
#define KEY_TAB 9
#define KEY_LINE_FEED 10 /* Ctrl+Enter */
#define KEY_ENTER 13
#define KEY_ESCAPE 27 /* also Ctrl+[ */
#define KEY_SPACE 32  /* also Ctrl+Space */
#define KEY_CTRL_BACKSPACE 127
#define KEY_CTRL_LETTER(letter) ((letter)&0x1F) /* KEY_CTRL_LETTER('A') is Ctrl+A, 1 */
#define KEY_CTRL_BACKSLASH 28
#define KEY_CTRL_RIGHT_BRACKET 29
#define KEY_CTRL_CARET 30
#define KEY_CTRL_UNDERSCORE 31

/* Whether the key is held now, as the window saw it last. */
int key_is_down(int code);
/* wait_key with a time-out in milliseconds. */
int wait_key_ms(int timeout_ms);
/* Milliseconds of a monotonic clock. */
int64_t clock_ms(void);

/* Click regions.  Codes other than NO_CODE must be greater than 0; a region
 * code of 0 or less (which would read as a coordinate in the queue) is never
 * queued.  A press or release outside the root region gives no event.  Records
 * are recycled through a free list and never returned to the heap. */
#define NO_CODE 512

typedef struct region {
    int32_t up_code;
    int32_t down_code;
    int32_t move_code;
    int32_t x, y;
    int32_t width, height;
    struct region *parent;
    struct region *first_child;
    struct region *next_sibling;
} region;

extern int32_t pointer_x;
extern int32_t pointer_y;
extern region *region_root;

region *new_region_ex(int x, int y, int width, int height, int down_code, int move_code, int up_code);
region *new_region(int x, int y, int width, int height, int up_code);
void attach_region(region *parent, region *child);
void detach_region(region *r, int release);
int hit_test(region *node, int x, int y);
void reset_regions(void);

void toggle_ime(void);
int ime_is_open(void);

/* A modal message box captioned "Vur Debug Message"; returns its result. */
int debug_message(const char *text);

/* Zero-terminated, at most 255 bytes; write them before init_graphics. */
extern char window_title[256];
extern char about_text[256];

/* The application's main runs on the application thread.  argv[0] is null (no
 * program name is supplied), argv[1..argc-1] are the words of the command text
 * split at spaces, and argv[argc] is null.  When main returns n, the window closes
 * and the process ends with status n; a close of the window while main runs ends
 * it with 0.  Every end goes through the C library's exit processing. */

#ifdef __cplusplus
}
#endif

#endif /* VUR_H */
