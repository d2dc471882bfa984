#include <clocale>
#include <cstdlib>
#include <locale>

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThreadPool>
#include <QtGui/QSurfaceFormat>
#include <QtWidgets/QApplication>

#include "tests/gui/runend.h"

// The GUI tests run with an application object and a settings store of their own,
// fresh for every run, under the organisation and application names of the system.
int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    // Listing the tests needs no display.
    if (testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
    if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr &&
        std::getenv("QT_QPA_PLATFORM") == nullptr) {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }

    QTemporaryDir store;
    if (!store.isValid()) return 2;
    for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat}) {
        QSettings::setPath(format, QSettings::UserScope, store.filePath(QStringLiteral("user")));
        QSettings::setPath(format, QSettings::SystemScope, store.filePath(QStringLiteral("system")));
    }
    QCoreApplication::setOrganizationName(QStringLiteral("KOLM"));
    QCoreApplication::setApplicationName(QStringLiteral("Serivo"));

    // The image views draw with fixed-function OpenGL: every context is a
    // compatibility-profile one, chosen before the application object exists.
    QSurfaceFormat format;
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    QSurfaceFormat::setDefaultFormat(format);

    // The application object is never destroyed: the display connection then stays
    // open to the end, and with it the GL driver, so the leak check at the end can still
    // name the driver's frames (its own allocations are suppressed by library name).
    new QApplication(argc, argv);
    // The pooled threads (the raster paint engine's) stay parked to the end rather than
    // ending after an idle time, which could fall in the leak check.
    QThreadPool::globalInstance()->setExpiryTimeout(-1);
    // The application object takes the environment's locale; text stays classic.
    std::setlocale(LC_ALL, "C");
    std::locale::global(std::locale::classic());
    const int result = RUN_ALL_TESTS();
    runend::checkLeaks();
    return result;
}
