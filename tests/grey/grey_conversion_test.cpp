// The grey conversion without a window: every kernel that this processor runs,
// and the run that combines them, against the rule that colour v becomes 255 - 85 v.
#include "grey/grey_conversion.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

// The grey bytes of `count` source bytes, pixel by pixel from the rule.
std::vector<uint8_t> expected_greys(const uint8_t *src, int count) {
    std::vector<uint8_t> out;
    for (int i = 0; i < count; ++i)
        for (int k = 0; k < 4; ++k) out.push_back(uint8_t(255 - 85 * ((src[i] >> (2 * k)) & 3)));
    return out;
}

// Every byte value, then noise, so that each kernel meets all 256 values in
// every position of its block.
std::vector<uint8_t> source_bytes(int count) {
    std::vector<uint8_t> src(count);
    std::mt19937 random(12);
    for (int i = 0; i < count; ++i) src[i] = i < 256 ? uint8_t(i) : uint8_t(random());
    return src;
}

const uint8_t UNTOUCHED = 0x5A; // never a grey of the rule (0, 85, 170, 255)

TEST(GreyConversion, EachKernelConvertsItsWholeBlocksAndNothingPastThem) {
    const std::vector<uint8_t> src = source_bytes(64 * 9 + 7);
    int ran = 0;
    for (int k = 0; k < grey_kernel_count; ++k) {
        const grey_kernel &kernel = grey_kernels[k];
        if (!kernel.runs()) continue;
        ++ran;
        for (int count : {0, kernel.block - 1, kernel.block, 64 * 9 + 7}) {
            SCOPED_TRACE(std::string(kernel.name) + ", " + std::to_string(count) + " bytes");
            std::vector<uint8_t> dst(4 * src.size(), UNTOUCHED);
            kernel.convert(src.data(), count, dst.data());
            const int done = count - count % kernel.block;
            const std::vector<uint8_t> want = expected_greys(src.data(), done);
            ASSERT_TRUE(std::equal(want.begin(), want.end(), dst.begin()));
            for (size_t i = 4 * size_t(done); i < dst.size(); ++i) ASSERT_EQ(dst[i], UNTOUCHED) << "byte " << i;
        }
    }
    EXPECT_GE(ran, 1); // the scalar kernel runs everywhere
}

TEST(GreyConversion, TheRunConvertsEveryLengthAndStartExactly) {
    const std::vector<uint8_t> src = source_bytes(400);
    for (int start : {0, 1, 3, 17}) {
        for (int count = 0; count <= 300; ++count) {
            std::vector<uint8_t> dst(4 * 400 + 8, UNTOUCHED);
            grey_convert_run(src.data() + start, count, dst.data() + 4);
            const std::vector<uint8_t> want = expected_greys(src.data() + start, count);
            ASSERT_TRUE(std::equal(want.begin(), want.end(), dst.begin() + 4)) << start << ", " << count;
            for (int i = 0; i < 4; ++i) ASSERT_EQ(dst[i], UNTOUCHED) << "before the run";
            for (size_t i = 4 + 4 * size_t(count); i < dst.size(); ++i) ASSERT_EQ(dst[i], UNTOUCHED) << "after it";
        }
    }
}

} // namespace
