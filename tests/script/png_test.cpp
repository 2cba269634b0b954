// png_test.cpp -- pictures written as PNG files read back the same; unreadable
// files give a message, not a crash.
#include "platform/headless/headless.h"
#include "platform/script/png_files.h"

#include "support/scratch_folder.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

TEST(Png, RoundTripKeepsEveryPixel) {
    vur_headless::picture p;
    p.width = 7;
    p.height = 3;
    for (int i = 0; i < 21; ++i) p.pixels.push_back(uint32_t(i * 0x0b0d11) & 0xffffffu);
    test_support::scratch_folder folder;
    std::string path = folder / "round.png";
    std::string error;
    ASSERT_TRUE(vur_script::write_png(p, path, &error)) << error;
    vur_headless::picture q;
    ASSERT_TRUE(vur_script::read_png(path, &q, &error)) << error;
    EXPECT_EQ(q.width, 7);
    EXPECT_EQ(q.height, 3);
    EXPECT_EQ(q.pixels, p.pixels);
}

TEST(Png, FailuresSayWhy) {
    test_support::scratch_folder folder;
    std::string error;
    vur_headless::picture empty;
    EXPECT_FALSE(vur_script::write_png(empty, folder / "empty.png", &error));
    EXPECT_FALSE(error.empty());
    vur_headless::picture p;
    p.width = p.height = 1;
    p.pixels = {0};
    EXPECT_FALSE(vur_script::write_png(p, "/nonexistent-dir/x.png", &error));
    EXPECT_NE(error.find("/nonexistent-dir/x.png"), std::string::npos);
    vur_headless::picture q;
    EXPECT_FALSE(vur_script::read_png("/nonexistent-dir/x.png", &q, &error));
    std::string junk = folder / "junk.png";
    FILE *f = std::fopen(junk.c_str(), "wb");
    std::fputs("not a picture", f);
    std::fclose(f);
    EXPECT_FALSE(vur_script::read_png(junk, &q, &error));
    EXPECT_FALSE(error.empty());
}

} // namespace
