/* win32.h -- the seam between the host and the platform.
 *
 * The host is written as the Win32 program it is on Windows; this header declares
 * exactly the part of the Win32 interface that the host and the glyph renderer
 * call: the types, constants and functions they use, with the values they rely
 * on.  On Linux our own layer (src/platform/core) implements them over a display
 * backend (GTK 3 or headless).  On a real Windows build this header would simply
 * include <windows.h> and <imm.h>; that build is not tried here.
 *
 * Nothing here is copied from a platform header: each declaration is written from
 * what its caller needs.
 */
#ifndef VUR_PLATFORM_WIN32_H
#define VUR_PLATFORM_WIN32_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define WINAPI
#define CALLBACK

typedef int BOOL;
typedef unsigned char BYTE;
typedef unsigned short WORD;
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef unsigned int UINT;
typedef char *LPSTR;
typedef const char *LPCSTR;
typedef void *LPVOID;
typedef uintptr_t WPARAM;
typedef intptr_t LPARAM;
typedef intptr_t LRESULT;
typedef uintptr_t UINT_PTR;
typedef WORD ATOM;
typedef DWORD COLORREF;
typedef size_t SIZE_T;
typedef uint16_t WCHAR; /* a UTF-16 code unit */
typedef uint64_t ULONGLONG;
typedef short SHORT;
typedef char CHAR;

#ifndef TRUE
#define TRUE 1
#define FALSE 0
#endif

/* Handles are opaque pointers owned by the layer. */
typedef struct vur_handle_s *HANDLE;
typedef struct vur_window_s *HWND;
typedef struct vur_instance_s *HINSTANCE;
typedef HINSTANCE HMODULE;
typedef struct vur_dc_s *HDC;
typedef struct vur_gdiobj_s *HGDIOBJ;
typedef HGDIOBJ HBITMAP;
typedef HGDIOBJ HFONT;
typedef HGDIOBJ HBRUSH;
typedef struct vur_icon_s *HICON;
typedef struct vur_cursor_s *HCURSOR;
typedef struct vur_menu_s *HMENU;
typedef struct vur_imc_s *HIMC;
typedef void *HGLOBAL;

typedef LRESULT(CALLBACK *WNDPROC)(HWND, UINT, WPARAM, LPARAM);
typedef DWORD(WINAPI *LPTHREAD_START_ROUTINE)(LPVOID);

#define LOWORD(l) ((WORD)(((uintptr_t)(l)) & 0xffff))
#define HIWORD(l) ((WORD)((((uintptr_t)(l)) >> 16) & 0xffff))
/* An integer resource id is a pointer into a block of 65536 bytes that the layer
   keeps for no other use, so that no string is ever taken for one, wherever the
   program's data lies (where static data begins at a low address, every string
   literal lies below 0x10000).  The bytes are never read or written. */
extern char vur_int_resource_ids[0x10000];
#define MAKEINTRESOURCEA(i) ((LPSTR)(vur_int_resource_ids + (WORD)(i)))
#define IS_INTRESOURCE(p) ((uintptr_t)(p) - (uintptr_t)vur_int_resource_ids < 0x10000u)
#define RGB(r, g, b) ((COLORREF)(((BYTE)(r)) | ((WORD)((BYTE)(g)) << 8) | (((DWORD)(BYTE)(b)) << 16)))

typedef struct tagPOINT {
    LONG x, y;
} POINT;

typedef struct tagRECT {
    LONG left, top, right, bottom;
} RECT;

typedef struct tagMSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
} MSG;

typedef struct tagWNDCLASSEXA {
    UINT cbSize;
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
    HICON hIconSm;
} WNDCLASSEXA;

typedef struct tagPAINTSTRUCT {
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[32];
} PAINTSTRUCT;

typedef struct tagBITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight;
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
} BITMAPINFOHEADER;

typedef struct tagRGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
} RGBQUAD;

typedef struct tagBITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
} BITMAPINFO;

