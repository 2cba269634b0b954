// glyph_font.cpp -- the text font: found with fontconfig (or $VUR_FONT), opened
// with FreeType, characters converted from code page 932 by the library's table and rendered
// as hinted monochrome bitmaps into h-row cells.
#include "platform/glyphs/glyph_font.h"

#include "encoding/cp932.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#else
#include <fontconfig/fontconfig.h>
#endif
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vur_glyphs {

struct font_face {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    int sized_for = 0;          // cell height the face is currently scaled to; 0 none
    void *file_bytes = nullptr; // the font file's bytes, read by the face
    size_t file_size = 0;
    bool mapped = false; // file_bytes is our mapping of the file (not the page's bytes)
};

namespace {

#ifdef __EMSCRIPTEN__
// A page has no fontconfig: the page's files hold the font at one place.
const char page_font[] = "/vur/font.ttf";

// The page's font as bytes in the program's memory, handed over by the page's
// script when the runtime starts (vur_web_page_font): the face then reads
// them where they lie.  Read from the file instead, the font is copied into
// memory by the page's thread, which every worker's file call waits for, while
// that thread is busy starting the program and painting its first frames.
struct page_font_bytes {
    const void *bytes;
    size_t size;
};
page_font_bytes *handed_font; // written once, before the program starts
#else
const char font_pattern[] = "monospace:lang=ja:spacing=mono";

std::string fontconfig_match(std::string &error, std::string &warning) {
    // A configuration of our own, released after the match: the process's default
    // one (which a GUI toolkit may share) is left alone.
    FcConfig *config = FcInitLoadConfigAndFonts();
    if (!config) {
        error = "fontconfig could not be initialised";
        return "";
    }
    FcPattern *pattern = FcNameParse((const FcChar8 *)font_pattern);
    if (!pattern) {
        FcConfigDestroy(config);
        error = "fontconfig could not parse the pattern";
        return "";
    }
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern *match = FcFontMatch(config, pattern, &result);
    FcPatternDestroy(pattern);
    std::string file;
    if (match) {
        FcChar8 *path = nullptr;
        if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path) file = (const char *)path;
        FcLangSet *langs = nullptr;
        if (!file.empty() && FcPatternGetLangSet(match, FC_LANG, 0, &langs) == FcResultMatch &&
            FcLangSetHasLang(langs, (const FcChar8 *)"ja") == FcLangDifferentLang)
            warning = "the font " + file + " has no Japanese glyphs (install fonts-ipafont-gothic, or set VUR_FONT)";
        FcPatternDestroy(match);
    }
    FcConfigDestroy(config);
    if (file.empty())
        error = std::string("fontconfig found no font for \"") + font_pattern +
                "\" (install fonts-ipafont-gothic, or set VUR_FONT to a font file)";
    return file;
}
#endif

// Maps the font file into memory when it is a regular file.  It is opened without
// blocking and checked before anything reads it: a FIFO or a device named as the
// font would otherwise hold the program up for good, or feed it endless bytes.
FT_Error map_regular_file(const std::string &file, font_face &f) {
    int fd = open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return FT_Err_Cannot_Open_Resource;
    struct stat st;
    FT_Error e = 0;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        e = FT_Err_Cannot_Open_Resource;
    } else if (st.st_size == 0) {
        e = FT_Err_Unknown_File_Format;
    } else {
        void *bytes = mmap(nullptr, (size_t)st.st_size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (bytes == MAP_FAILED) {
            e = FT_Err_Cannot_Open_Resource;
        } else {
            f.file_bytes = bytes;
            f.file_size = (size_t)st.st_size;
            f.mapped = true;
        }
    }
    close(fd);
    return e;
}

// Cell height h asks for the font scaled so that ascent plus descent is h.
bool size_face(font_face &f, int height) {
    if (f.sized_for == height) return true;
    FT_Size_RequestRec request{};
    request.type = FT_SIZE_REQUEST_TYPE_REAL_DIM;
    request.height = (FT_Long)height * 64;
    if (FT_Request_Size(f.face, &request) != 0) {
        f.sized_for = 0;
        return false;
    }
    f.sized_for = height;
    return true;
}

// Rows from the cell's top to the baseline: the ascent's share of h, rounded.
int baseline_row(const FT_Face face, int height) {
    const long ascent = face->ascender, descent = -(long)face->descender;
    const long total = ascent + descent;
    if (ascent <= 0 || total <= 0) return height - height / 5;
    return (int)((2L * height * ascent + total) / (2 * total));
}

void clear_cell(glyph_cell &cell, int width, int height) {
    cell.width = width;
    cell.height = height;
    cell.words_per_row = (width + 63) / 64;
    cell.bits.assign((size_t)cell.words_per_row * height, 0);
}

// For each byte of a monochrome bitmap row (leftmost pixel in bit 7), the same
// pixels with the leftmost in bit 0, as cell rows hold them.
struct reversed_bytes {
    uint8_t of[256];
    reversed_bytes() {
        for (int b = 0; b < 256; ++b) {
            of[b] = 0;
            for (int k = 0; k < 8; ++k)
                if (b >> k & 1) of[b] |= uint8_t(0x80 >> k);
        }
    }
};
const reversed_bytes reversed;

// The rows of a monochrome bitmap whose top-left pixel lies at (top, left) of the
// cell, eight pixels at a time; what falls outside the cell is dropped.
void copy_mono_rows(const FT_Bitmap &bitmap, int top, int left, glyph_cell &cell) {
    const int bytes = (int)(bitmap.width + 7) / 8;
    for (unsigned br = 0; br < bitmap.rows; ++br) {
        const int row = top + (int)br;
        if (row < 0 || row >= cell.height) continue;
        const unsigned char *line = bitmap.buffer + (long)br * bitmap.pitch;
        uint64_t *out = cell.bits.data() + (size_t)row * cell.words_per_row;
        for (int i = 0; i < bytes; ++i) {
            if (!line[i]) continue;
            uint64_t eight = reversed.of[line[i]];
            const int in_bitmap = (int)bitmap.width - 8 * i; // the pixels of this byte inside the bitmap
            if (in_bitmap < 8) eight &= (uint64_t(1) << in_bitmap) - 1;
            int col = left + 8 * i;
            if (col <= -8) continue;
            if (col < 0) {
                eight >>= -col;
                col = 0;
            }
            if (col >= cell.width) break;
            if (cell.width - col < 8) eight &= (uint64_t(1) << (cell.width - col)) - 1;
            const int word = col >> 6, at = col & 63;
            out[word] |= eight << at;
            if (at > 56 && (eight >> (64 - at))) out[word + 1] |= eight >> (64 - at);
        }
    }
}

} // namespace

