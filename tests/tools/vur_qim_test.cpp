// vur_qim_test.cpp -- the picture converter from the outside: pictures of every
// PNG encoding through a raster file and back, the mapping of colours onto the
// four greys, dithering, and every way a conversion can fail.
#include <vur.h>

#include "png_files.h"
#include "support/pixels.h"
#include "support/scratch_folder.h"
#include "tool_run.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Drives the converter as a separate process inside a scratch folder and judges it by exit status,
// messages, the files left behind and the pixels in them. Inputs are made with write_png,
// write_text or save_raster; results are read back with load_raster or read_png_grey. Throughout,
// a raster value v from 0 to 3 stands for grey 255 - 85 v, so 0 is white and 3 is black. Tests
// about failures take a listing of the folder once their inputs exist and compare it after each
// run, which also exposes leftover temporary files.
class VurQim : public ::testing::Test {
protected:
    // Members are initialised in the order they are declared, so scratch must stay above dir,
    // which is built from its path.
    test_support::scratch_folder scratch{"vur-qim"};
    const std::string dir = scratch.path();

    // A fatal failure in SetUp keeps the test body from running, so no test works in a folder that
    // was not made.
    void SetUp() override { ASSERT_TRUE(scratch.ok()); }

    std::string path(const std::string &name) const { return dir + "/" + name; }

    // Lists the top level of the folder, names starting with a dot included, but not what lies
    // inside subfolders. A set makes comparisons independent of directory order.
    std::set<std::string> files() const {
        std::set<std::string> names;
        for (auto &entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
        return names;
    }
};

int value_at(const raster *r, int x, int y) { return test_support::pixel_of(*r, x, y); }

// A small picture that uses all four values, with a width that leaves the
// last byte of each row part-filled.
constexpr int kWidth = 13, kHeight = 7;
// Swapping x and y changes the result: (1, 0) gives 1 and (0, 1) gives 2, so a conversion that
// mixes up the axes is noticed. Row 0 alone runs through 0 1 2 3.
int pattern_value(int x, int y) { return (x + 2 * y + x * y) % 4; }

// The same values in one encoding: grey samples where value v is grey
// 255 - 85 v at the encoding's depth, a palette of the four greys in a
// shuffled order, or colour channels with an opaque alpha.
std::vector<uint32_t> encode_pattern(const png_encoding &e, int (*value)(int, int)) {
    // The highest sample value at this depth: 3 for 2 bits, 255 for 8, 65535 for 16. It serves as
    // white and as full opacity.
    uint32_t top = (1u << e.bit_depth) - 1;
    std::vector<uint32_t> samples;
    for (int y = 0; y < kHeight; y++)
        for (int x = 0; x < kWidth; x++) {
            // For a palette the sample is an index, shifted by one from the value: value 3 is
            // index 0. A converter that took the index itself for a grey would give wrong pixels.
            // The shift must match shuffled_grey_palette.
            int v = value(x, y);
            if (e.color_type == PNG_COLOR_TYPE_PALETTE) {
                samples.push_back(uint32_t((v + 1) % 4));
                continue;
            }
            // The division is exact at depths 2, 4, 8 and 16, where top is a multiple of 3: value
            // 1 gives 10 of 15 at 4 bits and 170 of 255 at 8. At depth 1 top is 1, and only values
            // 0 and 3 come out right (1 and 0).
            uint32_t grey = top * uint32_t(3 - v) / 3;
            // Alpha is counted by channels_of but is not a colour: RGBA gives 4 - 1 = 3 grey
            // samples and then one opaque alpha.
            int colour_channels = channels_of(e.color_type) - ((e.color_type & PNG_COLOR_MASK_ALPHA) ? 1 : 0);
            for (int c = 0; c < colour_channels; c++) samples.push_back(grey);
            if (e.color_type & PNG_COLOR_MASK_ALPHA) samples.push_back(top);
        }
    return samples;
}

std::vector<png_color> shuffled_grey_palette() {
    // Index (v + 1) % 4 holds the grey of value v.
    std::vector<png_color> palette(4);
    // Filled in by value, the palette reads 0, 255, 170, 85 in index order.
    for (int v = 0; v < 4; v++) {
        png_byte g = png_byte(255 - 85 * v);
        palette[(v + 1) % 4] = {g, g, g};
    }
    return palette;
}

TEST_F(VurQim, FourGreysSurviveEveryEncodingThroughARasterFileAndBack) {
    const png_encoding encodings[] = {
        {"grey 2-bit", PNG_COLOR_TYPE_GRAY, 2, false},
        {"grey 4-bit", PNG_COLOR_TYPE_GRAY, 4, false},
        {"grey 8-bit", PNG_COLOR_TYPE_GRAY, 8, false},
        {"grey 16-bit", PNG_COLOR_TYPE_GRAY, 16, false},
        {"grey 8-bit interlaced", PNG_COLOR_TYPE_GRAY, 8, true},
        {"palette 2-bit", PNG_COLOR_TYPE_PALETTE, 2, false},
        {"palette 8-bit", PNG_COLOR_TYPE_PALETTE, 8, false},
        {"grey+alpha 8-bit", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false},
        {"grey+alpha 16-bit", PNG_COLOR_TYPE_GRAY_ALPHA, 16, false},
        {"RGB 8-bit", PNG_COLOR_TYPE_RGB, 8, false},
        {"RGB 16-bit interlaced", PNG_COLOR_TYPE_RGB, 16, true},
        {"RGBA 8-bit", PNG_COLOR_TYPE_RGB_ALPHA, 8, false},
        {"RGBA 16-bit", PNG_COLOR_TYPE_RGB_ALPHA, 16, false},
    };
    // All encodings reuse the same file names, so the assertion on each run's status also keeps a
    // result of the encoding before from being checked in its place.
    for (const auto &e : encodings) {
        SCOPED_TRACE(e.name);
        std::vector<png_color> palette;
        if (e.color_type == PNG_COLOR_TYPE_PALETTE) palette = shuffled_grey_palette();
        write_png(path("in.png"), kWidth, kHeight, e, encode_pattern(e, pattern_value), palette);

        auto to_qim = run_tool(dir, {"to-qim", "in.png", "out.qim"});
        ASSERT_EQ(to_qim.status, 0) << to_qim.err;
        // The tool's output is read with the library's own loader, so the file must be right for
        // the library and not just for the tool that wrote it.
        raster *r = load_raster(path("out.qim").c_str());
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->width, kWidth);
        EXPECT_EQ(r->height, kHeight);
        for (int y = 0; y < kHeight; y++)
            for (int x = 0; x < kWidth; x++)
                ASSERT_EQ(value_at(r, x, y), pattern_value(x, y)) << "at " << x << "," << y;
        destroy_raster(r);

        // The way back starts from the file just checked, so a mismatch below belongs to to-png or
        // to the reading of its output.
        auto to_png = run_tool(dir, {"to-png", "out.qim", "back.png"});
        ASSERT_EQ(to_png.status, 0) << to_png.err;
        grey_picture back;
        ASSERT_TRUE(read_png_grey(path("back.png"), back));
        ASSERT_EQ(back.width, kWidth);
        ASSERT_EQ(back.height, kHeight);
        for (int y = 0; y < kHeight; y++)
            for (int x = 0; x < kWidth; x++)
                ASSERT_EQ(back.grey[y * kWidth + x], 255 - 85 * pattern_value(x, y)) << "at " << x << "," << y;
    }
}