typedef struct _SECURITY_ATTRIBUTES SECURITY_ATTRIBUTES;

/* Storage for the layer's recursive mutex and condition variable; the layer
 * checks at compile time that its own objects fit. */
typedef struct _RTL_CRITICAL_SECTION {
    uint64_t opaque[8];
} CRITICAL_SECTION;
typedef struct _RTL_CONDITION_VARIABLE {
    uint64_t opaque[8];
} CONDITION_VARIABLE;

/* Messages */
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_KILLFOCUS 0x0008
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_QUIT 0x0012
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105
#define WM_SYSCHAR 0x0106
#define WM_COMMAND 0x0111
#define WM_TIMER 0x0113
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202

/* Window styles, positions, show states */
#define WS_OVERLAPPEDWINDOW 0x00CF0000L
#define CW_USEDEFAULT ((int)0x80000000)
#define SW_SHOWDEFAULT 10
#define SWP_NOMOVE 0x0002

/* Message boxes */
#define MB_OK 0x00000000L
#define IDOK 1

/* Virtual keys */
#define VK_TAB 0x09
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12
#define VK_CAPITAL 0x14
#define VK_ESCAPE 0x1B
#define VK_CONVERT 0x1C
#define VK_NONCONVERT 0x1D
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_INSERT 0x2D
#define VK_DELETE 0x2E
#define VK_BACK 0x08
#define VK_CLEAR 0x0C
#define VK_PAUSE 0x13
#define VK_NUMPAD0 0x60
#define VK_MULTIPLY 0x6A
#define VK_ADD 0x6B
#define VK_SUBTRACT 0x6D
#define VK_DECIMAL 0x6E
#define VK_DIVIDE 0x6F
#define VK_NUMLOCK 0x90
#define VK_SCROLL 0x91
#define VK_OEM_MINUS 0xBD /* - _ */
#define VK_OEM_4 0xDB     /* [ { */
#define VK_OEM_5 0xDC     /* \ | */
#define VK_OEM_6 0xDD     /* ] } */
#define VK_F1 0x70
#define VK_F10 0x79
#define VK_F11 0x7A
#define VK_F12 0x7B

/* Resources and stock objects */
#define IDC_ARROW MAKEINTRESOURCEA(32512)
#define WHITE_BRUSH 0
#define BLACK_BRUSH 4

/* GDI */
#define BI_RGB 0
#define DIB_RGB_COLORS 0
#define SRCCOPY 0x00CC0020u
#define PATCOPY 0x00F00021u
#define OPAQUE 2
#define TRANSPARENT 1
#define FW_DONTCARE 0
#define SHIFTJIS_CHARSET 128
#define OUT_DEFAULT_PRECIS 0
#define CLIP_DEFAULT_PRECIS 0
#define PROOF_QUALITY 2
#define FIXED_PITCH 1
#define FF_MODERN 0x30

/* Code pages */
#define CP_UTF8 65001

/* Memory */
#define GMEM_FIXED 0x0000
#define GMEM_ZEROINIT 0x0040
#define INFINITE 0xFFFFFFFFu

