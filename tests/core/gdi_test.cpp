// gdi_test.cpp -- memory DCs and 8-bit DIB sections: PatBlt with stock brushes,
// BitBlt into the window's client surface through the colour table, TextOutA's
// colours as nearest palette entries, and the rules of selecting and deleting.
#include "layer_harness.h"
#include "platform/painted_text.h"

#include <cstdlib>
#include <cstring>
#include <vector>

using namespace layer_test;

namespace {

// A block for an 8-bit DIB whose palette entry i is `color(i)`.
struct dib_info {
    // Laid out as BITMAPINFO is, header first and colours right behind, because the tests cast it
    // to that type; BITMAPINFO itself declares a single colour.
    BITMAPINFOHEADER header;
    RGBQUAD colors[256];
};

template <class F>
dib_info make_info(int width, int height, F color) {
    // The zeroed fields matter: biClrUsed stays 0, which for 8 bits per pixel means a full table
    // of 256 colours.
    dib_info info{};
    info.header.biSize = sizeof(BITMAPINFOHEADER);
    info.header.biWidth = width;
    // A negative height makes the rows run from the top: with -4, row y of a bitmap 8 wide starts
    // at byte y * 8. A positive one puts the bottom row first.
    info.header.biHeight = height;
    info.header.biPlanes = 1;
    info.header.biBitCount = 8;
    info.header.biCompression = BI_RGB;
    for (int i = 0; i < 256; ++i) {
        uint32_t c = color(i);
        // color(i) is 0xRRGGBB while RGBQUAD stores blue first, so 0xff0000 becomes blue 0, green
        // 0, red 255.
        info.colors[i] = RGBQUAD{uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16), 0};
    }
    return info;
}

// Repeats i in all three channels, so entry i has brightness i and the byte found in a bitmap is
// the grey painted: 255 for white, 0 for black.
uint32_t grey(int i) { return uint32_t(i) * 0x010101u; }