TEST_F(VurQim, OneBitGreyGivesWhiteAndBlack) {
    // A checkerboard of 0 and 3, the two values that encode_pattern can express in one bit.
    auto black_or_white = [](int x, int y) { return ((x ^ y) & 1) * 3; };
    png_encoding e = {"grey 1-bit", PNG_COLOR_TYPE_GRAY, 1, false};
    write_png(path("in.png"), kWidth, kHeight, e, encode_pattern(e, black_or_white));
    ASSERT_EQ(run_tool(dir, {"to-qim", "in.png", "out.qim"}).status, 0);
    raster *r = load_raster(path("out.qim").c_str());
    ASSERT_NE(r, nullptr);
    for (int y = 0; y < kHeight; y++)
        for (int x = 0; x < kWidth; x++) ASSERT_EQ(value_at(r, x, y), black_or_white(x, y));
    destroy_raster(r);
}

TEST_F(VurQim, ColoursAndAlphaTakeTheNearestGreyOverWhite) {
    struct colour_case {
        uint32_t r, g, b, a;
        int value;
    };
    // The limits between the four greys are 212.5, 127.5 and 42.5. Red's luminance 76 lies between
    // 42.5 and 127.5 and so becomes 85, value 2; green's 150 becomes 170, value 1; blue's 29 is
    // below 42.5 and becomes black; yellow's 226 is above 212.5 and becomes white.
    const colour_case cases[] = {
        {0, 0, 0, 0, 0},         // fully transparent: the white beneath
        {0, 0, 0, 85, 1},        // a third black over white is grey 170
        {0, 0, 0, 170, 2},       // two thirds: grey 85
        {0, 0, 0, 255, 3},       //
        {255, 255, 255, 255, 0}, //
        {213, 213, 213, 255, 0}, // just above the midpoint 212.5 of white and light grey
        {212, 212, 212, 255, 1}, //
        {128, 128, 128, 255, 1}, // nearer 170 than 85
        {127, 127, 127, 255, 2}, //
        {43, 43, 43, 255, 2},    //
        {42, 42, 42, 255, 3},    //
        {255, 0, 0, 255, 2},     // red: luminance 76
        {0, 255, 0, 255, 1},     // green: 150
        {0, 0, 255, 255, 3},     // blue: 29
        {255, 255, 0, 255, 0},   // yellow: 226
    };
    // Each case is one pixel of a picture a single row high, so the case number is also the x to
    // read back.
    const int n = int(sizeof cases / sizeof cases[0]);
    std::vector<uint32_t> samples;
    for (const auto &c : cases) samples.insert(samples.end(), {c.r, c.g, c.b, c.a});
    write_png(path("in.png"), n, 1, {"RGBA", PNG_COLOR_TYPE_RGB_ALPHA, 8, false}, samples);
    ASSERT_EQ(run_tool(dir, {"to-qim", "in.png", "out.qim"}).status, 0);
    raster *r = load_raster(path("out.qim").c_str());
    ASSERT_NE(r, nullptr);
    for (int i = 0; i < n; i++)
        EXPECT_EQ(value_at(r, i, 0), cases[i].value)
            << "rgba " << cases[i].r << "," << cases[i].g << "," << cases[i].b << "," << cases[i].a;
    destroy_raster(r);
}

