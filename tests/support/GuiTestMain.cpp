#include <QApplication>

#include <gtest/gtest.h>

// For tests of widgets and the clipboard, which need a QApplication. Tests never show a window
// on the user's screen, also when run by hand or listed by CTest without its environment.
int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