/* USER32: windows, messages, painting, input */
ATOM WINAPI RegisterClassExA(const WNDCLASSEXA *wc);
HWND WINAPI CreateWindowExA(DWORD ex_style, LPCSTR class_name, LPCSTR title, DWORD style, int x, int y, int width,
                            int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
BOOL WINAPI ShowWindow(HWND w, int show);
BOOL WINAPI UpdateWindow(HWND w);
BOOL WINAPI GetMessageA(MSG *msg, HWND w, UINT min, UINT max);
BOOL WINAPI TranslateMessage(const MSG *msg);
LRESULT WINAPI DispatchMessageA(const MSG *msg);
LRESULT WINAPI DefWindowProcA(HWND w, UINT message, WPARAM wp, LPARAM lp);
LRESULT WINAPI SendMessageA(HWND w, UINT message, WPARAM wp, LPARAM lp);
void WINAPI PostQuitMessage(int exit_code);
int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
HICON WINAPI LoadIconA(HINSTANCE instance, LPCSTR name);
HCURSOR WINAPI LoadCursorA(HINSTANCE instance, LPCSTR name);
HDC WINAPI BeginPaint(HWND w, PAINTSTRUCT *ps);
BOOL WINAPI EndPaint(HWND w, const PAINTSTRUCT *ps);
BOOL WINAPI InvalidateRect(HWND w, const RECT *rect, BOOL erase);
BOOL WINAPI GetWindowRect(HWND w, RECT *rect);
BOOL WINAPI AdjustWindowRect(RECT *rect, DWORD style, BOOL menu);
BOOL WINAPI SetWindowPos(HWND w, HWND insert_after, int x, int y, int cx, int cy, UINT flags);
BOOL WINAPI SetWindowTextA(HWND w, LPCSTR text);
UINT_PTR WINAPI SetTimer(HWND w, UINT_PTR id, UINT elapse_ms, void *timer_proc);
BOOL WINAPI KillTimer(HWND w, UINT_PTR id);
short WINAPI GetKeyState(int virtual_key);
/* The key that types the character on the keyboard's layout: its virtual key in
 * the low byte and the modifiers it needs in the high byte (1 Shift, 2 Ctrl);
 * -1 when no key types it. */
SHORT WINAPI VkKeyScanA(CHAR character);
HWND WINAPI SetCapture(HWND w);
BOOL WINAPI ReleaseCapture(void);

/* GDI32 */
HDC WINAPI CreateCompatibleDC(HDC dc);
BOOL WINAPI DeleteDC(HDC dc);
HBITMAP WINAPI CreateDIBSection(HDC dc, const BITMAPINFO *info, UINT usage, void **bits, HANDLE section, DWORD offset);
HGDIOBJ WINAPI SelectObject(HDC dc, HGDIOBJ obj);
BOOL WINAPI DeleteObject(HGDIOBJ obj);
HGDIOBJ WINAPI GetStockObject(int which);
BOOL WINAPI PatBlt(HDC dc, int x, int y, int w, int h, DWORD rop);
BOOL WINAPI BitBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, DWORD rop);
HFONT WINAPI CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                         DWORD underline, DWORD strike_out, DWORD charset, DWORD out_precision, DWORD clip_precision,
                         DWORD quality, DWORD pitch_and_family, LPCSTR face);
int WINAPI SetBkMode(HDC dc, int mode);
COLORREF WINAPI SetBkColor(HDC dc, COLORREF color);
COLORREF WINAPI SetTextColor(HDC dc, COLORREF color);
BOOL WINAPI TextOutA(HDC dc, int x, int y, LPCSTR text, int length);
/* Text output may be batched: the calling thread's pending output is written
 * into its bitmap here, as before a program reads a DIB section's bits. */
BOOL WINAPI GdiFlush(void);

/* KERNEL32 */
/* Text between code pages and UTF-16.  length -1: the text ends with its NUL,
 * which is converted (and counted) too.  size 0: nothing is written and the
 * length needed is returned; a size too small for the whole text writes nothing
 * and returns 0.  MultiByteToWideChar reads CP_UTF8, each malformed sequence
 * becoming U+FFFD; WideCharToMultiByte writes code page 932, each character that
 * has no form there (a lone surrogate too) becoming default_char's first byte
 * ('?' when it is null), and sets *used_default when that happened. */
int WINAPI MultiByteToWideChar(UINT code_page, DWORD flags, LPCSTR text, int length, WCHAR *wide, int size);
int WINAPI WideCharToMultiByte(UINT code_page, DWORD flags, const WCHAR *wide, int length, LPSTR text, int size,
                               LPCSTR default_char, BOOL *used_default);
