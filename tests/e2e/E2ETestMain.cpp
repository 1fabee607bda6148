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
    // gtest holds its lock while it reports a result, so the test's name is taken at its start.
    void OnTestStart(const ::testing::TestInfo &test) override
    {
        test_ = QString::fromUtf8(test.test_suite_name()) + u'.' + QString::fromUtf8(test.name());
    }

    void OnTestPartResult(const ::testing::TestPartResult &result) override
    {
        XDisplayHarness *display = E2EEnvironment::display();
        if (!result.failed() || !display || !QCoreApplication::instance())
            return;
        const QString folder = QStringLiteral(VELMORA_E2E_FAILURE_DIR);
        QDir().mkpath(folder);
        const QString path = QStringLiteral("%1/%2-%3.png").arg(folder, test_).arg(++count_);
        const QImage picture = display->picture();
        if (picture.save(path))
            std::fprintf(stderr, "The screen at this failure: %s\n", qPrintable(path));
        else
            std::fprintf(stderr, "No picture of the screen at this failure (%dx%d, %s)\n", picture.width(),
                         picture.height(), qPrintable(path));
    }

private:
    QString test_ = QStringLiteral("setup");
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
