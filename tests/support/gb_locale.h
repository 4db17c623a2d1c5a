#pragma once
// A Chinese locale whose encoding is not UTF-8 (zh_CN.GB2312), for tests of
// texts the system gives in the user's encoding. The machine need not have
// it: it is made once per test program into the temporary folder with
// localedef, and LOCPATH points the C library at it. LocaleScope switches
// the program's locale to it and back.
#include <clocale>
#include <cstdlib>
#include <string>

#include <QDir>
#include <QFile>
#include <QProcess>

namespace testsupport {

inline constexpr const char* kGbLocale = "zh_CN.GB2312";

// Whether the locale can be used (made now when it was not yet).
inline bool gb_locale_ready() {
    static const bool ready = [] {
        const QString folder = QDir::tempPath() + QStringLiteral("/locales");
        QDir().mkpath(folder);
        const int made = QProcess::execute(QStringLiteral("localedef"),
                                           {QStringLiteral("-f"), QStringLiteral("GB2312"), QStringLiteral("-i"),
                                            QStringLiteral("zh_CN"), folder + QStringLiteral("/") + kGbLocale});
        // localedef says 1 for warnings it still wrote the locale after.
        if (made != 0 && made != 1) return false;
        ::setenv("LOCPATH", QFile::encodeName(folder).constData(), 1);
        const std::string before = std::setlocale(LC_ALL, nullptr);
        const bool usable = std::setlocale(LC_ALL, kGbLocale) != nullptr;
        std::setlocale(LC_ALL, before.c_str());
        return usable;
    }();
    return ready;
}

// The program's locale set to `name` while the scope lives.
class LocaleScope {
public:
    explicit LocaleScope(const char* name) : before_(std::setlocale(LC_ALL, nullptr)) {
        ok_ = std::setlocale(LC_ALL, name) != nullptr;
    }
    ~LocaleScope() { std::setlocale(LC_ALL, before_.c_str()); }
    LocaleScope(const LocaleScope&) = delete;
    LocaleScope& operator=(const LocaleScope&) = delete;
    bool ok() const { return ok_; }

private:
    std::string before_;
    bool ok_ = false;
};

}  // namespace testsupport
