#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Run straight, not through CTest, the suites still get no sound card and no display.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    // Without the generated pictures, sounds and font, tests would fail far from the cause.
    struct stat st;
    if (!GTEST_FLAG_GET(list_tests) &&
        (stat(ODEN_RESOURCE_DIR "/.stamp", &st) != 0 ||
         stat(ODEN_RESOURCE_DIR "/custom-fonts/NotoSansCJKsc-Medium.otf", &st) != 0)) {
        std::fprintf(
            stderr,
            "%s: the resources in %s are not generated; run scripts/setup.sh (or tools/assets/generate) "
            "first\n",
            argv[0], ODEN_RESOURCE_DIR);
        return 1;
    }
    return RUN_ALL_TESTS();
}
