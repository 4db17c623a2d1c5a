#pragma once
// The shut-down tests' books: the backup settings and the archives written.
#include <QDir>
#include <QStringList>

#include "books_fixture.h"
#include "platform/text/dates.h"
#include "shell/settings.h"

namespace shutdowntest {

class ShutDownBooks : public testsupport::BooksTest {
protected:
    void set_backup(const QString& key, const QString& value) { shell::write_setting("账套备份", key, value); }
    QString backup_dir() const { return run_dir_.path() + "备份/"; }
    QString today_text() const { return platform::text::ole_to_date_text(platform::text::today()); }
    QStringList archives() const { return QDir(backup_dir()).entryList({"*.zip"}); }
};

}  // namespace shutdowntest
