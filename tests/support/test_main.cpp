// Test entry: a QApplication exists for every test of windows (headless under
// the offscreen platform that CTest sets), so widget tests need nothing more;
// tests of window-free code run under a QCoreApplication.
// The test program gets a temporary folder and a home of its own, so nothing
// the tests write (exports saved in the temporary folder, backup folders, the
// login key, settings of the desktop) lands in the system's temporary folder
// or the real user's home; a check at the end fails the program when
// something was written outside them all the same. Every test starts on the
// system's clock.
#ifdef VARNEL_TEST_WIDGETS
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "support/outside_writes.h"
#include "platform/text/clock.h"

namespace {
// Every test starts on the system's clock, whatever the test before it fixed.
class ResetClock : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { platform::text::reset_clock(); }
};
}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // QDir::tempPath, QTemporaryDir and std::filesystem::temp_directory_path
    // all read TMPDIR.
    const QString program = argc > 0 ? QFileInfo(QFile::decodeName(argv[0])).fileName() : QStringLiteral("test");
    const testsupport::TemporaryFolder temp(program);
    if (!temp.ok()) return 1;
    QTemporaryDir home;
    if (!home.isValid()) return 1;
    const QByteArray root = QFile::encodeName(home.path());
    qputenv("HOME", root);
    qputenv("XDG_DATA_HOME", root + "/.local/share");
    qputenv("XDG_CONFIG_HOME", root + "/.config");
    qputenv("XDG_CACHE_HOME", root + "/.cache");
    QDir().mkpath(home.path() + "/runtime");
    QFile::setPermissions(home.path() + "/runtime", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", root + "/runtime");
    TestApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(temp.check());
    ::testing::UnitTest::GetInstance()->listeners().Append(new ResetClock);
    return RUN_ALL_TESTS();
}