TEST_F(VurQim, TransparencyWithoutAnAlphaChannelIsLaidOverWhiteToo) {
    // A palette of three blacks: opaque, a third opaque, fully transparent.
    std::vector<png_color> blacks(3, png_color{0, 0, 0});
    // The -1 leaves the single transparent grey unset; for the palette, the three alphas alone
    // decide.
    write_png(path("palette.png"), 3, 1, {"palette", PNG_COLOR_TYPE_PALETTE, 8, false}, {0, 1, 2}, blacks,
              {{255, 85, 0}, -1});
    // Grey 0 marked transparent: it shows as white, grey 85 stays dark grey.
    write_png(path("grey.png"), 3, 1, {"grey", PNG_COLOR_TYPE_GRAY, 8, false}, {85, 0, 255}, {}, {{}, 0});

    struct expectation {
        const char *file;
        int values[3];
    };
    // For the palette: opaque black stays 3, black at alpha 85 over white is grey 170 and so 1,
    // and alpha 0 shows white, 0. For the grey file: 85 is value 2, the marked grey 0 turns white,
    // and 255 is white already.
    for (const auto &e : {expectation{"palette.png", {3, 1, 0}}, expectation{"grey.png", {2, 0, 0}}}) {
        SCOPED_TRACE(e.file);
        ASSERT_EQ(run_tool(dir, {"to-qim", e.file, "out.qim"}).status, 0);
        raster *r = load_raster(path("out.qim").c_str());
        ASSERT_NE(r, nullptr);
        for (int x = 0; x < 3; x++) EXPECT_EQ(value_at(r, x, 0), e.values[x]) << "pixel " << x;
        destroy_raster(r);
    }
}

// Mean grey of a converted picture, read back through to-png.
double mean_grey(const grey_picture &p, std::set<int> &greys_seen) {
    // The greys met are added to the caller's set, which is not cleared here; callers pass an
    // empty one for each picture.
    double sum = 0;
    for (uint8_t g : p.grey) {
        sum += g;
        greys_seen.insert(g);
    }
    return sum / double(p.grey.size());
}

