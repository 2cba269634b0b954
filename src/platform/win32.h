/* win32.h -- the seam between the host and the platform.
 *
 * The host is written as the Win32 program it is on Windows; this header declares
 * exactly the part of the Win32 interface that the host and the text layer call:
 * the types, constants and functions they use, with the values they rely on, and
 * nothing else (no record of the layer, no macro over a call).  On Linux our own
 * layer (src/platform/core) implements them over a display backend (GTK 3 or
 * headless).  On a real Windows build this header would simply include
 * <windows.h> and <imm.h>; that build is not tried here.  The one thing the text
 * layer uses beyond Win32 is the extension painted_text.h.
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

#endif /* VUR_PLATFORM_WIN32_H */
