// resources_test.cpp -- integer resource ids against names: an id is told from a
// string by where it points, not by the pointer's size, so that a name whose
// string lies at a low address (where static data begins at 1024, as in
// WebAssembly) is still a name.
#include "platform/win32.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(IntResources, IdsAreToldFromNamesWhereverNamesLie) {
    for (int id : {0, 1, 32512, 0xFFFF}) EXPECT_TRUE(IS_INTRESOURCE(MAKEINTRESOURCEA(id))) << id;
    EXPECT_EQ(MAKEINTRESOURCEA(0x10001), MAKEINTRESOURCEA(1)) << "an id is one WORD";
    EXPECT_FALSE(IS_INTRESOURCE("MainClass"));
    for (uintptr_t low : {uintptr_t(0x400), uintptr_t(0xFFFF)})
        EXPECT_FALSE(IS_INTRESOURCE(reinterpret_cast<const char *>(low))) << "a string at " << low;
    EXPECT_NE(LoadCursorA(nullptr, IDC_ARROW), nullptr);
    EXPECT_EQ(LoadCursorA(nullptr, MAKEINTRESOURCEA(32513)), nullptr);
}

} // namespace
