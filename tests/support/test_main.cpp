// Test entry point shared by every test program: a QApplication on the
// offscreen platform and a pinned locale, so dates and amounts read the same
// on every machine.
#include "support/papeles.h"

#include <QApplication>
#include <QLocale>
#include <QStandardPaths>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Keep tests away from the user's real settings and data folders.
    QStandardPaths::setTestModeEnabled(true);
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Argentina));
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("contarios-tests"));
    // A run started by a test to play another workstation.
    if (const testsupport::Papel* papel = testsupport::papelPedido())
        return (*papel)();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
