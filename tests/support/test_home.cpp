#include "tests/support/test_home.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

namespace testsupport {
namespace {

std::string currentHome;

class FreshHome : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "mixora-test-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        currentHome = pattern + "/";
        setenv("MIXORA_HOME", currentHome.c_str(), 1);
    }
    void OnTestEnd(const ::testing::TestInfo& info) override
    {
        std::error_code ec;
        if (info.result()->Passed() || !std::getenv("MIXORA_KEEP_TEST_HOME"))
            std::filesystem::remove_all(currentHome, ec);
        currentHome.clear();
    }
};

}  // namespace

const std::string& testHome() { return currentHome; }

std::filesystem::path homePath(const std::string& name) { return std::filesystem::path(currentHome) / name; }

void installFreshHome() { ::testing::UnitTest::GetInstance()->listeners().Append(new FreshHome); }

}  // namespace testsupport