HANDLE WINAPI CreateThread(SECURITY_ATTRIBUTES *security, SIZE_T stack_size, LPTHREAD_START_ROUTINE start, LPVOID param,
                           DWORD flags, DWORD *thread_id);
BOOL WINAPI TerminateThread(HANDLE thread, DWORD exit_code);
/* Milliseconds since the system started, from a clock that never goes back; the
 * clock that message times and timers follow. */
ULONGLONG WINAPI GetTickCount64(void);
HGLOBAL WINAPI GlobalAlloc(UINT flags, SIZE_T bytes);
HGLOBAL WINAPI GlobalFree(HGLOBAL mem);
void WINAPI InitializeCriticalSection(CRITICAL_SECTION *cs);
void WINAPI EnterCriticalSection(CRITICAL_SECTION *cs);
void WINAPI LeaveCriticalSection(CRITICAL_SECTION *cs);
void WINAPI InitializeConditionVariable(CONDITION_VARIABLE *cv);
BOOL WINAPI SleepConditionVariableCS(CONDITION_VARIABLE *cv, CRITICAL_SECTION *cs, DWORD ms);
void WINAPI WakeConditionVariable(CONDITION_VARIABLE *cv);
/* NULL: the program's own module, whose instance the process entry hands to WinMain. */
HMODULE WINAPI GetModuleHandleA(LPCSTR name);

/* IMM32 */
HIMC WINAPI ImmGetContext(HWND w);
BOOL WINAPI ImmGetOpenStatus(HIMC imc);
BOOL WINAPI ImmSetOpenStatus(HIMC imc, BOOL open);
BOOL WINAPI ImmReleaseContext(HWND w, HIMC imc);
/* Where the input method shows what is being composed: CFS_DEFAULT leaves it to
 * the input method; CFS_RECT places it at ptCurrentPos inside rcArea (client
 * coordinates), so that its candidate list opens below rcArea. */
#define CFS_DEFAULT 0x0000
#define CFS_RECT 0x0001
#define CFS_POINT 0x0002
typedef struct tagCOMPOSITIONFORM {
    DWORD dwStyle;
    POINT ptCurrentPos;
    RECT rcArea;
} COMPOSITIONFORM;
BOOL WINAPI ImmSetCompositionWindow(HIMC imc, COMPOSITIONFORM *form);

/* The host's entry, called by the process entry (src/main) like a C run-time would. */
int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR command_text, int show_state);

#ifdef __cplusplus
}
#endif

/* ---- The layer's own, not part of the interface --------------------------
 *
 * Text makes, selects and deletes a font and sets three DC settings for every
 * character it draws, so the common case of those calls is inline here, as a C
 * library's getc may be a macro over its FILE: a font from the calling thread's
 * shelf of deleted ones, a valid font selected into a valid DC, a DC setting,
 * the deletion of a font that no DC holds.  Each works on the few fields of the
 * layer's records that it needs (the rest are in src/platform/core/gdi/gdi_objects.h)
 * and gives everything else to the out-of-line call of the same name, so that
 * both paths have one result.  The layer's own sources define
 * VUR_GDI_OUT_OF_LINE to define those calls.  C++ only: C callers get the
 * out-of-line calls, and a build on Windows itself has none of this.  The pools
 * are hidden symbols: the library is static, so the inline paths reach them
 * without the global offset table. */
