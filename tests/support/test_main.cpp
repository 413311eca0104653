// The shared main of every test program: a QApplication on the offscreen platform with a
// screen wide enough for the 929 x 600 skin, and a fresh MIXORA_HOME for every test.
#include <gtest/gtest.h>

#include <QApplication>

#include <cstdlib>
#include <string>

namespace testsupport { void installFreshHome(); }

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (!platform || std::string(platform) == "offscreen")
        setenv("QT_QPA_PLATFORM", "offscreen:configfile=" MIXORA_OFFSCREEN_CONFIG, 1);
    if (!std::getenv("MIXORA_AUDIO"))
        setenv("MIXORA_AUDIO", "virtual", 1);
    QApplication app(argc, argv);
    testsupport::installFreshHome();
    return RUN_ALL_TESTS();
}