std::string find_font_file(std::string &error, std::string &warning) {
    const char *chosen = std::getenv("VUR_FONT");
    if (chosen && *chosen) return chosen;
#ifdef __EMSCRIPTEN__
    (void)error;
    (void)warning;
    return page_font;
#else
    return fontconfig_match(error, warning);
#endif
}

font_face *open_font_face(const std::string &file, std::string &error) {
    font_face *f = new font_face;
    FT_Error e = FT_Init_FreeType(&f->library);
    if (e) {
        error = "FreeType could not be initialised (error " + std::to_string(e) + ")";
        delete f;
        return nullptr;
    }
#ifdef __EMSCRIPTEN__
    const page_font_bytes *handed = __atomic_load_n(&handed_font, __ATOMIC_ACQUIRE);
    if (handed && file == page_font) {
        f->file_bytes = const_cast<void *>(handed->bytes);
        f->file_size = handed->size;
    } else
#endif
        e = map_regular_file(file, *f);
    if (!e)
        e = FT_New_Memory_Face(f->library, static_cast<const FT_Byte *>(f->file_bytes), (FT_Long)f->file_size, 0,
                               &f->face);
    if (e) {
        const char *why = e == FT_Err_Cannot_Open_Resource  ? "no such file, or not readable"
                          : e == FT_Err_Unknown_File_Format ? "not a font file"
                          : e == FT_Err_Invalid_File_Format ? "a damaged font file"
                                                            : "FreeType error";
        error = "cannot open the font " + file + ": " + why + " (FreeType error " + std::to_string(e) + ")";
        close_font_face(f);
        return nullptr;
    }
    return f;
}

