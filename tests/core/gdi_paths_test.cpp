// gdi_paths_test.cpp -- the calls that text makes for every character (CreateFontA,
// SelectObject, DeleteObject, SetBkMode, SetBkColor, SetTextColor), called
// directly (where the link-time optimiser may inline them) and through pointers
// to the functions (as a C caller's table would): both keep the same handle
// rules and the same results, also for handles that point into the pools
// without naming a record.
#include "platform/win32.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// One way of making the calls: directly or through pointers to the functions.
struct gdi_calls {
    const char *name;
    HFONT (*create_font)(int height);
    HGDIOBJ (*select)(HDC, HGDIOBJ);
    BOOL (*remove)(HGDIOBJ);
    int (*set_bk_mode)(HDC, int);
    COLORREF (*set_bk_color)(HDC, COLORREF);
    COLORREF (*set_text_color)(HDC, COLORREF);
};

const gdi_calls direct_calls{
    "direct",
    [](int height) {
        return CreateFontA(height, height / 2, 0, 0, 0, 0, 0, 0, SHIFTJIS_CHARSET, 0, 0, PROOF_QUALITY,
                           FF_MODERN | FIXED_PITCH, nullptr);
    },
    [](HDC dc, HGDIOBJ o) { return SelectObject(dc, o); },
    [](HGDIOBJ o) { return DeleteObject(o); },
    [](HDC dc, int mode) { return SetBkMode(dc, mode); },
    [](HDC dc, COLORREF c) { return SetBkColor(dc, c); },
    [](HDC dc, COLORREF c) { return SetTextColor(dc, c); },
};

const decltype(&CreateFontA) create_font = &CreateFontA;

const gdi_calls pointer_calls{
    "through pointers",
    [](int height) {
        return create_font(height, height / 2, 0, 0, 0, 0, 0, 0, SHIFTJIS_CHARSET, 0, 0, PROOF_QUALITY,
                           FF_MODERN | FIXED_PITCH, nullptr);
    },
    &SelectObject,
    &DeleteObject,
    &SetBkMode,
    &SetBkColor,
    &SetTextColor,
};

const COLORREF invalid_color = 0xFFFFFFFFu;

HGDIOBJ shifted(HGDIOBJ h, long bytes) { return reinterpret_cast<HGDIOBJ>(reinterpret_cast<char *>(h) + bytes); }
HDC shifted(HDC h, long bytes) { return reinterpret_cast<HDC>(reinterpret_cast<char *>(h) + bytes); }

class GdiPaths : public ::testing::TestWithParam<const gdi_calls *> {};

TEST_P(GdiPaths, FontsKeepTheSelectionAndDeletionRules) {
    const gdi_calls &c = *GetParam();
    HDC a = CreateCompatibleDC(nullptr), b = CreateCompatibleDC(nullptr);
    ASSERT_TRUE(a && b);
    // More fonts than a thread's shelf holds, so that some come from the pool.
    std::vector<HFONT> fonts;
    for (int i = 0; i < 5; ++i) fonts.push_back(c.create_font(12 + i));
    for (HFONT f : fonts) ASSERT_NE(f, nullptr);
    const HGDIOBJ stock = c.select(a, fonts[0]);
    ASSERT_NE(stock, nullptr) << "a new DC holds a default font";
    EXPECT_EQ(c.select(b, fonts[0]), stock);
    EXPECT_EQ(c.select(a, fonts[1]), fonts[0]) << "the font selected before comes back";
    EXPECT_FALSE(c.remove(fonts[0])) << "still selected in b";
    EXPECT_FALSE(c.remove(fonts[1])) << "selected in a";
    EXPECT_EQ(c.select(b, stock), fonts[0]);
    EXPECT_TRUE(c.remove(fonts[0]));
    EXPECT_FALSE(c.remove(fonts[0])) << "already deleted";
    EXPECT_EQ(c.select(b, fonts[0]), nullptr) << "a deleted font cannot be selected";
    EXPECT_TRUE(DeleteDC(a));
    EXPECT_TRUE(c.remove(fonts[1])) << "a deleted DC holds nothing";
    for (size_t i = 2; i < fonts.size(); ++i) EXPECT_TRUE(c.remove(fonts[i])) << i;
    // A font made again after deletions is selectable and deletable as any.
    HFONT again = c.create_font(24);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(c.select(b, again), stock);
    EXPECT_EQ(c.select(b, stock), again);
    EXPECT_TRUE(c.remove(again));
    EXPECT_TRUE(DeleteDC(b));
}

TEST_P(GdiPaths, SettingsReadBackAsSetAndBadHandlesChangeNothing) {
    const gdi_calls &c = *GetParam();
    HDC dc = CreateCompatibleDC(nullptr);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(c.set_bk_mode(dc, TRANSPARENT), OPAQUE) << "a new DC paints its background";
    EXPECT_EQ(c.set_bk_mode(dc, OPAQUE), TRANSPARENT);
    EXPECT_EQ(c.set_bk_color(dc, RGB(1, 2, 3)), RGB(255, 255, 255));
    EXPECT_EQ(c.set_bk_color(dc, RGB(0, 0, 0)), RGB(1, 2, 3));
    EXPECT_EQ(c.set_text_color(dc, RGB(4, 5, 6)), RGB(0, 0, 0));
    EXPECT_EQ(c.set_text_color(dc, RGB(255, 255, 255)), RGB(4, 5, 6));

    HFONT font = c.create_font(12);
    ASSERT_NE(font, nullptr);
    HDC deleted = CreateCompatibleDC(nullptr);
    ASSERT_TRUE(DeleteDC(deleted));
    // Handles into the records' middles, the next record's neighbourhood and a
    // deleted DC name nothing.
    const struct {
        const char *what;
        HDC dc;
        HGDIOBJ object;
    } bad[] = {
        {"a byte into the record", shifted(dc, 1), shifted(font, 1)},
        {"a word into the record", shifted(dc, 8), shifted(font, 8)},
        {"just before the record", shifted(dc, -1), shifted(font, -1)},
        {"far past the pools", shifted(dc, 1L << 24), shifted(font, 1L << 24)},
        {"a deleted DC, no object", deleted, nullptr},
    };
    for (const auto &b : bad) {
        SCOPED_TRACE(b.what);
        EXPECT_EQ(c.set_bk_mode(b.dc, TRANSPARENT), 0);
        EXPECT_EQ(c.set_bk_color(b.dc, RGB(9, 9, 9)), invalid_color);
        EXPECT_EQ(c.set_text_color(b.dc, RGB(9, 9, 9)), invalid_color);
        EXPECT_EQ(c.select(b.dc, font), nullptr);
        EXPECT_EQ(c.select(dc, b.object), nullptr);
        EXPECT_FALSE(c.remove(b.object));
    }
    EXPECT_EQ(c.set_bk_mode(dc, OPAQUE), OPAQUE) << "the good DC kept its settings";
    EXPECT_EQ(c.set_bk_color(dc, RGB(0, 0, 0)), RGB(0, 0, 0));
    EXPECT_EQ(c.set_text_color(dc, RGB(255, 255, 255)), RGB(255, 255, 255));
    EXPECT_TRUE(c.remove(font)) << "the font itself is untouched";
    EXPECT_TRUE(DeleteDC(dc));
}

INSTANTIATE_TEST_SUITE_P(Both, GdiPaths, ::testing::Values(&direct_calls, &pointer_calls),
                         [](const ::testing::TestParamInfo<const gdi_calls *> &info) {
                             return info.param == &direct_calls ? std::string("Direct")
                                                                : std::string("ThroughPointers");
                         });

} // namespace