TEST_F(VurQim, DitheringUsesOnlyTheFourGreysAndKeepsTheBrightness) {
    struct dither_case {
        const char *name;
        int width, height;
        uint32_t (*grey)(int x, int y);
    };
    // Each flat grey lies between two of the four levels: 30 between 0 and 85, 128 between 85 and
    // 170, 240 between 170 and 255. To keep the mean at 30, about 30 / 85 or 35% of the pixels
    // must become 85 and the rest black.
    const dither_case cases[] = {
        {"flat 128", 64, 64, [](int, int) { return 128u; }},
        {"flat 30", 64, 64, [](int, int) { return 30u; }},
        {"flat 240", 64, 64, [](int, int) { return 240u; }},
        {"gradient", 256, 24, [](int x, int) { return uint32_t(x); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint32_t> samples;
        double input_sum = 0;
        for (int y = 0; y < c.height; y++)
            for (int x = 0; x < c.width; x++) {
                samples.push_back(c.grey(x, y));
                input_sum += c.grey(x, y);
            }
        double input_mean = input_sum / (c.width * c.height);
        write_png(path("in.png"), c.width, c.height, {"grey", PNG_COLOR_TYPE_GRAY, 8, false}, samples);
        ASSERT_EQ(run_tool(dir, {"to-qim", "--dither", "in.png", "out.qim"}).status, 0);
        ASSERT_EQ(run_tool(dir, {"to-png", "out.qim", "back.png"}).status, 0);
        grey_picture back;
        ASSERT_TRUE(read_png_grey(path("back.png"), back));
        std::set<int> greys;
        double mean = mean_grey(back, greys);
        // Plain rounding would turn the flat greys 128, 30 and 240 into 170, 0 and 255, which is
        // 42, 30 and 15 away from the input and well outside the tolerance of 3.
        EXPECT_NEAR(mean, input_mean, 3.0);
        for (int g : greys) EXPECT_TRUE(g == 0 || g == 85 || g == 170 || g == 255) << g;
        EXPECT_GE(greys.size(), 2u) << "a grey between two levels is made of both";
    }

    // Without --dither the same flat 128 is all light grey: far brighter.
    std::vector<uint32_t> flat(64 * 64, 128);
    write_png(path("in.png"), 64, 64, {"grey", PNG_COLOR_TYPE_GRAY, 8, false}, flat);
    ASSERT_EQ(run_tool(dir, {"to-qim", "in.png", "out.qim"}).status, 0);
    ASSERT_EQ(run_tool(dir, {"to-png", "out.qim", "back.png"}).status, 0);
    grey_picture back;
    ASSERT_TRUE(read_png_grey(path("back.png"), back));
    std::set<int> greys;
    // An exact comparison works because every pixel should be 170: the sum of such whole numbers
    // and its quotient have no rounding error in a double.
    EXPECT_EQ(mean_grey(back, greys), 170.0);
}

TEST_F(VurQim, ScaleGrowsEachPixelIntoABlock) {
    raster *r = create_raster(3, 2, nullptr);
    ASSERT_NE(r, nullptr);
    // Row 0: values 0 1 2; row 1: 3 2 1.
    r->pixels[0] = 0 | 1 << 2 | 2 << 4;
    // The leftmost pixel sits in the lowest two bits, the next one two bits higher, and each row
    // starts a new byte. This row is 3 + 8 + 16 = 27.
    r->pixels[1] = 3 | 2 << 2 | 1 << 4;
    // The name is given without a suffix, while the tool below is asked for small.qim.
    ASSERT_EQ(save_raster(path("small").c_str(), r), 0);
    destroy_raster(r);

    // The factor may be a separate argument or joined with an equals sign. Both forms stand after
    // the file names here, so options must be accepted there too.
    for (const char *form : {"--scale", "--scale="}) {
        SCOPED_TRACE(form);
        std::vector<std::string> args = {"to-png", "small.qim", "big.png"};
        if (std::string(form) == "--scale") {
            args.push_back("--scale");
            args.push_back("4");
        } else {
            args.push_back("--scale=4");
        }
        auto result = run_tool(dir, args);
        ASSERT_EQ(result.status, 0) << result.err;
        grey_picture big;
        ASSERT_TRUE(read_png_grey(path("big.png"), big));
        ASSERT_EQ(big.width, 12);
        ASSERT_EQ(big.height, 8);
        // At scale 4 output pixel (9, 5) comes from source pixel (9 / 4, 5 / 4) = (2, 1), whose
        // value 1 is grey 170.
        const int values[2][3] = {{0, 1, 2}, {3, 2, 1}};
        for (int y = 0; y < 8; y++)
            for (int x = 0; x < 12; x++)
                ASSERT_EQ(big.grey[y * 12 + x], 255 - 85 * values[y / 4][x / 4]) << x << "," << y;
    }
}

TEST_F(VurQim, OutputNameGetsQimOnceOnly) {
    write_png(path("in.png"), 2, 1, {"grey", PNG_COLOR_TYPE_GRAY, 8, false}, {0, 255});
    ASSERT_EQ(run_tool(dir, {"to-qim", "in.png", "named.qim"}).status, 0);
    ASSERT_EQ(run_tool(dir, {"to-qim", "in.png", "bare"}).status, 0);
    // The suffix in any letter case is the suffix.
    ASSERT_EQ(run_tool(dir, {"to-qim", "in.png", "LOUD.QIM"}).status, 0);
    ASSERT_EQ(run_tool(dir, {"to-qim", "in.png", "Mixed.Qim"}).status, 0);
    EXPECT_EQ(files(), (std::set<std::string>{"in.png", "named.qim", "bare.qim", "LOUD.QIM", "Mixed.Qim"}));
    // A raster file is a 16-byte header followed by the pixels at four to a byte; two pixels need
    // one byte.
    EXPECT_EQ(fs::file_size(path("named.qim")), 16u + 1u);
    EXPECT_EQ(fs::file_size(path("LOUD.QIM")), 16u + 1u);
    fs::remove(path("LOUD.QIM"));
    fs::remove(path("Mixed.Qim"));

    // Names as long as a folder takes are written under exactly that name.
    std::string long_qim = std::string(251, 'q') + ".qim", long_png = std::string(251, 'p') + ".png";
    // 251 letters and the four of the suffix make 255, the usual limit for one file name on Linux.
    // A temporary name made by adding to the output's name would be too long here, so this also
    // checks how the tool names its unfinished file.
    auto to_qim = run_tool(dir, {"to-qim", "in.png", long_qim});
    ASSERT_EQ(to_qim.status, 0) << to_qim.err;
    auto to_png = run_tool(dir, {"to-png", long_qim, long_png});
    ASSERT_EQ(to_png.status, 0) << to_png.err;
    EXPECT_EQ(files(), (std::set<std::string>{"in.png", "named.qim", "bare.qim", long_qim, long_png}));
}

void write_text(const std::string &path, const std::string &text) { std::ofstream(path, std::ios::binary) << text; }

TEST_F(VurQim, UnreadableInputsAreRefusedAndWriteNothing) {
    // A real picture, and the first half of it.
    std::vector<uint32_t> noise;
    // Noise hardly compresses, so the file is mostly pixel data and a cut at half its length falls
    // inside the picture and not in its header.
    for (int i = 0; i < 64 * 64; i++) noise.push_back(uint32_t(rand() & 255));
    write_png(path("whole.png"), 64, 64, {"grey", PNG_COLOR_TYPE_GRAY, 8, false}, noise);
    std::string whole = test_support::file_contents(path("whole.png"));
    write_text(path("cut.png"), whole.substr(0, whole.size() / 2));
    write_text(path("text.png"), "this is not a picture\n");
    write_text(path("empty.png"), "");
    // The header promises 4 x 4 pixels, which take one byte a row and so four bytes, but only two
    // follow.
    write_text(path("short.qim"), "#QIM000100040004\x01\x02");
    // Good raster files with no pixel to show.
    write_text(path("none.qim"), "#QIM000100000000");
    write_text(path("no-width.qim"), "#QIM000100000005");
    write_text(path("text.qim"), "not a raster file at all\n");
    // A folder can often be opened for reading although it has no bytes to give, so it is a
    // different failure from a missing file.
    fs::create_directory(path("folder.png"));

    struct bad_input {
        const char *command, *input, *output;
    };
    const bad_input cases[] = {
        {"to-qim", "missing.png", "out.qim"}, {"to-qim", "text.png", "out.qim"},
        {"to-qim", "empty.png", "out.qim"},   {"to-qim", "cut.png", "out.qim"},
        {"to-qim", "folder.png", "out.qim"},  {"to-qim", "short.qim", "out.qim"},
        {"to-png", "missing.qim", "out.png"}, {"to-png", "text.qim", "out.png"},
        {"to-png", "short.qim", "out.png"},   {"to-png", "whole.png", "out.png"},
        {"to-png", "none.qim", "out.png"},    {"to-png", "no-width.qim", "out.png"},
    };
    // Taken after all the inputs are made, so any difference later comes from the tool.
    auto before = files();
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + c.input);
        auto result = run_tool(dir, {c.command, c.input, c.output});
        // Status 1 means that the conversion failed; a wrong command line gives 2.
        EXPECT_EQ(result.status, 1);
        // The message must name the file at fault, and for these cases that is the input, not the
        // output.
        EXPECT_NE(result.err.find(std::string("vur-qim: ") + c.input), std::string::npos) << result.err;
        EXPECT_EQ(files(), before);
    }
}

