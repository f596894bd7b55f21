// Test entry for every suite: GoogleTest's own main, plus the ANSI code page check that
// all of our text tests assume.
#include <windows.h>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (GetACP() != 936) {
        fprintf(stderr, "warning: ANSI code page is %u, not 936; run the tests through scripts/wine-run.sh\n",
                GetACP());
    }
    return RUN_ALL_TESTS();
}