#ifdef __cplusplus
namespace vur_platform {

#define VUR_GDI_INTERNAL __attribute__((visibility("hidden")))

/* Whole-word reads and writes of fields that calls read and change without a
 * lock: relaxed, so that they cost a plain load or store. */
template <class T>
inline T load_word(const T &field) {
    return __atomic_load_n(&field, __ATOMIC_RELAXED);
}
template <class T>
inline void store_word(T &field, T value) {
    __atomic_store_n(&field, value, __ATOMIC_RELAXED);
}
/* A field's new value in, its old one out, as a plain load and store: a DC used
 * by two threads at once gets one thread's value or the other's, and a locked
 * exchange would cost each character's calls more than that is worth. */
template <class T>
inline T replace_word(T &field, T value) {
    const T old = load_word(field);
    store_word(field, value);
    return old;
}

enum class gdi_kind : uint8_t { none, bitmap, font, brush };
enum class dc_kind : uint8_t { none, memory, window };

/* The first fields of every GDI object (gdi_object derives from it). */
struct gdi_object_head {
    gdi_kind kind;
    bool in_use;     /* taken from the pool (also while parked) */
    bool stock;      /* never deleted */
    bool parked;     /* a deleted font kept on its thread's shelf: no valid handle */
    int selected_in; /* bitmaps: number of DCs holding it (fonts and brushes are found by scanning the DCs) */
    int font_height;
    int font_width;
};
struct gdi_object;
struct gdi_object_pool;

/* A DC; bitmap, font, brush, bk_mode, bk_color, text_color and used are read
 * and written with load_word and store_word; bitmap changes only under the
 * GDI lock.  A cache line each, so that a handle is checked with a mask. */
struct alignas(64) dc_record {
    dc_kind kind;
    bool used;   /* taken from the pool */
    HWND window; /* window DCs */
    gdi_object *bitmap;
    gdi_object *font;
    gdi_object *brush;
    int bk_mode;
    COLORREF bk_color;
    COLORREF text_color;
};

enum { MAX_OBJECTS = 1024, MAX_DCS = 64, GDI_OBJECT_BYTES = 2048 };
extern dc_record dcs[MAX_DCS] VUR_GDI_INTERNAL;
extern int dc_limit VUR_GDI_INTERNAL;                /* no DC at this index or above has been used: scans stop here */
extern gdi_object_pool object_pool VUR_GDI_INTERNAL; /* MAX_OBJECTS records of GDI_OBJECT_BYTES */
extern gdi_object stock_white VUR_GDI_INTERNAL, stock_black VUR_GDI_INTERNAL, stock_bitmap VUR_GDI_INTERNAL,
    stock_font VUR_GDI_INTERNAL;

/* Deleted fonts kept for this thread's next CreateFontA (at most two: text
 * keeps at most one font alive between its calls): top is taken first, and
 * below is only filled while top is.  Fonts are parked here only once the
 * thread has registered to give them back when it ends (park_font). */
struct font_shelf {
    gdi_object_head *top;
    gdi_object_head *below;
    bool emptied_at_exit;
};
extern __thread font_shelf thread_fonts __attribute__((tls_model("initial-exec"))) VUR_GDI_INTERNAL;

inline gdi_object_head *head_of(gdi_object *o) { return reinterpret_cast<gdi_object_head *>(o); }
inline gdi_object *object_of(gdi_object_head *o) { return reinterpret_cast<gdi_object *>(o); }

/* The DC of a handle in use, without a lock; null otherwise. */
inline dc_record *dc_from_handle(HDC h) {
    const uintptr_t offset = reinterpret_cast<uintptr_t>(h) - reinterpret_cast<uintptr_t>(dcs);
    if (offset >= sizeof dcs || offset % sizeof(dc_record) != 0) return nullptr;
    dc_record *d = reinterpret_cast<dc_record *>(h);
    return load_word(d->used) ? d : nullptr;
}

/* The record of a handle that points at one in the pool (valid or not). */
inline gdi_object_head *pool_record(HGDIOBJ h) {
    const uintptr_t offset = reinterpret_cast<uintptr_t>(h) - reinterpret_cast<uintptr_t>(&object_pool);
    if (offset >= uintptr_t(MAX_OBJECTS) * GDI_OBJECT_BYTES || offset % GDI_OBJECT_BYTES != 0) return nullptr;
    return reinterpret_cast<gdi_object_head *>(h);
}

/* A font from the pool whose handle is valid now (made and not deleted). */
inline gdi_object_head *pool_font_from_handle(HGDIOBJ h) {
    gdi_object_head *o = pool_record(h);
    if (!o || !load_word(o->in_use) || load_word(o->parked) || o->kind != gdi_kind::font) return nullptr;
    return o;
}

/* Whether a DC in use holds the font o (fonts only ever sit in a DC's font slot). */
inline bool font_selected_anywhere(const gdi_object_head *o) {
    const int limit = load_word(dc_limit);
    for (int i = 0; i < limit; ++i)
        if (load_word(dcs[i].used) && head_of(load_word(dcs[i].font)) == o) return true;
    return false;
}

/* Puts a deleted font on the thread's shelf; false when it is full or the
 * thread has not registered yet. */
inline bool shelve_font(gdi_object_head *o) {
    font_shelf &shelf = thread_fonts;
    if (shelf.below || !shelf.emptied_at_exit) return false;
    store_word(o->parked, true);
    shelf.below = shelf.top;
    shelf.top = o;
    return true;
}

/* A font from the thread's shelf with its new sizes, or null when it is empty. */
inline HFONT font_from_shelf(int height, int width) {
    font_shelf &shelf = thread_fonts;
    gdi_object_head *o = shelf.top;
    if (!o) return nullptr;
    shelf.top = shelf.below;
    shelf.below = nullptr;
    o->font_height = height;
    o->font_width = width;
    store_word(o->parked, false);
    return reinterpret_cast<HFONT>(o);
}

namespace inline_gdi {

inline HFONT create_font(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                         DWORD underline, DWORD strike_out, DWORD charset, DWORD out_precision, DWORD clip_precision,
                         DWORD quality, DWORD pitch_and_family, LPCSTR face) {
    if (HFONT font = font_from_shelf(height, width)) return font;
    return CreateFontA(height, width, escapement, orientation, weight, italic, underline, strike_out, charset,
                       out_precision, clip_precision, quality, pitch_and_family, face);
}

inline HGDIOBJ select_object(HDC h, HGDIOBJ obj) {
    dc_record *d = dc_from_handle(h);
    gdi_object *font = reinterpret_cast<gdi_object *>(obj);
    if (!d || (font != &stock_font && !pool_font_from_handle(obj))) return SelectObject(h, obj);
    return reinterpret_cast<HGDIOBJ>(replace_word(d->font, font));
}

inline BOOL delete_object(HGDIOBJ obj) {
    gdi_object_head *o = pool_font_from_handle(obj);
    if (!o || font_selected_anywhere(o) || !shelve_font(o)) return DeleteObject(obj);
    return TRUE;
}

inline int set_bk_mode(HDC h, int mode) {
    dc_record *d = dc_from_handle(h);
    return d ? replace_word(d->bk_mode, mode) : SetBkMode(h, mode);
}

inline COLORREF set_bk_color(HDC h, COLORREF color) {
    dc_record *d = dc_from_handle(h);
    return d ? replace_word(d->bk_color, color) : SetBkColor(h, color);
}

inline COLORREF set_text_color(HDC h, COLORREF color) {
    dc_record *d = dc_from_handle(h);
    return d ? replace_word(d->text_color, color) : SetTextColor(h, color);
}

} /* namespace inline_gdi */
} /* namespace vur_platform */

#ifndef VUR_GDI_OUT_OF_LINE
#define CreateFontA(...) ::vur_platform::inline_gdi::create_font(__VA_ARGS__)
#define SelectObject(dc, obj) ::vur_platform::inline_gdi::select_object(dc, obj)
#define DeleteObject(obj) ::vur_platform::inline_gdi::delete_object(obj)
#define SetBkMode(dc, mode) ::vur_platform::inline_gdi::set_bk_mode(dc, mode)
#define SetBkColor(dc, color) ::vur_platform::inline_gdi::set_bk_color(dc, color)
#define SetTextColor(dc, color) ::vur_platform::inline_gdi::set_text_color(dc, color)
#endif
#endif /* __cplusplus */

#endif /* VUR_PLATFORM_WIN32_H */