TEST_F(VurQim, PicturesLargerThanARasterFileHoldsAreRefused) {
    // The header's size is what counts: these pictures are cheap to make.
    struct size_case {
        int width, height;
    };
    for (auto size : {size_case{10000, 1}, size_case{1, 10000}}) {
        SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
        // One bit per pixel and a single repeated value keep these files tiny although one side is
        // past the limit. The raster header has four decimal digits for each side, hence 9999.
        write_png(path("big.png"), size.width, size.height, {"grey 1-bit", PNG_COLOR_TYPE_GRAY, 1, false},
                  std::vector<uint32_t>(size_t(size.width) * size.height, 1));
        auto result = run_tool(dir, {"to-qim", "big.png", "out.qim"});
        EXPECT_EQ(result.status, 1);
        EXPECT_NE(result.err.find("9999 x 9999"), std::string::npos) << result.err;
        EXPECT_FALSE(fs::exists(path("out.qim")));
    }

    // The largest size that fits goes through.
    write_png(path("edge.png"), 9999, 1, {"grey 1-bit", PNG_COLOR_TYPE_GRAY, 1, false}, std::vector<uint32_t>(9999, 0));
    ASSERT_EQ(run_tool(dir, {"to-qim", "edge.png", "edge.qim"}).status, 0);
    // 9999 pixels at four to a byte are 2499.75 bytes, rounded up to 2500 for the row.
    EXPECT_EQ(fs::file_size(path("edge.qim")), 16u + 2500u);
}

TEST_F(VurQim, UnwritableOutputsAreRefused) {
    write_png(path("in.png"), 4, 4, {"grey", PNG_COLOR_TYPE_GRAY, 8, false}, std::vector<uint32_t>(16, 0));
    ASSERT_EQ(run_tool(dir, {"to-qim", "in.png", "in.qim"}).status, 0);
    fs::create_directory(path("taken.png"));
    fs::create_directory(path("taken.qim"));
    // Renaming a finished file over a pipe would replace it; writing into one
    // is not what a picture file is for.
    ASSERT_EQ(mkfifo(path("pipe.png").c_str(), 0644), 0);
    // Nobody reads from these pipes, so a tool that simply opened one for writing would wait until
    // the alarm ended it, and the status would not be 1.
    ASSERT_EQ(mkfifo(path("pipe.qim").c_str(), 0644), 0);

    struct bad_output {
        const char *command, *input, *output;
    };
    // The inputs are good in every case, so a failure can only come from the output name.
    const bad_output cases[] = {
        {"to-qim", "in.png", "no/such/folder/out.qim"},
        {"to-qim", "in.png", "taken.qim"},
        {"to-qim", "in.png", "taken.png"}, // a folder, even though taken.png.qim would be free
        {"to-qim", "in.png", "taken.png/"},
        {"to-qim", "in.png", "."},
        {"to-qim", "in.png", ""},
        {"to-qim", "in.png", "pipe.qim"},
        {"to-png", "in.qim", "no/such/folder/out.png"},
        {"to-png", "in.qim", "taken.png"},
        {"to-png", "in.qim", "taken.png/"},
        {"to-png", "in.qim", "."},
        {"to-png", "in.qim", ""},
        {"to-png", "in.qim", "pipe.png"},
    };
    auto before = files();
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.command) + " '" + c.output + "'");
        auto result = run_tool(dir, {c.command, c.input, c.output});
        EXPECT_EQ(result.status, 1);
        EXPECT_NE(result.err.find(std::string("vur-qim: ") + c.output), std::string::npos) << result.err;
        EXPECT_EQ(files(), before);
        // The listing does not look inside folders, so these two checks are what notices a result
        // or a temporary file put into one.
        EXPECT_TRUE(fs::is_empty(path("taken.png")));
        EXPECT_TRUE(fs::is_empty(path("taken.qim")));
        // The listing compares names alone; a pipe replaced by an ordinary file of the same name
        // would pass it, so the kind is checked here.
        EXPECT_TRUE(fs::is_fifo(path("pipe.png")));
        EXPECT_TRUE(fs::is_fifo(path("pipe.qim")));
    }
}

TEST_F(VurQim, AFileThatMayNotBeWrittenIsNotReplaced) {
    // Permission bits do not hold back the superuser, so the refusal could not be seen.
    if (geteuid() == 0) GTEST_SKIP() << "the superuser may write any file";
    write_png(path("in.png"), 4, 4, {"grey", PNG_COLOR_TYPE_GRAY, 8, false}, std::vector<uint32_t>(16, 0));
    ASSERT_EQ(run_tool(dir, {"to-qim", "in.png", "in.qim"}).status, 0);
    struct locked_case {
        const char *command, *input, *output;
    };
    for (const auto &c :
         {locked_case{"to-qim", "in.png", "locked.qim"}, locked_case{"to-png", "in.qim", "locked.png"}}) {
        SCOPED_TRACE(c.output);
        write_text(path(c.output), "kept");
        // Renaming a new file over an old one needs write permission on the folder, not on the old
        // file. The folder stays writable here, so the tool has to respect the file's own
        // permissions for this to be refused.
        fs::permissions(path(c.output), fs::perms::owner_read);
        auto result = run_tool(dir, {c.command, c.input, c.output});
        EXPECT_EQ(result.status, 1);
        EXPECT_NE(result.err.find(std::string("vur-qim: ") + c.output), std::string::npos) << result.err;
        EXPECT_EQ(test_support::file_contents(path(c.output)), "kept");
    }
}

