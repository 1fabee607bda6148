#include "E2EEnvironment.h"

#include <QApplication>
#include <QDir>

#include <gtest/gtest.h>

#include <cstring>

using namespace velmora::test;

namespace {

// Saves the screen as a PNG at each failed check, so that a failure on a machine nobody watches
// can still be seen.
class PictureOnFailure : public ::testing::EmptyTestEventListener {
public:
    void OnTestPartResult(const ::testing::TestPartResult &result) override
    {
        XDisplayHarness *display = E2EEnvironment::display();
        if (!result.failed() || !display || !QCoreApplication::instance())
            return;
        const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
        const QString folder = QStringLiteral(VELMORA_E2E_FAILURE_DIR);
        QDir().mkpath(folder);
        const QString path = QStringLiteral("%1/%2.%3-%4.png")
                                 .arg(folder, QString::fromUtf8(test ? test->test_suite_name() : "setup"),
                                      QString::fromUtf8(test ? test->name() : "environment"))
                                 .arg(++count_);
        if (display->picture().save(path))
            std::fprintf(stderr, "The screen at this failure: %s\n", qPrintable(path));
    }

private:
    int count_ = 0;
};

bool onlyListing(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--gtest_list_tests") == 0)
            return true;
    }
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    // Before gtest takes its flags out of the arguments.
    const bool listing = onlyListing(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    if (listing)
        return RUN_ALL_TESTS();

    E2EEnvironment::startDisplay();
    int result = 0;
    {
        QApplication app(argc, argv);
        E2EEnvironment::startSessionBus();
        ::testing::UnitTest::GetInstance()->listeners().Append(new PictureOnFailure);
        result = RUN_ALL_TESTS();
        E2EEnvironment::stopSessionBus();
    }
    E2EEnvironment::stopDisplay();
    return result;
}