TEST(Gdi, PatBltFillsWithTheNearestPaletteEntryOfTheBrush) {
    HDC dc = CreateCompatibleDC(nullptr);
    dib_info info = make_info(8, -4, grey);
    void *bits = nullptr;
    HBITMAP bmp = CreateDIBSection(dc, reinterpret_cast<BITMAPINFO *>(&info), DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(bmp, nullptr);
    ASSERT_NE(bits, nullptr);
    auto *px = static_cast<uint8_t *>(bits);
    EXPECT_EQ(px[0], 0) << "a new DIB section is zero-filled";
    SelectObject(dc, bmp);
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    EXPECT_TRUE(PatBlt(dc, 0, 0, 8, 4, PATCOPY));
    EXPECT_EQ(px[0], 255);
    SelectObject(dc, GetStockObject(BLACK_BRUSH));
    EXPECT_TRUE(PatBlt(dc, 6, 2, 10, 10, PATCOPY)); // clipped to the bitmap
    // The fill from (6, 2) covers only columns 6 and 7 of rows 2 and 3. The four probes are the
    // pixel left of its corner, the corner, the bitmap's last pixel and one just above the filled
    // part.
    EXPECT_EQ(px[2 * 8 + 5], 255);
    EXPECT_EQ(px[2 * 8 + 6], 0);
    EXPECT_EQ(px[3 * 8 + 7], 0);
    EXPECT_EQ(px[1 * 8 + 7], 255);
    EXPECT_FALSE(PatBlt(dc, 0, 0, 1, 1, SRCCOPY)) << "only PATCOPY";
    EXPECT_FALSE(DeleteObject(bmp)) << "still selected";
    EXPECT_TRUE(DeleteDC(dc));
    EXPECT_TRUE(DeleteObject(bmp));
    EXPECT_FALSE(DeleteObject(bmp)) << "already deleted";
}

TEST(Gdi, BitmapsOfOtherKindsAreRefused) {
    HDC dc = CreateCompatibleDC(nullptr);
    // Not null to begin with, so the check below proves that the refused call cleared it.
    void *bits = reinterpret_cast<void *>(1);
    dib_info info = make_info(4, 4, grey);
    info.header.biBitCount = 24;
    EXPECT_EQ(CreateDIBSection(dc, reinterpret_cast<BITMAPINFO *>(&info), DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
    EXPECT_EQ(bits, nullptr);
    info = make_info(0, 4, grey);
    EXPECT_EQ(CreateDIBSection(dc, reinterpret_cast<BITMAPINFO *>(&info), DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
    // The address of a local struct names no DC, so the layer must refuse it instead of treating
    // the bytes there as a record.
    EXPECT_EQ(SelectObject(reinterpret_cast<HDC>(&info), GetStockObject(WHITE_BRUSH)), nullptr);
    EXPECT_FALSE(DeleteDC(reinterpret_cast<HDC>(&info)));
    DeleteDC(dc);
}

TEST(Gdi, ABitmapLivesInOneDcAtATime) {
    HDC a = CreateCompatibleDC(nullptr), b = CreateCompatibleDC(nullptr);
    dib_info info = make_info(4, -4, grey);
    HBITMAP bmp = CreateDIBSection(a, reinterpret_cast<BITMAPINFO *>(&info), DIB_RGB_COLORS, nullptr, nullptr, 0);
    HGDIOBJ old = SelectObject(a, bmp);
    EXPECT_NE(old, nullptr) << "a new DC holds a default bitmap";
    // Refused while a holds the bitmap. Putting the old bitmap back into a frees it, and then the
    // same call on b succeeds.
    EXPECT_EQ(SelectObject(b, bmp), nullptr);
    EXPECT_EQ(SelectObject(a, old), bmp);
    EXPECT_NE(SelectObject(b, bmp), nullptr);
    DeleteDC(a);
    DeleteDC(b);
    EXPECT_TRUE(DeleteObject(bmp));
}

TEST(Gdi, BitBltPaintsTheSurfaceThroughTheColourTable) {
    HWND w = make_window();
    run_loop(w, [&] {
        ASSERT_TRUE(vur_headless::wait_idle());
        // A palette that is no grey ramp, so the look-up shows.
        dib_info info = make_info(16, -8, [](int i) { return uint32_t(i) << 16 | uint32_t(255 - i) << 8 | 7; });
        HDC mem = CreateCompatibleDC(nullptr);
        void *bits = nullptr;
        HBITMAP bmp = CreateDIBSection(mem, reinterpret_cast<BITMAPINFO *>(&info), DIB_RGB_COLORS, &bits, nullptr, 0);
        SelectObject(mem, bmp);
        auto *px = static_cast<uint8_t *>(bits);
        // Each pixel holds its own index, y * 16 + x, so a colour on the window tells which source
        // pixel it came from.
        for (int i = 0; i < 16 * 8; ++i) px[i] = uint8_t(i);
        on_window_thread(w, [&] {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(w, &ps);
            // From (190, 95) only 10 columns and 5 rows fit into 200 by 100, so the window's last
            // pixel (199, 99) shows source pixel (9, 4), index 73.
            EXPECT_TRUE(BitBlt(dc, 190, 95, 16, 8, mem, 0, 0, SRCCOPY)); // partly off the client area
            // The copy starts at source (2, 1): window pixel (0, 0) gets index 18, colour
            // 0x12ED07, and (3, 1) gets index 37.
            EXPECT_TRUE(BitBlt(dc, 0, 0, 4, 2, mem, 2, 1, SRCCOPY));
            EndPaint(w, &ps);
            return LRESULT(0);
        });
        vur_headless::picture p = vur_headless::client_area();
        ASSERT_EQ(p.width, 200);
        ASSERT_EQ(p.height, 100);
        auto expect = [](int index) { return uint32_t(index) << 16 | uint32_t(255 - index) << 8 | 7; };
        EXPECT_EQ(p.at(0, 0), expect(1 * 16 + 2));
        EXPECT_EQ(p.at(3, 1), expect(2 * 16 + 5));
        EXPECT_EQ(p.at(4, 0), 0xffffffu) << "outside the copy: the white background";
        EXPECT_EQ(p.at(199, 99), expect(4 * 16 + 9));
        DeleteDC(mem);
        DeleteObject(bmp);
    });
}

TEST(Gdi, CopiesAndFillsWithExtremeCoordinatesStayInside) {
    HWND w = make_window();
    run_loop(w, [&] {
        dib_info info = make_info(4, -4, grey);
        HDC mem = CreateCompatibleDC(nullptr);
        HBITMAP bmp = CreateDIBSection(mem, reinterpret_cast<BITMAPINFO *>(&info), DIB_RGB_COLORS, nullptr, nullptr, 0);
        SelectObject(mem, bmp);
        on_window_thread(w, [&] {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(w, &ps);
            // The lowest int is written as a difference because the literal 0x80000000 by itself
            // has an unsigned type.
            const int big = 0x7fffffff, small = -0x7fffffff - 1;
            const int values[] = {small, -5, 0, 3, big};
            for (int a : values)
                for (int b : values) {
                    // Sums such as 3 + 0x7fffffff do not fit in an int, and PatBlt below also gets
                    // zero and negative sizes, so clipping has to cope with edges that 32 bits
                    // cannot hold.
                    BitBlt(dc, a, b, big, big, mem, b, a, SRCCOPY);
                    PatBlt(mem, a, b, b, a, PATCOPY);
                    PatBlt(dc, a, b, a, b, PATCOPY);
                }
            EndPaint(w, &ps);
            return LRESULT(0);
        });
        DeleteDC(mem);
        DeleteObject(bmp);
        // A window asked to grow without bound keeps a surface it can hold.
        EXPECT_TRUE(SetWindowPos(w, nullptr, 0, 0, 0x7fffffff, 0x7fffffff, SWP_NOMOVE));
        EXPECT_LE(vur_headless::client_width(), 4096);
    });
}

TEST(Gdi, TextOutPaintsTheCellInTheNearestPaletteEntries) {
    // Palette: 0 black, 1 white, 2 pure red, the rest a dark blue nobody asks for.
    dib_info info = make_info(32, -32, [](int i) {
        return i == 0 ? 0x000000u : i == 1 ? 0xffffffu : i == 2 ? 0xff0000u : 0x000040u;
    });
    HDC dc = CreateCompatibleDC(nullptr);
    void *bits = nullptr;
    HBITMAP bmp = CreateDIBSection(dc, reinterpret_cast<BITMAPINFO *>(&info), DIB_RGB_COLORS, &bits, nullptr, 0);
    SelectObject(dc, bmp);
    auto *px = static_cast<uint8_t *>(bits);
    // Index 3 marks pixels not painted: no colour set below is nearest to its dark blue.
    memset(px, 3, 32 * 32);
    HFONT font = CreateFontA(16, 8, 0, 0, FW_DONTCARE, 0, 0, 0, SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, PROOF_QUALITY, FF_MODERN | FIXED_PITCH, nullptr);
    ASSERT_NE(font, nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    SetBkMode(dc, OPAQUE);
    // The palette lacks this colour. Pure red, entry 2, is nearest, being off by 5, 10 and 10, so
    // the cell must fill with 2.
    EXPECT_EQ(SetBkColor(dc, RGB(250, 10, 10)), RGB(255, 255, 255)) << "a new DC's background is white";
    SetTextColor(dc, RGB(255, 255, 255));
    EXPECT_TRUE(TextOutA(dc, 0, 0, " ", 1)); // a space: the whole cell is background
    GdiFlush();                              // before the bits are read
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x) ASSERT_EQ(px[y * 32 + x], 2) << x << "," << y;
    EXPECT_EQ(px[0 * 32 + 8], 3) << "right of the cell untouched";
    EXPECT_EQ(px[16 * 32 + 0], 3) << "below the cell untouched";
    SetBkMode(dc, TRANSPARENT);
    memset(px, 3, 32 * 32);
    EXPECT_TRUE(TextOutA(dc, 0, 0, " ", 1));
    EXPECT_EQ(px[0], 3) << "a transparent background leaves the pixels";
    EXPECT_FALSE(TextOutA(dc, 0, 0, "x", -1));
    EXPECT_EQ(SelectObject(dc, old), font);
    EXPECT_TRUE(DeleteObject(font));
    DeleteDC(dc);
    DeleteObject(bmp);
}

TEST(Gdi, ManyFontsMadeAndDeletedOneByOne) {
    // The library makes and deletes a font per character drawn.
    for (int i = 0; i < 100000; ++i) {
        HFONT f = CreateFontA(12, 6, 0, 0, 0, 0, 0, 0, SHIFTJIS_CHARSET, 0, 0, PROOF_QUALITY, FF_MODERN | FIXED_PITCH,
                              nullptr);
        ASSERT_NE(f, nullptr) << i;
        ASSERT_TRUE(DeleteObject(f));
    }
}

HFONT make_font(int height) {
    // The cell is half as wide as high: a height of 16 gives single-byte characters 8 wide and
    // double-byte ones 16.
    return CreateFontA(height, height / 2, 0, 0, 0, 0, 0, 0, SHIFTJIS_CHARSET, 0, 0, PROOF_QUALITY,
                       FF_MODERN | FIXED_PITCH, nullptr);
}

TEST(Gdi, AFontSelectedAnywhereIsNotDeletedAndADeletedOneIsGone) {
    HDC a = CreateCompatibleDC(nullptr), b = CreateCompatibleDC(nullptr);
    HFONT font = make_font(12);
    // Two DCs share the font, so giving it back in a is not enough to make it deletable; b's hold
    // ends with DeleteDC.
    HGDIOBJ old_a = SelectObject(a, font), old_b = SelectObject(b, font);
    EXPECT_NE(old_a, nullptr) << "a new DC holds a default font";
    EXPECT_EQ(old_b, old_a) << "the same default font";
    EXPECT_FALSE(DeleteObject(font)) << "selected in two DCs";
    EXPECT_EQ(SelectObject(a, old_a), font);
    EXPECT_FALSE(DeleteObject(font)) << "still selected in one";
    EXPECT_TRUE(DeleteDC(b)) << "a deleted DC holds nothing";
    EXPECT_TRUE(DeleteObject(font));
    EXPECT_FALSE(DeleteObject(font)) << "already deleted";
    // Has to come before the next CreateFontA, which may reuse the record and make the old handle
    // valid again.
    EXPECT_EQ(SelectObject(a, font), nullptr) << "a deleted font cannot be selected";
    // The next font may reuse the record; the old handle then names the new font,
    // as a reused handle does.
    HFONT next = make_font(16);
    ASSERT_NE(next, nullptr);
    EXPECT_TRUE(DeleteObject(next));
    DeleteDC(a);
}

TEST(Gdi, FontsDeletedOnThreadsThatEndGoBackToThePool) {
    // Each thread keeps the fonts it deleted for its next CreateFontA; when it
    // ends they return, so threads without number never use up the pool.
    for (int round = 0; round < 600; ++round) {
        std::thread t([] {
            HFONT fonts[3];
            for (HFONT &f : fonts) f = make_font(12);
            for (HFONT f : fonts) {
                ASSERT_NE(f, nullptr);
                ASSERT_TRUE(DeleteObject(f));
            }
        });
        // Joined each round, so the 1800 fonts of all rounds are never in use together.
        t.join();
    }
    // After all those threads the pool must still have room for 900 fonts held at the same time.
    std::vector<HFONT> held;
    for (int i = 0; i < 900; ++i) {
        held.push_back(make_font(12));
        ASSERT_NE(held.back(), nullptr) << i;
    }
    for (HFONT f : held) EXPECT_TRUE(DeleteObject(f));
}

TEST(Gdi, TextOutTellsWhatItPaintedUntilTheBitmapIsWrittenAgain) {
    dib_info info = make_info(32, -32, grey);
    HDC dc = CreateCompatibleDC(nullptr);
    void *bits = nullptr;
    HBITMAP bmp = CreateDIBSection(dc, reinterpret_cast<BITMAPINFO *>(&info), DIB_RGB_COLORS, &bits, nullptr, 0);
    EXPECT_EQ(vur_painted_text_of(dc), nullptr) << "the default bitmap";
    HGDIOBJ old_bitmap = SelectObject(dc, bmp);
    EXPECT_EQ(vur_painted_text_of(dc), nullptr) << "nothing painted yet";
    HFONT font = make_font(16);
    HGDIOBJ old_font = SelectObject(dc, font);
    SetBkColor(dc, RGB(0, 0, 0));
    SetTextColor(dc, RGB(255, 255, 255));
    auto *px = static_cast<uint8_t *>(bits);
    // The steps run in order and build on each other: "opaque text again" needs the OPAQUE mode
    // set by the first step, and the 40-row text the one set just before it. The flag told says
    // whether a record of the painted text is expected afterwards.
    struct step {
        const char *what;
        std::function<void()> act;
        bool told;
    } steps[] = {
        {"opaque text", [&] { SetBkMode(dc, OPAQUE), TextOutA(dc, 2, 3, "\x8E\x9A", 2); }, true},
        {"PatBlt", [&] { PatBlt(dc, 0, 0, 1, 1, PATCOPY); }, false},
        {"opaque text again", [&] { TextOutA(dc, 0, 0, "Ab", 2); }, true},
        {"transparent text", [&] { SetBkMode(dc, TRANSPARENT), TextOutA(dc, 0, 0, "A", 1); }, false},
        {"text cut by the edge", [&] { SetBkMode(dc, OPAQUE), TextOutA(dc, 20, 0, "\x8E\x9A", 2); }, false},
        {"text of 40 rows",
         [&] {
             // The selected font must leave the DC before DeleteObject can succeed. The variable
             // font is captured by reference, so the clean-up at the end deletes the new one.
             SelectObject(dc, old_font), DeleteObject(font), font = make_font(40), SelectObject(dc, font),
                                                             TextOutA(dc, 0, 0, "A", 1);
         },
         false},
    };
    // At x = 20 a double-byte character 16 wide would end at column 36 of 32, so the cut text
    // leaves no record.
    for (const step &s : steps) {
        s.act();
        GdiFlush();
        const vur_painted_text *p = vur_painted_text_of(dc);
        EXPECT_EQ(p != nullptr, s.told) << s.what;
        if (!p) continue;
        // Bit c of rows[r], counted from the lowest, is column c of the painted area. A set bit is
        // text, white and thus 255 in the grey table; a clear one is black background, 0.
        for (int r = 0; r < p->height; ++r)
            for (int c = 0; c < p->width; ++c)
                ASSERT_EQ(px[(p->y + r) * 32 + p->x + c], (p->rows[r] >> c & 1) ? 255 : 0) << s.what;
    }
    SelectObject(dc, old_font);
    DeleteObject(font);
    SelectObject(dc, old_bitmap);
    EXPECT_EQ(vur_painted_text_of(dc), nullptr) << "the default bitmap again";
    DeleteDC(dc);
    DeleteObject(bmp);
}

// Seeded runs of opaque and transparent text into a bitmap whose paint is
// batched, each ended by one kind of call that must write the pending bytes,
// against the same run flushed after every output.  The reference runs first
// and wholly, so that none of its own flushes writes the other's bytes.
enum class text_ending { gdi_flush, pat_blt, transparent_text, select_other, delete_dc, text_elsewhere };

// The bitmap's 32 x 32 bytes after the seeded run and its ending.
std::vector<uint8_t> run_text(unsigned seed, text_ending ending, bool flush_each) {
    const char *const texts[] = {"A",
                                 "i",
                                 " ",
                                 "\x8E\x9A",
                                 "\x82\xD3",
                                 "Ab",
                                 "\x8E\x9A\x41", // 字A
                                 "W\x82\xD3"};
    // Both runs of a seed must draw the same numbers in the same order, so nothing that depends on
    // flush_each may call rand().
    srand(seed);
    // Odd seeds take a top-down bitmap and even ones a bottom-up one, so both row orders are
    // covered.
    dib_info info = make_info(32, seed % 2 ? -32 : 32, grey);
    HDC dc = CreateCompatibleDC(nullptr), elsewhere = CreateCompatibleDC(nullptr);
    void *bits = nullptr, *other_bits = nullptr;
    HBITMAP bmp = CreateDIBSection(dc, reinterpret_cast<BITMAPINFO *>(&info), DIB_RGB_COLORS, &bits, nullptr, 0);
    HBITMAP other =
        CreateDIBSection(dc, reinterpret_cast<BITMAPINFO *>(&info), DIB_RGB_COLORS, &other_bits, nullptr, 0);
    auto *px = static_cast<uint8_t *>(bits);
    // The start pattern differs from pixel to pixel, so bytes lost or written in the wrong place
    // show up in the comparison.
    for (int i = 0; i < 32 * 32; ++i) px[i] = uint8_t(i * 7 + seed);
    SelectObject(dc, bmp);
    // Done for this ending only: a bitmap lives in one DC at a time, and select_other needs this
    // one free for dc.
    if (ending == text_ending::text_elsewhere) SelectObject(elsewhere, other);
    HFONT font = make_font(6 + rand() % 11);
    SelectObject(dc, font);
    SelectObject(elsewhere, font);
    SetBkColor(dc, RGB(0, 0, 0));
    for (int i = 0, steps = 1 + rand() % 6; i < steps; ++i) {
        const char *text = texts[rand() % (sizeof texts / sizeof *texts)];
        // From -2 to 21, so cells are also cut by the edges: a double-byte character 16 wide at 21
        // would end at column 37.
        const int x = rand() % 24 - 2, y = rand() % 24 - 2;
        SetBkMode(dc, rand() % 5 ? OPAQUE : TRANSPARENT);
        SetTextColor(dc, rand() % 2 ? RGB(255, 255, 255) : RGB(90, 90, 90));
        TextOutA(dc, x, y, text, int(strlen(text)));
        if (flush_each) GdiFlush();
    }
    switch (ending) {
    case text_ending::gdi_flush: GdiFlush(); break;
    case text_ending::pat_blt: PatBlt(dc, 31, 0, 1, 1, PATCOPY); break;
    case text_ending::transparent_text:
        SetBkMode(dc, TRANSPARENT);
        TextOutA(dc, 9, 9, "A", 1);
        break;
    case text_ending::select_other: SelectObject(dc, other); break;
    // Set to null so the clean-up below does not delete the DC a second time.
    case text_ending::delete_dc: DeleteDC(dc), dc = nullptr; break;
    case text_ending::text_elsewhere: TextOutA(elsewhere, 0, 0, "A", 1); break;
    }
    // Copied before the GdiFlush below, which would write the pending bytes itself and hide an
    // ending that failed to.
    std::vector<uint8_t> result(px, px + 32 * 32);
    GdiFlush();
    // DCs go first: while one holds the font or a bitmap, DeleteObject refuses it and the checks
    // below fail.
    if (dc) DeleteDC(dc);
    DeleteDC(elsewhere);
    EXPECT_TRUE(DeleteObject(font));
    EXPECT_TRUE(DeleteObject(bmp));
    EXPECT_TRUE(DeleteObject(other));
    return result;
}

TEST(Gdi, PendingTextIsWrittenByEveryCallThatNeedsTheBytes) {
    const struct {
        const char *what;
        text_ending how;
    } endings[] = {{"GdiFlush", text_ending::gdi_flush},
                   {"PatBlt", text_ending::pat_blt},
                   {"transparent TextOutA", text_ending::transparent_text},
                   {"SelectObject of another bitmap", text_ending::select_other},
                   {"DeleteDC", text_ending::delete_dc},
                   {"TextOutA into another bitmap", text_ending::text_elsewhere}};
    for (const auto &e : endings)
        for (unsigned seed = 1; seed <= 60; ++seed) {
            // Declarators are initialised from left to right, so the flushed run is finished
            // before the batched one starts.
            const std::vector<uint8_t> reference = run_text(seed, e.how, true), batched = run_text(seed, e.how, false);
            for (int i = 0; i < 32 * 32; ++i)
                ASSERT_EQ(batched[i], reference[i]) << e.what << ", seed " << seed << ", byte " << i;
        }
}

TEST(Gdi, GlobalMemoryIsZeroFilledAndReleased) {
    auto *p = static_cast<unsigned char *>(GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, 1064));
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 1064; ++i) ASSERT_EQ(p[i], 0);
    p[1063] = 1;
    // GlobalFree returns null on success, and freeing null must give the same answer.
    EXPECT_EQ(GlobalFree(p), nullptr);
    EXPECT_EQ(GlobalFree(nullptr), nullptr);
}

} // namespace