TEST_F(VurQim, ReplacingAFileKeepsItsPermissionsAndFollowsALinkToIt) {
    write_png(path("in.png"), 4, 4, {"grey", PNG_COLOR_TYPE_GRAY, 8, false}, std::vector<uint32_t>(16, 0));
    ASSERT_EQ(run_tool(dir, {"to-qim", "in.png", "in.qim"}).status, 0);
    fs::create_directory(path("real"));

    struct replace_case {
        const char *command, *input, *output;
        bool through_link;
    };
    const replace_case cases[] = {
        {"to-qim", "in.png", "old.qim", false},
        {"to-png", "in.qim", "old.png", false},
        {"to-qim", "in.png", "link.qim", true},
        {"to-png", "in.qim", "link.png", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + c.output);
        // With a link, the content and permissions to check are those of the file behind it, in
        // another folder.
        std::string target = c.through_link ? path("real/target") : path(c.output);
        write_text(target, "the file that was there before");
        // Mode 0640 differs from both 0600, common for temporary files, and 0644, common for new
        // ones, so the permissions must really have been carried over.
        fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
        // The link's text is relative and is resolved from the folder that holds the link, not
        // from the test's working directory.
        if (c.through_link) fs::create_symlink("real/target", path(c.output));

        auto result = run_tool(dir, {c.command, c.input, c.output});
        ASSERT_EQ(result.status, 0) << result.err;
        // The link must still be a link: renaming the result over its name would have replaced it
        // and left the target with its old content.
        EXPECT_EQ(fs::is_symlink(path(c.output)), c.through_link);
        EXPECT_NE(test_support::file_contents(target), "the file that was there before");
        EXPECT_EQ(fs::status(target).permissions(),
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
        // Removing a link takes away the link and not its target, so the target needs a call of
        // its own. Without a link both calls name the same file, and the second finds nothing and
        // returns false.
        fs::remove(path(c.output));
        fs::remove(target);
    }
    EXPECT_EQ(files(), (std::set<std::string>{"in.png", "in.qim", "real"}));
}

TEST_F(VurQim, AWriteThatFailsPartWayLeavesNoPartialFile) {
    // Noise compresses badly, so both outputs outgrow the file size limit.
    std::vector<uint32_t> noise;
    // A fixed seed gives the same noise on each run with the same C library.
    srand(7);
    for (int i = 0; i < 200 * 200; i++) noise.push_back(uint32_t(rand() & 255));
    write_png(path("in.png"), 200, 200, {"grey", PNG_COLOR_TYPE_GRAY, 8, false}, noise);
    // Made without a limit, because it is the input of the to-png runs below. Its size, 16 + 50 x
    // 200 = 10016 bytes, is also what the limited to-qim runs try to write, more than twice the
    // 4096 allowed.
    ASSERT_EQ(run_tool(dir, {"to-qim", "in.png", "in.qim"}).status, 0);
    write_text(path("old.png"), "the picture that was there before");
    const long limit = 4096;

    write_text(path("old.qim"), "the raster file that was there before");
    // Taken once both old files are in place; each of the four limited runs must leave exactly
    // this set.
    auto before = files();
    auto to_qim = run_tool(dir, {"to-qim", "in.png", "out.qim"}, limit);
    EXPECT_EQ(to_qim.status, 1);
    EXPECT_NE(to_qim.err.find("out.qim"), std::string::npos) << to_qim.err;
    EXPECT_EQ(files(), before);

    // Scaling by 3 makes a 600 x 600 picture. The repeated pixels compress well, but the noise
    // beneath them still needs more than the limit.
    auto to_png = run_tool(dir, {"to-png", "--scale", "3", "in.qim", "out.png"}, limit);
    EXPECT_EQ(to_png.status, 1);
    EXPECT_NE(to_png.err.find("out.png"), std::string::npos) << to_png.err;
    EXPECT_EQ(files(), before);

    // A failed conversion does not replace the file already there.
    auto over_old = run_tool(dir, {"to-png", "--scale", "3", "in.qim", "old.png"}, limit);
    EXPECT_EQ(over_old.status, 1);
    EXPECT_EQ(files(), before);
    // The listing shows only that a file of this name exists, so its content is compared too.
    EXPECT_EQ(test_support::file_contents(path("old.png")), "the picture that was there before");
    auto over_old_qim = run_tool(dir, {"to-qim", "in.png", "old.qim"}, limit);
    EXPECT_EQ(over_old_qim.status, 1);
    EXPECT_EQ(files(), before);
    EXPECT_EQ(test_support::file_contents(path("old.qim")), "the raster file that was there before");
}

// A 5 x 2 raster file and the grey picture it is: values 0 1 2 3 0 / 3 2 1 0 3.
const std::string kSmallRaster = std::string("#QIM000100050002") + char(0 | 1 << 2 | 2 << 4 | 3 << 6) + char(0) +
                                 char(3 | 2 << 2 | 1 << 4 | 0 << 6) + char(3);
// These are the values of kSmallRaster as 255 - 85 v, row by row: 0 1 2 3 0 becomes 255, 170, 85,
// 0, 255. The two constants must be changed together.
const std::vector<uint32_t> kSmallGreys = {255, 170, 85, 0, 255, 0, 85, 170, 255, 0};

// Opens the named pipe for writing as soon as a reader has opened it, sends
// content, and closes it; gives up after a minute without a reader.
std::thread feed_pipe(const std::string &fifo, const std::string &content) {
    // The strings are captured by value, so the thread does not depend on the caller's arguments
    // staying alive. The caller must join the returned thread.
    return std::thread([fifo, content] {
        int fd = -1;
        for (int tries = 0; fd < 0 && tries < 60000; tries++) {
            // Opening a pipe for writing without a reader fails at once in non-blocking mode, so
            // the loop can count its tries. A blocking open would hang the thread, and the join
            // after it, if the tool never opened the pipe.
            fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd < 0) usleep(1000);
        }
        if (fd < 0) return;
        // Blocking mode is restored so that the write waits for room in the pipe instead of
        // stopping short when it is full.
        fcntl(fd, F_SETFL, 0);
        (void)!write(fd, content.data(), content.size());
        // The close gives the tool its end of input.
        close(fd);
    });
}