void close_font_face(font_face *f) {
    if (!f) return;
    if (f->face) FT_Done_Face(f->face);
    if (f->library) FT_Done_FreeType(f->library);
    if (f->mapped) munmap(f->file_bytes, f->file_size);
    delete f;
}

void rasterize_cell(font_face *f, int height, unsigned code, glyph_cell &cell, glyph_ink_box *ink) {
    if (ink) *ink = glyph_ink_box{};
    if (height < 1 || height > max_cell_height) {
        clear_cell(cell, 0, 0);
        return;
    }
    const int width = cell_width(height, code);
    clear_cell(cell, width, height);
    if (!f || !size_face(*f, height)) return;

    const uint32_t unicode = vur_encoding::cp932_to_code_point(code);
    if (unicode == 0) return;
    const FT_UInt index = FT_Get_Char_Index(f->face, unicode);
    if (index == 0) return; // the font lacks it: no box for a missing glyph
    if (FT_Load_Glyph(f->face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0) return;

    const FT_GlyphSlot slot = f->face->glyph;
    const FT_Bitmap &bitmap = slot->bitmap;
    const int top = baseline_row(f->face, height) - slot->bitmap_top;
    const int left = slot->bitmap_left;
    const bool mono = bitmap.pixel_mode == FT_PIXEL_MODE_MONO;
    if (!mono && bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) return; // colour bitmaps are no text we can show
    if (mono && !ink) {
        copy_mono_rows(bitmap, top, left, cell);
        return;
    }
    for (unsigned br = 0; br < bitmap.rows; ++br) {
        const unsigned char *line = bitmap.buffer + (long)br * bitmap.pitch;
        const int row = top + (int)br;
        for (unsigned bc = 0; bc < bitmap.width; ++bc) {
            const bool lit = mono ? (line[bc >> 3] >> (7 - (bc & 7))) & 1 : line[bc] >= 128;
            if (!lit) continue;
            const int col = left + (int)bc;
            if (ink) {
                if (ink->empty) *ink = glyph_ink_box{false, row, row, col, col};
                ink->top = std::min(ink->top, row);
                ink->bottom = std::max(ink->bottom, row);
                ink->left = std::min(ink->left, col);
                ink->right = std::max(ink->right, col);
            }
            if (row < 0 || row >= height || col < 0 || col >= width) continue;
            cell.bits[(size_t)row * cell.words_per_row + (col >> 6)] |= uint64_t(1) << (col & 63);
        }
    }
}

void freetype_render_uncached(font_face *f, int height, uint32_t unicode) {
    if (!f || !size_face(*f, height)) return;
    FT_Load_Char(f->face, unicode, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO);
}

} // namespace vur_glyphs

#ifdef __EMSCRIPTEN__
// Called by the page's script on its own thread, once, before the program
// starts: the bytes of the page's font, which live as long as the program.
extern "C" EMSCRIPTEN_KEEPALIVE void vur_web_page_font(const void *bytes, size_t size) {
    using namespace vur_glyphs;
    if (!bytes || !size || __atomic_load_n(&handed_font, __ATOMIC_ACQUIRE)) return;
    __atomic_store_n(&handed_font, new page_font_bytes{bytes, size}, __ATOMIC_RELEASE);
}
#endif