// "-" is the standard output and input in both directions; a named pipe as the
// input is opened once, so the conversion gets its bytes and ends.
TEST_F(VurQim, DashIsTheStandardStreamAndPipesAreReadOnce) {
    write_png(path("in.png"), 5, 2, {"grey", PNG_COLOR_TYPE_GRAY, 8, false}, kSmallGreys);
    write_text(path("in.qim"), kSmallRaster);
    const std::string png_bytes = test_support::file_contents(path("in.png"));
    // A failed assertion returns from this lambda only; the test then goes on with its next step.
    auto check_png = [&](const std::string &file) {
        grey_picture back;
        ASSERT_TRUE(read_png_grey(file, back)) << file;
        EXPECT_EQ(std::vector<uint32_t>(back.grey.begin(), back.grey.end()), kSmallGreys) << file;
    };

    auto to_qim_out = run_tool(dir, {"to-qim", "in.png", "-"});
    EXPECT_EQ(to_qim_out.status, 0) << to_qim_out.err;
    // The whole output must equal the raster file, so no message of the tool may be mixed into
    // standard output.
    EXPECT_EQ(to_qim_out.out, kSmallRaster);
    auto to_png_out = run_tool(dir, {"to-png", "in.qim", "-"});
    EXPECT_EQ(to_png_out.status, 0) << to_png_out.err;
    // The bytes are put into a file because read_png_grey takes a path.
    write_text(path("sent.png"), to_png_out.out);
    check_png(path("sent.png"));

    auto to_qim_in = run_tool_with_input(dir, {"to-qim", "-", "from-stdin.qim"}, png_bytes);
    EXPECT_EQ(to_qim_in.status, 0) << to_qim_in.err;
    EXPECT_EQ(test_support::file_contents(path("from-stdin.qim")), kSmallRaster);
    auto to_png_in = run_tool_with_input(dir, {"to-png", "-", "from-stdin.png"}, kSmallRaster);
    EXPECT_EQ(to_png_in.status, 0) << to_png_in.err;
    check_png(path("from-stdin.png"));
    auto both = run_tool_with_input(dir, {"to-png", "-", "-"}, kSmallRaster);
    EXPECT_EQ(both.status, 0) << both.err;
    // The same picture must give the same PNG bytes whether it came from a file or from standard
    // input.
    EXPECT_EQ(both.out, to_png_out.out);

    ASSERT_EQ(mkfifo(path("pipe.qim").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo(path("pipe.png").c_str(), 0600), 0);
    // The feeder has to run before the tool starts, since run_tool returns only when the child has
    // ended and the child waits for this data. The content is sent once, so a tool that opened the
    // pipe a second time would find no writer.
    std::thread raster_feed = feed_pipe(path("pipe.qim"), kSmallRaster);
    auto from_raster_pipe = run_tool(dir, {"to-png", "pipe.qim", "from-pipe.png"});
    raster_feed.join();
    EXPECT_EQ(from_raster_pipe.status, 0) << from_raster_pipe.err;
    check_png(path("from-pipe.png"));
    std::thread png_feed = feed_pipe(path("pipe.png"), png_bytes);
    auto from_png_pipe = run_tool(dir, {"to-qim", "pipe.png", "from-pipe.qim"});
    png_feed.join();
    EXPECT_EQ(from_png_pipe.status, 0) << from_png_pipe.err;
    EXPECT_EQ(test_support::file_contents(path("from-pipe.qim")), kSmallRaster);

    // The exact set also shows that no file called "-" was made.
    EXPECT_EQ(files(), (std::set<std::string>{"in.png", "in.qim", "sent.png", "from-stdin.qim", "from-stdin.png",
                                              "pipe.qim", "pipe.png", "from-pipe.png", "from-pipe.qim"}));
}

// A picture of more than 2^28 pixels is refused before anything is written,
// to a file (an old one stays) or to the standard output.
TEST_F(VurQim, APictureTooLargeToWriteIsRefusedBeforeAnythingIsWritten) {
    // 4097 x 4096 at scale 4 is 16388 x 16384 pixels, just over 2^28.
    write_text(path("wide.qim"), "#QIM000140974096" + std::string(size_t(1025) * 4096, '\0'));
    write_text(path("out.png"), "the picture that was there");
    const auto before = files();
    // The three outputs are a file that exists, a name that is still free, and standard output.
    for (const char *output : {"out.png", "new.png", "-"}) {
        SCOPED_TRACE(output);
        auto result = run_tool(dir, {"to-png", "wide.qim", output, "--scale", "4"});
        EXPECT_EQ(result.status, 1);
        EXPECT_NE(result.err.find("16388 x 16384"), std::string::npos) << result.err;
        EXPECT_NE(result.err.find("2^28"), std::string::npos) << result.err;
        // Anything already sent to standard output could not be taken back, so the size has to be
        // checked before the first byte.
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(files(), before);
    }
    EXPECT_EQ(test_support::file_contents(path("out.png")), "the picture that was there");
}

// Interrupted while it writes its picture, the tool removes the unfinished
// file and ends by the signal (a shell reports 130, 143, 129).  The tool is
// stopped as soon as its temporary file appears and the signal sent meanwhile,
// so the signal always lands in the middle of the writing.
TEST_F(VurQim, AnInterruptedConversionLeavesNoFile) {
    // 9999 x 2000 pixels of noise: slow enough to compress to be caught mid-way.
    std::string raster = "#QIM000199992000";
    uint32_t seed = 12345;
    // A row of 9999 pixels takes 2500 bytes, so the loop makes 5,000,000 bytes.
    for (size_t i = 0; i < size_t(2500) * 2000; i++) {
        seed = seed * 1103515245u + 12345u;
        // The top byte is used because the low bits of such a generator repeat after a short
        // period and would compress well. The multiplication wraps at 32 bits, which is defined
        // for unsigned numbers.
        raster += char(seed >> 24);
    }
    write_text(path("noise.qim"), raster);
    write_text(path("out.png"), "the picture that was there");
    const auto before = files();
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(sig));
        // run_tool would return only after the child had ended; this test needs the process id
        // while it is running.
        pid_t child = fork();
        if (child == 0) {
            if (chdir(dir.c_str()) != 0) _exit(127);
            alarm(60);
            execl(VUR_QIM_PATH, VUR_QIM_PATH, "to-png", "noise.qim", "out.png", (char *)nullptr);
            _exit(127);
        }
        ASSERT_GT(child, 0);
        bool caught = false;
        // Looks about once a millisecond for up to a minute. The unfinished file is known by its
        // prefix and must appear in the output's folder.
        for (int tries = 0; !caught && tries < 60000; tries++) {
            for (const std::string &name : files())
                if (name.rfind(".vur-qim-", 0) == 0) caught = true;
            if (!caught) usleep(1000);
        }
        kill(child, SIGSTOP);
        // Sent to a stopped process, the signal stays pending and is acted on when SIGCONT lets
        // the process run again.
        kill(child, sig);
        kill(child, SIGCONT);
        int status = 0;
        // Without WUNTRACED waitpid reports the end of the child and not the stop. It comes before
        // the check of caught so that the child is collected even if no temporary file was seen.
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(caught) << "no temporary file was seen";
        // The process must really end by the signal; one that caught it and exited with a status
        // such as 130 would not pass.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << "wait status " << status;
        EXPECT_EQ(files(), before);
        EXPECT_EQ(test_support::file_contents(path("out.png")), "the picture that was there");
    }
}

TEST_F(VurQim, CommandLineMistakesGiveUsage) {
    write_png(path("in.png"), 1, 1, {"grey", PNG_COLOR_TYPE_GRAY, 8, false}, {0});
    // The cases cover missing and extra names, an unknown command and option, an option of the
    // other direction, and a scale that is absent, out of range or not a plain number. No in.qim
    // exists here, so status 2 for the to-png cases also shows that the arguments are checked
    // before the input is opened.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"to-qim"},
        {"to-qim", "in.png"},
        {"convert", "in.png", "out.qim"},
        {"to-qim", "in.png", "out.qim", "extra"},
        {"to-qim", "in.png", "out.qim", "--shiny"},
        {"to-qim", "in.png", "out.qim", "--scale", "2"},
        {"to-png", "in.qim", "out.png", "--dither"},
        {"to-png", "in.qim", "out.png", "--scale"},
        {"to-png", "in.qim", "out.png", "--scale", "0"},
        {"to-png", "in.qim", "out.png", "--scale", "65"},
        {"to-png", "in.qim", "out.png", "--scale=2x"},
    };
    auto before = files();
    for (const auto &args : cases) {
        std::string line;
        for (auto &a : args) line += a + " ";
        SCOPED_TRACE(line);
        auto result = run_tool(dir, args);
        EXPECT_EQ(result.status, 2);
        // The explanation of a mistake goes to the error stream, while --help, which was asked
        // for, prints to standard output with status 0.
        EXPECT_FALSE(result.err.empty());
        EXPECT_EQ(files(), before);
    }
}

TEST_F(VurQim, HelpExplainsBothDirections) {
    auto result = run_tool(dir, {"--help"});
    EXPECT_EQ(result.status, 0);
    for (const char *word : {"to-qim", "to-png", "--dither", "--scale", "9999", "--version", "standard input",
                             "standard output", "2^28", "SIGTERM"})
        EXPECT_NE(result.out.find(word), std::string::npos) << word;
}

TEST_F(VurQim, VersionIsThePackagesOnOneLine) {
    auto result = run_tool(dir, {"--version"});
    EXPECT_EQ(result.status, 0);
    // The comparison is exact, so a further line or a trailing space would fail, and the version
    // has to be the one this test was built with.
    EXPECT_EQ(result.out, std::string("vur-qim ") + VUR_VERSION_STRING + "\n");
    EXPECT_EQ(result.err, "");
}

} // namespace
