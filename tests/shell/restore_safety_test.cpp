// Restores that a kill interrupts, archives that are no backup of this
// program, and set folders that are no year folder.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <vector>
#include <unistd.h>

#include "books_fixture.h"
#include "platform/db/jet_functions.h"
#include "platform/text/clock.h"
#include "platform/zip/staging.h"
#include "platform/zip/zip.h"
#include "shell/backup.h"
#include "shell/carried_forward.h"
#include "shell/compaction.h"
#include "shell/interrupted_work.h"
#include "shell/set_delete.h"
#include "sets_test_support.h"
#include "shell/set_hold.h"
#include "shell/settings.h"
#include "support/bounded_child.h"
#include "support/journal_files.h"
#include "support/power_cut.h"
#include "../platform/zip/crafted_archives.h"
#include "support/hostile_declarations.h"
#include "../platform/zip/test_files.h"

#if defined(__SANITIZE_ADDRESS__)
#define VARNEL_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VARNEL_ADDRESS_SANITIZER 1
#endif
#endif

using namespace shell;
namespace fs = std::filesystem;

namespace {

fs::path to_path(const QString& path) { return fs::path(path.toStdString()); }

std::map<std::string, std::string> snapshot(const fs::path& dir) {
    std::map<std::string, std::string> tree;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        tree[fs::relative(e.path(), dir).string()] = e.is_directory() ? "<folder>" : testfiles::read_file(e.path());
    return tree;
}

// Everything in Kvdata/data, hidden entries included.
QStringList data_entries() {
    return QDir(data_folder_path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

void run_sql(const fs::path& database, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(database.c_str(), &db), SQLITE_OK);
    sqlite3_create_collation(db, "GBK", SQLITE_UTF8, nullptr, platform::db::gbk_collation);
    char* message = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &message);
    EXPECT_EQ(rc, SQLITE_OK) << sql << ": " << (message ? message : "");
    sqlite3_free(message);
    sqlite3_close(db);
}

class RestoreSafetyTest : public testsupport::BooksTest {
protected:
    void SetUp() override {
        make_year_folder();
        add_parameter_row();
        add_ledger_row("2015-03-02", "库存现金", 100, 0);
        books.close();
        // Enough files that removing a folder takes a moment to interrupt.
        for (int i = 0; i < 60; ++i)
            testfiles::write_file(set_dir() / "附件" / ("凭证" + std::to_string(i) + ".txt"), std::string(3000, 'a' + i % 26));
        today = platform::text::today();
        // The books a restore replaces are kept here.
        write_backup_folder_setting(keep_dir());
    }

    fs::path set_dir() const { return to_path(set_folder_path(kFolder)); }
    QString backup_dir() const { return platform::run_dir() + QStringLiteral("备份"); }
    QString keep_dir() const { return platform::run_dir() + QStringLiteral("恢复前"); }
    // The archives a restore kept in `folder`, by name.
    static QStringList kept_archives(const QString& folder) {
        QStringList kept;
        for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name))
            if (name.contains(QStringLiteral("[恢复前]-")) && name.endsWith(QStringLiteral(".zip"))) kept << name;
        return kept;
    }
    // The content of an archive, unpacked into scratch()/label.
    std::map<std::string, std::string> unpacked(const QString& archive, const std::string& label) {
        const fs::path into = scratch() / label;
        fs::remove_all(into);
        std::string why;
        EXPECT_TRUE(platform::zip::extract_to_folder(to_path(archive), into, &why)) << why;
        return snapshot(into);
    }
    QString archive() const { return backup_archive_path(backup_dir(), kFolder, today); }
    fs::path scratch() const { return to_path(platform::run_dir()) / "scratch"; }

    // An archive of the year folder `folder` as it is now, with `change`
    // made to a copy of it first (left in scratch()/label), named `file`
    // (else "<label>.zip").
    QString archive_of_changed_set(const std::string& label, const std::function<void(const fs::path&)>& change,
                                   const std::string& file = "", const QString& folder = kFolder) {
        const fs::path copy = scratch() / label;
        fs::create_directories(copy.parent_path());
        fs::copy(to_path(set_folder_path(folder)), copy, fs::copy_options::recursive);
        change(copy / "vnzb.vk");
        const fs::path zip = scratch() / (file.empty() ? label + ".zip" : file);
        std::string why;
        EXPECT_TRUE(platform::zip::compress_folder(copy, zip, &why)) << why;
        return QString::fromStdString(zip.string());
    }

    platform::text::OleDate today = 0;
};

// A database in the archive that is not shaped like the template is refused
// before any connection opens it, and the set stays exactly as it was.
TEST_F(RestoreSafetyTest, DatabasesNotShapedLikeTheTemplateAreRefused) {
    // sql: run on a copy of the set's database; problem: part of the message
    std::vector<testsupport::HostileDeclaration> cases = {
        {"other-schema", "drop table 会计科目; create table 会计科目(x);", "数据表 会计科目 缺少列"},
        {"missing-table", "drop table 凭证库;", "缺少数据表 凭证库"},
        {"no-tables",
         "drop table 会计科目; drop table 凭证库; drop table 明细账; drop table 用户; drop table 基本信息;",
         "缺少数据表"},
        {"trigger", "create trigger 清空 after insert on 凭证库 begin delete from 会计科目; end;",
         "触发器 清空"},
        {"recursive-verifier",
         "drop table __password_verifier; create view __password_verifier(salt, digest) as "
         "with recursive r(n) as (select 1 union all select n+1 from r) select n, n from r;",
         "不是数据表"},
        {"extra-view", "create view 科目视图 as select * from 会计科目;", "视图 科目视图"},
        {"check-constraint",
         "PRAGMA writable_schema=ON; update sqlite_master set sql=replace(sql, '权限 INTEGER DEFAULT 0', "
         "'权限 INTEGER DEFAULT 0 CHECK (权限 < 0)') where name='用户';",
         "数据表 用户 的定义与模板不同"},
        {"unknown-collation",
         "PRAGMA writable_schema=ON; update sqlite_master set sql=replace(sql, '用户名 TEXT COLLATE GBK', "
         "'用户名 TEXT COLLATE 甲乙') where name='用户';",
         "数据表 用户 的定义与模板不同"},
    };
    cases.insert(cases.end(), std::begin(testsupport::kHostileDeclarations),
                 std::end(testsupport::kHostileDeclarations));
    const auto before = snapshot(set_dir());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const QString zip = archive_of_changed_set(c.label, [&](const fs::path& db) { run_sql(db, c.sql); });
        bool swapped = false;
        QString why;
        const auto started = std::chrono::steady_clock::now();
        EXPECT_FALSE(restore_set(zip, kFolder, [&] { swapped = true; }, &why));
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
        EXPECT_TRUE(why.contains("不是本系统的账套")) << why.toStdString();
        EXPECT_TRUE(why.contains(QString::fromUtf8(c.problem))) << why.toStdString();
        EXPECT_FALSE(swapped);
        EXPECT_EQ(snapshot(set_dir()), before);
        EXPECT_EQ(data_entries(), QStringList{kFolder});
    }
    // The unchanged copy passes the same road.
    const QString good = archive_of_changed_set("good", [](const fs::path&) {});
    QString why;
    EXPECT_TRUE(restore_set(good, kFolder, {}, &why)) << why.toStdString();
    EXPECT_EQ(snapshot(set_dir()), before);
}

// The bytes of the address space the process takes now.
std::uint64_t address_space_now() {
    unsigned long long pages = 0;
    if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%llu", &pages) != 1) pages = 0;
        std::fclose(statm);
    }
    return pages * std::uint64_t(sysconf(_SC_PAGESIZE));
}

// 1000 entries whose names are as long and deep as names may be, each step
// its own folder: the most bookkeeping of paths an accepted archive asks for.
std::string widest_names() {
    crafted::Builder b;
    b.add(crafted::stored("vnzb.vk", "db"));
    const std::string short_name = "x";
    for (int i = 1; i < int(platform::zip::kMaxEntries); ++i) {
        std::string name;
        for (size_t depth = 1; depth < platform::zip::kMaxNameDepth; ++depth) {
            char step[32];
            std::snprintf(step, sizeof step, "%04d-%02zu-ssssss/", i, depth);
            name += step;
        }
        name += std::string(platform::zip::kMaxNameBytes - name.size(), 'z');
        const crafted::Entry e = crafted::stored(name, "");
        b.central(e, b.local(e, &short_name));
    }
    return b.finish();
}

// Eight names of 64 KB, "a/" repeated, once took a gigabyte each before any
// check and threw std::bad_alloc out of the restore. In a child process whose
// address space may grow by 64 MiB only, the restore refuses them, and
// inspecting the widest archive within the bounds succeeds.
TEST_F(RestoreSafetyTest, LongNamesAreRefusedInLittleMemory) {
#ifdef VARNEL_ADDRESS_SANITIZER
    GTEST_SKIP() << "the address sanitizer's shadow memory does not fit an address-space limit";
#endif
    const fs::path long_names = scratch() / "long-names.zip";
    testfiles::write_file(long_names, crafted::long_names(8, 65535));
    const fs::path widest = scratch() / "widest.zip";
    testfiles::write_file(widest, widest_names());
    const auto before = snapshot(set_dir());

    const pid_t child = fork();
    if (child == 0) {
        const rlimit limit{address_space_now() + (64 << 20), RLIM_INFINITY};
        if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(10);
        int failed = 0;
        try {
            QString why;
            bool swapped = false;
            if (restore_set(QString::fromStdString(long_names.string()), kFolder, [&] { swapped = true; }, &why) ||
                swapped || !why.contains("过长的名称"))
                failed |= 1;
            std::string error;
            const auto listed = platform::zip::inspect(widest, &error);
            if (!listed || listed->size() != platform::zip::kMaxEntries) failed |= 2;
        } catch (...) {
            failed |= 4;
        }
        _exit(failed);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the long names were not refused, 2: the widest archive was, 4: an exception left them";
    EXPECT_EQ(snapshot(set_dir()), before);
    EXPECT_EQ(data_entries(), QStringList{kFolder});
}

// Backup and restore take the set folder only as one folder directly inside
// Kvdata/data: "..", ".", an empty name or a path are refused before
// anything is read, made or replaced.
TEST_F(RestoreSafetyTest, BackupAndRestoreRefuseFoldersThatAreNoYearFolder) {
    ASSERT_TRUE(back_up_set(kFolder, backup_dir(), today));
    const QString other_backups = platform::run_dir() + QStringLiteral("别处");
    const auto run_before = snapshot(to_path(platform::run_dir()));
    for (const QString& folder : {QStringLiteral(".."), QStringLiteral("."), QString(), QStringLiteral("../data"),
                                 QStringLiteral("测试公司(2015)/附件"), QStringLiteral("/tmp")}) {
        SCOPED_TRACE(folder.toStdString());
        QString why;
        EXPECT_FALSE(back_up_set(folder, other_backups, today, &why));
        EXPECT_FALSE(why.isEmpty());
        bool swapped = false;
        EXPECT_FALSE(restore_set(archive(), folder, [&] { swapped = true; }, &why));
        EXPECT_FALSE(swapped);
        EXPECT_EQ(snapshot(to_path(platform::run_dir())), run_before);
        EXPECT_FALSE(QFileInfo::exists(other_backups));
    }
}

// An archive of another year's books never replaces this year's: refused,
// naming both years, before anything changes; so are books without an open
// period (the year would open in no month of it). Another company's books
// of the year, or another set's of the same company, are restored only when
// the person says so, the question naming both; a caller with no question to
// ask restores neither. The year's own archive, whatever its date, restores
// as ever, also beside another set's later year (no later year of its own).
TEST_F(RestoreSafetyTest, AnotherYearsBooksAreRefusedAndAnotherCompanysOrSetsAsked) {
    enum Reply { yes, no, none };  // none: the caller has no question to ask
    const struct Case {
        const char* label;
        const char* sql;  // made of a copy of the year's books
        Reply answer;     // to the question, when one comes
        const char* asked;      // part of the question; "" when none may come
        bool restored;
        const char* words;      // part of the refusal
        const char* file = "";  // the archive's name, when it matters
        const char* beside = "";  // another year folder in Kvdata/data meanwhile
    } cases[] = {
        {"the year before", "update 基本信息 set 启用日期='2014-11-01', 会计期间='2014-12-01'", yes, "", false,
         "所选备份中是 2014 年度的账簿，而【测试公司(2015)】是 2015 年度的账套"},
        {"the year after", "update 基本信息 set 启用日期='2016-01-01', 会计期间='2016-01-01'", yes, "", false,
         "2016 年度的账簿"},
        {"no period", "update 基本信息 set 会计期间=NULL", yes, "", false,
         "无法读出所选备份中账簿的年度，它不能作为【测试公司(2015)】的备份恢复"},
        {"an empty period", "update 基本信息 set 会计期间=''", yes, "", false, "无法读出所选备份中账簿的年度"},
        {"another company, No", "update 基本信息 set 单位名称='乙公司'", no,
         "所选备份中是【乙公司】的账簿，而【测试公司(2015)】是【测试公司】的账套", false, "没有恢复"},
        {"another company, no question to ask", "update 基本信息 set 单位名称='乙公司'", none, "", false,
         "所选备份中是【乙公司】的账簿，不是【测试公司(2015)】（【测试公司】）的，没有恢复"},
        {"another company, a name of any length",
         "update 基本信息 set 单位名称='丙'||char(10)||replace(hex(zeroblob(50000)),'0','丙')", no,
         "所选备份中是【丙 丙丙", false, "丙丙…】"},
        {"another set of the company, by its start", "update 基本信息 set 启用日期='2015-03-01'", no,
         "所选备份中是另一个账套的账簿（其启用日期是2015年3月1日，本账套的是2015年1月1日），不是【测试公司(2015)】的",
         false, "不是【测试公司(2015)】的，没有恢复"},
        {"another set by the archive's name, no question to ask", "update 明细账 set 借方=70", none, "", false,
         "所选备份中是另一个账套的账簿（备份文件名表明它是账套【测试公司二账】的），不是【测试公司(2015)】的",
         "测试公司二账(2015)-20150301.zip"},
        {"the year's own beside another set's later year, no question to ask", "update 明细账 set 借方=90", none, "",
         true, "", "测试公司(2015)-20150302.zip", "乙公司(2016)"},
        {"the year's own, older", "update 明细账 set 借方=80", yes, "", true, "", "测试公司(2015)-20150301.zip"},
        {"another company, Yes", "update 基本信息 set 单位名称='乙公司'", yes, "【乙公司】", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        QStringList entries{kFolder};
        if (*c.beside) {
            ASSERT_TRUE(run_dir_.make_year_folder(QString::fromUtf8(c.beside)));
            entries << QString::fromUtf8(c.beside);
        }
        const auto before = snapshot(set_dir());
        const QString zip =
            archive_of_changed_set(c.label, [&](const fs::path& db) { run_sql(db, c.sql); }, c.file);
        QStringList asked;
        bool swapped = false;
        QString why;
        const RestoreQuestion ask = [&](const QString& question) {
            asked << question;
            return c.answer == yes;
        };
        EXPECT_EQ(restore_set(zip, kFolder, [&] { swapped = true; }, &why, c.answer == none ? RestoreQuestion{} : ask),
                  c.restored)
            << why.toStdString();
        EXPECT_EQ(swapped, c.restored);
        EXPECT_EQ(asked.size(), *c.asked ? 1 : 0);
        if (*c.asked) {
            EXPECT_TRUE(asked.value(0).contains(QString::fromUtf8(c.asked))) << asked.value(0).toStdString();
            // Whatever name the archive holds, the question stays a few lines.
            EXPECT_LT(asked.value(0).size(), 300);
            EXPECT_FALSE(asked.value(0).contains(u'\n'));
        }
        if (!c.restored) {
            EXPECT_TRUE(why.contains(QString::fromUtf8(c.words))) << why.toStdString();
            EXPECT_EQ(snapshot(set_dir()), before);
        }
        QStringList left = data_entries();
        left.sort();
        entries.sort();
        EXPECT_EQ(left, entries);
        if (*c.beside) fs::remove_all(to_path(set_folder_path(QString::fromUtf8(c.beside))));
    }
    // The books now hold what the last archive held: the company's name and
    // the year's own older figure.
    platform::db::Connection c;
    ASSERT_TRUE(connect_data_set(c, kFolder));
    platform::db::Recordset rs(c);
    ASSERT_TRUE(rs.open("select 单位名称, (select sum(借方) from 明细账) as 借方 from 基本信息"));
    QString company;
    double debit = 0;
    rs.read_text("单位名称", company);
    rs.read_double("借方", debit);
    EXPECT_EQ(company, "乙公司");
    EXPECT_EQ(debit, 80);
}

// ---- interrupted restores -------------------------------------------------

int g_step_pipe = -1;
const char* g_pause_at = nullptr;
void report_step(const char* step) {
    if (std::strcmp(step, "staged") == 0) (void)!write(g_step_pipe, "s", 1);
    if (g_pause_at && std::strcmp(step, g_pause_at) == 0) {
        (void)!write(g_step_pipe, "p", 1);
        pause();
    }
}
// The leftovers of every kind of interrupted work are finished or undone.
TEST_F(RestoreSafetyTest, TheNextStartFinishesOrUndoesInterruptedWork) {
    const fs::path data = set_dir().parent_path();
    const auto whole = snapshot(set_dir());
    const auto make = [&](const std::string& name, const std::string& content) {
        testfiles::write_file(data / name / "vnzb.vk", content);
    };
    // An old two-step swap cut between its renames: only the hidden old copy.
    fs::rename(set_dir(), data / ".测试公司(2015).old-0123456789ab");
    make(".测试公司(2015).restore-00000000000a", "half unpacked");
    // Another set whose swap was done: its old copy is left over.
    testfiles::write_file(data / "乙公司(2015)" / "vnzb.vk", "new books");
    make(".乙公司(2015).old-00000000000b", "old content");
    make(".乙公司(2015).discard-00000000000c", "being removed");
    // A deletion cut short, and a year-end copy never put in place.
    write_setting("账套备份", "丙公司(2014)", "2015年1月1日");
    make(".丙公司(2014).deleting-00000000000d", "deleted year");
    make(".乙公司(2016).copy-00000000000e", "next year");
    testfiles::write_file(data / ".甲.zip.part-00000000000f", "part");
    // Not ours: left alone.
    make(".留着", "user's");
    make(".乙公司(2015).restore-xyz", "odd name");

    const QStringList handled = finish_interrupted_work(data_folder_path());
    EXPECT_EQ(handled.size(), 7) << handled.join(' ').toStdString();
    EXPECT_EQ(snapshot(set_dir()), whole);
    EXPECT_EQ(testfiles::read_file(data / "乙公司(2015)" / "vnzb.vk"), "new books");
    QStringList expected{kFolder, "乙公司(2015)", ".留着", ".乙公司(2015).restore-xyz"};
    QStringList entries = data_entries();
    expected.sort();
    entries.sort();
    EXPECT_EQ(entries, expected);
    EXPECT_EQ(read_setting("账套备份", "丙公司(2014)"), "");
    EXPECT_TRUE(finish_interrupted_work(data_folder_path()).isEmpty());
}

// A power cut at any moment of a restore (right after each flush: what is
// on the disk changes only there) leaves, after the next start, the set as
// it was or as the archive holds it, its subfolders whole, and nothing
// beside it; and once the set shows the archive's content, the archive
// keeping the books it replaced is there, whole.
TEST_F(RestoreSafetyTest, APowerCutAtAnyMomentOfARestoreLeavesTheSetBeforeOrAfter) {
    // A few files in a subfolder: a cut after each of their flushes too.
    fs::remove_all(set_dir() / "附件");
    for (int i = 0; i < 3; ++i) testfiles::write_file(set_dir() / "附件" / ("凭证" + std::to_string(i) + ".txt"), "附");
    ASSERT_TRUE(back_up_set(kFolder, backup_dir(), today));
    const auto new_content = snapshot(set_dir());
    testfiles::write_file(set_dir() / "附件" / "凭证0.txt", "改过的");
    testfiles::write_file(set_dir() / "多余" / "新.txt", "新");
    const auto old_content = snapshot(set_dir());
    // The kept archive goes to a backup folder under the same watch.
    const fs::path data = set_dir().parent_path(), kvdata = data.parent_path(), pristine = scratch() / "Kvdata";
    const QString keep = QString::fromStdString((kvdata / "备份").string());
    write_backup_folder_setting(keep);
    fs::create_directories(scratch());
    fs::copy(kvdata, pristine, fs::copy_options::recursive);
    for (int after = 0;; ++after) {
        SCOPED_TRACE(after);
        ASSERT_LT(after, 1000);
        fs::remove_all(kvdata);
        fs::copy(pristine, kvdata, fs::copy_options::recursive);
        const testsupport::CutEnd end =
            testsupport::run_cut_after(kvdata, after, [&] { restore_set(archive(), kFolder, {}); });
        ASSERT_NE(end, testsupport::CutEnd::failed);
        finish_interrupted_work(data_folder_path());
        const auto left = snapshot(set_dir());
        EXPECT_EQ(data_entries(), QStringList{kFolder});
        const QStringList kept = kept_archives(keep);
        EXPECT_LE(kept.size(), 1);
        if (left == new_content) {
            EXPECT_EQ(kept.size(), 1) << "the books replaced are lost";
        }
        // A kept archive that shows under its name is whole.
        if (!kept.isEmpty()) {
            EXPECT_TRUE(unpacked(keep + "/" + kept[0], "kept") == old_content);
        }
        if (end == testsupport::CutEnd::ended) {
            EXPECT_EQ(left, new_content) << "a cut after the restore returned";
            break;
        }
        EXPECT_TRUE(left == old_content || left == new_content);
    }
}

// A power cut at any moment of 新建 (right after each flush) leaves, after
// the next start, the new set whole (its 基本信息 row and its supervisor,
// whose password logs in) or gone, its name free for 新建 again, and nothing
// hidden beside it. Reported made, it is whole before any repair.
TEST_F(RestoreSafetyTest, APowerCutAtAnyMomentOfANewSetLeavesItWholeOrGone) {
    const NewSetInput in = setstest::new_set_input("新账", 2015);
    const QString folder = new_set_folder(in);
    const auto expect_whole = [&] {
        Connection c;
        ASSERT_TRUE(connect_data_set(c, folder));
        EXPECT_EQ(read_set_parameters(c).company, "新账公司");
        const UserRow supervisor = read_user(c, "主管");
        EXPECT_TRUE(supervisor.found);
        EXPECT_EQ(supervisor.role, 1);
        EXPECT_TRUE(password_matches("Pw 1", supervisor.password));
        EXPECT_EQ(user_names(c), QStringList{"主管"});
    };
    // Hold files a cut leaves are taken again; they are no part of a set.
    const auto entries = [] {
        QStringList left = data_entries();
        left.removeIf([](const QString& name) { return name.endsWith(".hold"); });
        left.sort();
        return left;
    };
    const fs::path data = to_path(data_folder_path()), pristine = scratch() / "data";
    fs::create_directories(scratch());
    fs::copy(data, pristine, fs::copy_options::recursive);
    QStringList both{kFolder, folder};
    both.sort();
    int whole = 0, gone = 0;
    for (int after = 0;; ++after) {
        SCOPED_TRACE(after);
        ASSERT_LT(after, 200);
        fs::remove_all(data);
        fs::copy(pristine, data, fs::copy_options::recursive);
        const testsupport::CutEnd end = testsupport::run_cut_after(data, after, [&] { create_account_set(in); });
        ASSERT_NE(end, testsupport::CutEnd::failed);
        if (end == testsupport::CutEnd::ended) {
            EXPECT_EQ(entries(), both) << "a cut after 新建 returned";
            expect_whole();
            break;
        }
        finish_interrupted_work(data_folder_path());
        if (entries().contains(folder)) {
            ++whole;
        } else {
            ++gone;
            EXPECT_EQ(entries(), QStringList{kFolder});
            EXPECT_EQ(new_set_refusal(in).text, "");
            ASSERT_EQ(create_account_set(in), NewSetResult::created);
        }
        EXPECT_EQ(entries(), both);
        expect_whole();
    }
    EXPECT_GT(whole, 0);
    EXPECT_GT(gone, 0);
}

// 新建 killed part way, then the next start's repair. Killed at its first
// write, the set holds the template's tables and nothing of its own (no
// 基本信息 row, no supervisor): the data folder holds only what it held
// before and the name stays free. Killed between the claim of its name and
// the rename over it (a file system whose rename takes no flags), it leaves
// an empty folder under the name and the set whole beside it: the next start
// gives the set its name.
TEST_F(RestoreSafetyTest, ANewSetKilledPartWayIsClearedOrNamedByTheNextStart) {
    const NewSetInput in = setstest::new_set_input("新账", 2015);
    const QString folder = new_set_folder(in);
    const fs::path target = to_path(set_folder_path(folder));
    // Hidden entries included: the repair leaves no staging and no hold file.
    const auto entries = [] {
        QStringList left = data_entries();
        left.sort();
        return left;
    };
    const QStringList before = entries();
    const struct {
        const char* label;
        void (*kill_in_child)();
        bool named;
    } cases[] = {
        {"at its first write",
         [] {
             { const ProgramHold once(kFolder); }  // the hold's guard installed first, so this one stays
             platform::db::set_write_guard([](const QString&) -> QString {
                 raise(SIGKILL);
                 return {};
             });
         },
         false},
        {"at the claim of its name",
         [] {
             platform::zip::set_naming_limits(1);
             platform::zip::set_step_hook([](const char* step) {
                 if (std::strcmp(step, "claimed") == 0) raise(SIGKILL);
             });
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const pid_t child = fork();
        if (child == 0) {
            c.kill_in_child();
            create_account_set(in);
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "killed " << c.label;
        // The set being made stands hidden beside the others.
        const QStringList killed = entries();
        EXPECT_TRUE(std::any_of(killed.begin(), killed.end(),
                                [&](const QString& name) { return name.startsWith("." + folder + ".new-"); }))
            << killed.join(' ').toStdString();
        if (c.named) ASSERT_TRUE(fs::is_directory(target) && fs::is_empty(target));
        finish_interrupted_work(data_folder_path());
        if (!c.named) {
            EXPECT_EQ(entries(), before);
            EXPECT_FALSE(fs::exists(fs::symlink_status(target)));
            continue;
        }
        Connection made;
        ASSERT_TRUE(connect_data_set(made, folder));
        EXPECT_EQ(read_set_parameters(made).company, "新账公司");
        EXPECT_EQ(user_names(made), QStringList{"主管"});
        made.close();
        QStringList expected = before;
        expected << folder;
        expected.sort();
        EXPECT_EQ(entries(), expected);
    }
}

// A name another takes while 新建 builds the set is never written over:
// the set is refused as named already, and what took the name stays as it
// was, with nothing of the new set beside it.
TEST_F(RestoreSafetyTest, ANewSetNeverTakesTheNameOfWhatAppearedMeanwhile) {
    static fs::path target;
    target = to_path(data_folder_path()) / "新账(2015)";
    // A write's check comes while the set is being built.
    { const ProgramHold once(kFolder); }
    platform::db::set_write_guard([](const QString&) {
        if (!fs::exists(target)) testfiles::write_file(target / "别人的.txt", "别人的");
        return QString();
    });
    const NewSetResult result = create_account_set(setstest::new_set_input("新账", 2015));
    platform::db::set_write_guard(&check_hold_before_write);
    EXPECT_EQ(result, NewSetResult::name_taken);
    const auto left_there = snapshot(target);
    EXPECT_EQ(left_there.size(), 1u);
    EXPECT_TRUE(left_there.contains("别人的.txt") && left_there.at("别人的.txt") == "别人的");
    QStringList left = data_entries(), expected{kFolder, "新账(2015)"};
    left.sort();
    expected.sort();
    EXPECT_EQ(left, expected);
}

// In a data folder that several OS users share, what one of them makes or
// replaces stays open to the others whatever that user's umask (077 here,
// which lets no one else in): a restored year keeps its folder's and its
// database's permissions (their owner's, the restoring user's, made full),
// a compacted database its own, and a new set's folder takes the data
// folder's, its database those less the execute bits.
TEST_F(RestoreSafetyTest, WhatARestoreACompactionOrANewSetPutsInPlaceIsAsOpenAsBefore) {
    ASSERT_TRUE(back_up_set(kFolder, backup_dir(), today));
    const fs::path data = set_dir().parent_path(), database = set_dir() / "vnzb.vk";
    const auto mode = [](const fs::path& path) {
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0 ? QString::number(st.st_mode & 07777, 8) : QString("none");
    };
    ASSERT_EQ(::chmod(data.c_str(), 0775), 0);
    ASSERT_EQ(::chmod(set_dir().c_str(), 0750), 0);
    ASSERT_EQ(::chmod(database.c_str(), 0640), 0);
    struct UmaskFor {
        const mode_t before = ::umask(077);
        ~UmaskFor() { ::umask(before); }
    } shut;
    QString why;
    ASSERT_TRUE(restore_set(archive(), kFolder, {}, &why)) << why.toStdString();
    EXPECT_EQ(mode(set_dir()), "750");
    EXPECT_EQ(mode(database), "640");
    // Its owner, the user who restores, may always fill and write them.
    ASSERT_EQ(::chmod(database.c_str(), 0444), 0);
    ASSERT_EQ(::chmod(set_dir().c_str(), 0555), 0);
    ASSERT_TRUE(restore_set(archive(), kFolder, {}, &why)) << why.toStdString();
    EXPECT_EQ(mode(set_dir()), "755");
    EXPECT_EQ(mode(database), "644");

    ASSERT_EQ(::chmod(database.c_str(), 0660), 0);
    ASSERT_EQ(compact_access_database(year_database_path(kFolder), database_password(), true, &why), 0);
    EXPECT_EQ(mode(database), "660");

    const NewSetInput in = setstest::new_set_input("新账", 2015);
    ASSERT_EQ(create_account_set(in), NewSetResult::created);
    EXPECT_EQ(mode(to_path(set_folder_path(new_set_folder(in)))), "775");
    EXPECT_EQ(mode(to_path(year_database_path(new_set_folder(in)))), "664");
}

// Books the start cannot put back are never removed: a year moved aside
// whose name now holds something else stays, with the restore's copy beside
// it, and the start says so naming both. An empty folder under the year's
// name (a claim killed between its two steps) is no obstacle.
TEST_F(RestoreSafetyTest, TheNextStartKeepsWhatItCannotPutBack) {
    const fs::path data = set_dir().parent_path();
    const auto whole = snapshot(set_dir());
    const auto make = [&](const std::string& name, const std::string& content) {
        testfiles::write_file(data / name / "vnzb.vk", content);
    };
    // The set's year moved aside, its name claimed by an empty folder.
    fs::rename(set_dir(), data / ".测试公司(2015).old-0123456789ab");
    fs::create_directory(set_dir());
    // Another year moved aside, a file standing under its name.
    make(".乙公司(2015).old-00000000000b", "乙's books");
    make(".乙公司(2015).restore-00000000000c", "乙's restored copy");
    testfiles::write_file(data / "乙公司(2015)", "not a year");

    QStringList kept;
    finish_interrupted_work(data_folder_path(), &kept);
    EXPECT_EQ(snapshot(set_dir()), whole);
    EXPECT_EQ(testfiles::read_file(data / ".乙公司(2015).old-00000000000b" / "vnzb.vk"), "乙's books");
    EXPECT_EQ(testfiles::read_file(data / ".乙公司(2015).restore-00000000000c" / "vnzb.vk"), "乙's restored copy");
    EXPECT_EQ(testfiles::read_file(data / "乙公司(2015)"), "not a year");
    ASSERT_EQ(kept.size(), 2) << kept.join('\n').toStdString();
    EXPECT_TRUE(kept[0].contains("【乙公司(2015)】") && kept[0].contains(".乙公司(2015).old-00000000000b") &&
                kept[0].contains("没有删除"))
        << kept[0].toStdString();
    EXPECT_TRUE(kept[1].contains(".乙公司(2015).restore-00000000000c")) << kept[1].toStdString();
    // Every start says it again until someone has seen to it.
    kept.clear();
    finish_interrupted_work(data_folder_path(), &kept);
    EXPECT_EQ(kept.size(), 2);
}

// A restore killed at any moment around the swap leaves, after the next
// start, the year folder whole with its old or its new content, and no
// hidden copy. The kills fall at seeded moments from the end of unpacking
// to the end of the restore, and at the steps themselves: just before the
// swap, and on a file system whose rename takes no flags (a network share,
// a FUSE mount) between the two renames that stand in for the exchange,
// with the year moved aside and the restored copy beside it.
TEST_F(RestoreSafetyTest, ARestoreKilledAroundTheSwapLeavesTheFolderWhole) {
    ASSERT_TRUE(back_up_set(kFolder, backup_dir(), today));
    const auto new_content = snapshot(set_dir());
    testfiles::write_file(set_dir() / "附件" / "凭证0.txt", "改过的");
    testfiles::write_file(set_dir() / "多余" / "新.txt", "新");
    const auto old_content = snapshot(set_dir());
    const fs::path pristine = scratch() / "pristine";
    fs::create_directories(scratch());
    fs::copy(set_dir(), pristine, fs::copy_options::recursive);

    // One restore: the child reports "staged" (the copy unpacked, checked and
    // flushed) and goes on, or waits at the step `pause_at`; the parent
    // kills it `delay` after the report (never, when negative). The time
    // from the report to the end when not killed.
    const auto restore_once = [&](std::chrono::microseconds delay,
                                  const char* pause_at = nullptr) -> std::chrono::microseconds {
        int fds[2];
        EXPECT_EQ(pipe(fds), 0);
        const pid_t child = fork();
        if (child == 0) {
            close(fds[0]);
            g_step_pipe = fds[1];
            g_pause_at = pause_at;
            platform::zip::set_step_hook(report_step);
            const bool ok = restore_set(archive(), kFolder, {});
            (void)!write(fds[1], ok ? "d" : "f", 1);
            _exit(0);
        }
        close(fds[1]);
        char byte = 0;
        EXPECT_EQ(read(fds[0], &byte, 1), 1);
        EXPECT_EQ(byte, 's');
        const auto staged = std::chrono::steady_clock::now();
        std::chrono::microseconds took{0};
        if (delay.count() >= 0) {
            // Killed where it waits, once it got there.
            if (pause_at) {
                EXPECT_EQ(read(fds[0], &byte, 1), 1);
                EXPECT_EQ(byte, 'p');
            }
            std::this_thread::sleep_for(delay);
            kill(child, SIGKILL);
        } else {
            EXPECT_EQ(read(fds[0], &byte, 1), 1);
            EXPECT_EQ(byte, 'd');
            took = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - staged);
        }
        int status = 0;
        waitpid(child, &status, 0);
        close(fds[0]);
        return took;
    };

    for (const int limits : {0, 1}) {
        SCOPED_TRACE(limits ? "rename without flags" : "rename with flags");
        platform::zip::set_naming_limits(limits);
        fs::remove_all(set_dir());
        fs::copy(pristine, set_dir(), fs::copy_options::recursive);
        const auto window = restore_once(std::chrono::microseconds(-1));
        ASSERT_EQ(snapshot(set_dir()), new_content);
        std::mt19937 seeded(20151106);
        std::uniform_int_distribution<long> moment(0, window.count() + window.count() / 4);
        int old_seen = 0, new_seen = 0;
        for (int round = 0; round < 16; ++round) {
            SCOPED_TRACE(round);
            fs::remove_all(set_dir());
            fs::copy(pristine, set_dir(), fs::copy_options::recursive);
            // A quarter of the kills at a step: just before the swap, or
            // (without flags) between its two renames.
            const char* step = round % 4 != 0 ? nullptr : limits && round % 8 == 4 ? "aside" : "staged";
            const long at = step ? 0 : moment(seeded);
            restore_once(std::chrono::microseconds(at), step);
            if (step && std::strcmp(step, "aside") == 0) {
                EXPECT_FALSE(fs::exists(set_dir())) << "killed with the year moved aside";
            }
            QStringList kept;
            finish_interrupted_work(data_folder_path(), &kept);
            EXPECT_EQ(kept, QStringList{});
            const auto now = snapshot(set_dir());
            EXPECT_TRUE(now == old_content || now == new_content) << "killed " << at << " µs after staging";
            old_seen += now == old_content;
            new_seen += now == new_content;
            EXPECT_EQ(data_entries(), QStringList{kFolder});
        }
        EXPECT_GT(old_seen, 0);
        EXPECT_GT(new_seen, 0);
    }
    platform::zip::set_naming_limits(0);
}

// A VFS over the default one that ends the process where a transaction over
// two files commits: as the super-journal is deleted, with both journals hot
// and naming it (the state a kill at that moment leaves).
sqlite3_vfs* g_real_vfs = nullptr;
int die_at_commit(sqlite3_vfs*, const char* name, int sync) {
    if (std::strstr(name, "-mj")) _exit(0);
    return g_real_vfs->xDelete(g_real_vfs, name, sync);
}

// Or, earlier, as the first file's journal is first synced: it already ends
// with the super-journal's name but its header is still zero (not hot), and
// nothing reached either file. Every other call goes to the real file.
struct DyingFile {
    sqlite3_file base;
    sqlite3_file* real;
    bool dies;
};
sqlite3_file* real_of(sqlite3_file* f) { return reinterpret_cast<DyingFile*>(f)->real; }
const sqlite3_io_methods g_dying_methods = {
    1,
    [](sqlite3_file* f) { return real_of(f)->pMethods->xClose(real_of(f)); },
    [](sqlite3_file* f, void* b, int n, sqlite3_int64 o) { return real_of(f)->pMethods->xRead(real_of(f), b, n, o); },
    [](sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
        return real_of(f)->pMethods->xWrite(real_of(f), b, n, o);
    },
    [](sqlite3_file* f, sqlite3_int64 n) { return real_of(f)->pMethods->xTruncate(real_of(f), n); },
    [](sqlite3_file* f, int flags) {
        if (reinterpret_cast<DyingFile*>(f)->dies) _exit(0);
        return real_of(f)->pMethods->xSync(real_of(f), flags);
    },
    [](sqlite3_file* f, sqlite3_int64* n) { return real_of(f)->pMethods->xFileSize(real_of(f), n); },
    [](sqlite3_file* f, int l) { return real_of(f)->pMethods->xLock(real_of(f), l); },
    [](sqlite3_file* f, int l) { return real_of(f)->pMethods->xUnlock(real_of(f), l); },
    [](sqlite3_file* f, int* r) { return real_of(f)->pMethods->xCheckReservedLock(real_of(f), r); },
    [](sqlite3_file* f, int op, void* a) { return real_of(f)->pMethods->xFileControl(real_of(f), op, a); },
    [](sqlite3_file* f) { return real_of(f)->pMethods->xSectorSize(real_of(f)); },
    [](sqlite3_file* f) { return real_of(f)->pMethods->xDeviceCharacteristics(real_of(f)); },
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,  // no shared memory, no mapping
};
std::string g_dying_journal_name;
int open_dying_journal(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* out) {
    auto* file = reinterpret_cast<DyingFile*>(f);
    file->real = reinterpret_cast<sqlite3_file*>(file + 1);
    file->dies = name && (flags & SQLITE_OPEN_MAIN_JOURNAL) && name == g_dying_journal_name;
    const int rc = g_real_vfs->xOpen(g_real_vfs, name, file->real, flags, out);
    f->pMethods = file->real->pMethods ? &g_dying_methods : nullptr;
    return rc;
}

// Runs an update of both files in one transaction in a child process that
// dies at its commit point, or before the first journal's header.
void kill_two_file_commit(const fs::path& main, const fs::path& other, bool before_header = false) {
    const pid_t child = fork();
    if (child == 0) {
        static sqlite3_vfs vfs;
        g_real_vfs = sqlite3_vfs_find(nullptr);
        vfs = *g_real_vfs;
        vfs.zName = "die-at-commit";
        vfs.xDelete = die_at_commit;
        if (before_header) {
            vfs.szOsFile = int(sizeof(DyingFile)) + g_real_vfs->szOsFile;
            vfs.xOpen = open_dying_journal;
            g_dying_journal_name = main.string() + "-journal";
        }
        sqlite3_vfs_register(&vfs, 0);
        sqlite3* db = nullptr;
        sqlite3_open_v2(main.c_str(), &db, SQLITE_OPEN_READWRITE, "die-at-commit");
        const std::string sql = "attach '" + other.string() + "' as other; begin; update main.明细账 set 借方=999; "
                                "update other.明细账 set 借方=999; commit;";
        sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
        _exit(1);  // committed: the kill never came
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

std::string debits(const fs::path& database) {
    sqlite3* db = nullptr;
    std::string out;
    if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK)
        sqlite3_exec(db, "select group_concat(借方) from 明细账", [](void* o, int, char** v, char**) {
            *static_cast<std::string*>(o) = v[0] ? v[0] : "";
            return 0;
        }, &out, nullptr);
    sqlite3_close(db);
    return out;
}

std::vector<std::string> files_named(const fs::path& folder, const std::string& part) {
    std::vector<std::string> found;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().filename().string().find(part) != std::string::npos) found.push_back(e.path().filename());
    return found;
}

// A transaction over two data sets killed at its commit leaves a
// super-journal beside the first: the next start rolls back the journals
// that name it (and SQLite then removes it), removes one that no journal
// names, and keeps one that a journal it cannot roll back still names.
TEST_F(RestoreSafetyTest, TheNextStartRemovesOnlyOrphanSuperJournals) {
    const fs::path a = set_dir() / "vnzb.vk";
    const fs::path next_in_data = to_path(set_folder_path(QStringLiteral("测试公司(2016)"))) / "vnzb.vk";
    const fs::path next_outside = scratch() / "测试公司(2016)" / "vnzb.vk";
    const std::string before = debits(a);
    ASSERT_EQ(before, "100.0");
    const fs::path super = set_dir() / "vnzb.vk-mj0A1B2C9D3";
    const std::string listing = a.string() + "-journal" + '\0' + next_in_data.string() + "-journal" + '\0';
    const struct {
        const char* label;
        fs::path next;   // the other file of the transaction
        std::string orphan;  // a super-journal written by hand, when not empty
        bool super_stays;
        bool killed_before_header = false;
    } cases[] = {
        {"orphan", next_in_data, listing, false},
        {"orphan, garbage", next_in_data, "\x01\x02garbage", false},
        {"hot in both sets", next_in_data, "", false},
        // A file outside the data folder is none of ours (our year end
        // writes none): what the list names there is ignored.
        {"hot, the other file outside the data folder", next_outside, "", false},
        // Killed after the first journal named it, before that journal's
        // header was written: nothing reached either set.
        {"named only by a journal that is not hot", next_in_data, "", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        fs::remove_all(next_in_data.parent_path());
        fs::remove_all(next_outside.parent_path());
        fs::create_directories(c.next.parent_path());
        fs::copy_file(a, c.next);
        if (c.orphan.empty()) {
            ASSERT_NO_FATAL_FAILURE(kill_two_file_commit(a, c.next, c.killed_before_header));
            ASSERT_EQ(files_named(set_dir(), "-mj").size(), 1u);
            ASSERT_TRUE(fs::exists(a.string() + "-journal"));
            // Its header is still zero when killed before it was written.
            EXPECT_EQ(testfiles::read_file(a.string() + "-journal")[0] == '\0', c.killed_before_header);
        } else {
            testfiles::write_file(super, c.orphan);
        }
        finish_interrupted_work(data_folder_path());
        EXPECT_EQ(!files_named(set_dir(), "-mj").empty(), c.super_stays);
        if (c.next == next_in_data) {
            EXPECT_EQ(files_named(set_dir(), "-journal"), std::vector<std::string>{});
            EXPECT_EQ(debits(a), before);
            EXPECT_EQ(debits(c.next), before);
        } else {
            EXPECT_EQ(files_named(set_dir(), "-journal"), std::vector<std::string>{});
            EXPECT_EQ(debits(a), before);
        }
    }
}

// A journal that comes with a backup is rolled back only when it names no
// super-journal: SQLite deletes the file such a journal names after rolling
// it back (another year's data set, the template, any file), and the restore
// would report success. The archive is refused, nothing is deleted, and the
// set stays as it was.
TEST_F(RestoreSafetyTest, AJournalInTheArchiveDeletesNoFile) {
    const QString other_year = QStringLiteral("测试公司(2016)");
    ASSERT_TRUE(run_dir_.make_year_folder(other_year));
    const fs::path other = to_path(year_database_path(other_year));
    const fs::path template_db = to_path(template_database_path());
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    const fs::path outside = to_path(elsewhere.filePath("留着.txt"));
    testfiles::write_file(outside, "别人的");
    const struct {
        const char* label;
        std::string named;
    } cases[] = {
        {"another year by its absolute path", other.string()},
        {"the template by a relative path", fs::relative(template_db, fs::current_path()).string()},
        {"a file outside the program's folder", outside.string()},
    };
    const auto targets = [&] {
        return testfiles::read_file(other) + testfiles::read_file(template_db) + testfiles::read_file(outside);
    };
    const std::string kept = targets();
    ASSERT_GT(kept.size(), 3 * 4096u);
    const std::string other_bytes = testfiles::read_file(other), template_bytes = testfiles::read_file(template_db);
    const auto before = snapshot(set_dir());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        testfiles::write_file(other, other_bytes);
        testfiles::write_file(template_db, template_bytes);
        testfiles::write_file(outside, "别人的");
        const QString zip = archive_of_changed_set(c.label, [&](const fs::path& db) {
            const std::string was = testfiles::read_file(db);
            run_sql(db, "update 明细账 set 借方=999");
            testfiles::write_file(db.string() + "-journal", testjournals::rollback_journal(was, c.named));
        });
        bool swapped = false;
        QString why;
        EXPECT_FALSE(restore_set(zip, kFolder, [&] { swapped = true; }, &why));
        EXPECT_TRUE(why.contains("日志文件")) << why.toStdString();
        EXPECT_FALSE(swapped);
        EXPECT_TRUE(targets() == kept) << "a file the journal names is gone";
        EXPECT_TRUE(snapshot(set_dir()) == before);
        EXPECT_EQ(data_entries(), (QStringList{kFolder, other_year}));
    }

    // A backup of ours taken beside a journal still restores: one of an
    // interrupted change is rolled back, one that names a super-journal
    // but was never made hot (a year end killed early) is dropped.
    for (const bool hot : {true, false}) {
        SCOPED_TRACE(hot ? "hot, naming nothing" : "not hot, naming a super-journal");
        const QString zip = archive_of_changed_set(hot ? "interrupted" : "year end", [&](const fs::path& db) {
            const std::string was = testfiles::read_file(db);
            if (hot) run_sql(db, "update 明细账 set 借方=999");
            testfiles::write_file(db.string() + "-journal",
                                  testjournals::rollback_journal(was, hot ? "" : db.string() + "-mj0A1B2C9D3", hot));
        });
        QString why;
        // Yes to the question the later year made above brings.
        EXPECT_TRUE(restore_set(zip, kFolder, {}, &why, [](const QString&) { return true; })) << why.toStdString();
        EXPECT_EQ(debits(set_dir() / "vnzb.vk"), "100.0");
        EXPECT_EQ(files_named(set_dir(), "-journal"), std::vector<std::string>{});
        EXPECT_TRUE(targets() == kept);
    }
}

// A year whose later years exist gives them their opening figures: an
// archive of it taken while it was open, restored after it was carried
// forward, asks first, naming the later years and that the year must be
// carried forward again. No, or no question to ask, leaves every year byte
// for byte; Yes puts the archive's books in, and the later years keep the
// opening figures of the carry-over the restored year no longer holds.
//
// The note after it names the accounts whose figures differ: the restored
// year, never carried forward, would carry what closing its December would
// (库存现金 100, 工商银行 109,900, 实收资本 110,000 Cr, 本年利润 0), the
// later year opens with 150, 110,350, 110,000 Cr and 500 Cr: three differ,
// 实收资本 agrees.
TEST_F(RestoreSafetyTest, ARestoreIntoAChainOfYearsAsksFirst) {
    const QString zip = archive_of_changed_set(
        "open",
        [](const fs::path& db) {
            run_sql(db,
                    "insert into 明细账(凭证日期,凭证编号,摘要,科目,借方,贷方) values "
                    "('2015-01-01',9999,'年初余额','银行存款\\工商银行',110000,0),"
                    "('2015-01-01',9999,'年初余额','实收资本',0,110000),"
                    "('2015-03-02',0,'销售','银行存款\\工商银行',0,100)");
        },
        "测试公司(2015)-20150302.zip");
    const auto archived = snapshot(scratch() / "open");
    // December closed with 150 in cash carried into 2016, and 2016 into 2017.
    ASSERT_TRUE(books.open(year_database_path(kFolder), database_password()));
    add_ledger_row("2015-12-31", "库存现金", 50, 0);
    add_ledger_row("2015-12-31", "库存现金", 0, 150, "结转下年");
    exec("update 基本信息 set 会计期间='2015-12-01'");
    books.close();
    const QStringList later{"测试公司(2016)", "测试公司(2017)"};
    for (const QString& folder : later) {
        make_year_folder(folder);
        add_parameter_row(folder);
        const QString first = folder.mid(folder.size() - 5, 4) + "-01-01";
        add_ledger_row(first, "库存现金", 150, 0, "年初余额");
        add_ledger_row(first, "银行存款\\工商银行", 110350, 0, "年初余额");
        add_ledger_row(first, "实收资本", 0, 110000, "年初余额");
        add_ledger_row(first, "本年利润", 0, 500, "年初余额");
        books.close();
    }
    const fs::path data = set_dir().parent_path();
    const auto chain = snapshot(data);

    const struct {
        const char* label;
        bool has_question, answer, restored;
    } cases[] = {{"no question to ask", false, false, false}, {"No", true, false, false}, {"Yes", true, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        QStringList asked;
        bool swapped = false;
        QString why;
        const RestoreQuestion ask = [&](const QString& question) {
            asked << question;
            return c.answer;
        };
        EXPECT_EQ(restore_set(zip, kFolder, [&] { swapped = true; }, &why, c.has_question ? ask : RestoreQuestion{}),
                  c.restored)
            << why.toStdString();
        EXPECT_EQ(swapped, c.restored);
        EXPECT_EQ(asked, c.has_question ? QStringList{kLaterYearsQuestion.arg("【测试公司(2016)】、【测试公司(2017)】",
                                                                          kFolder)}
                                        : QStringList{});
        if (!c.restored) {
            EXPECT_EQ(why, kLaterYearsRefusal.arg("【测试公司(2016)】、【测试公司(2017)】", kFolder));
            EXPECT_TRUE(snapshot(data) == chain) << "a year changed";
        }
    }
    // The year holds the open books of the archive; the later years are as
    // they were, their opening cash the 150 the year no longer carries.
    const auto later_years = [&](std::map<std::string, std::string> tree) {
        std::erase_if(tree, [](const auto& entry) { return entry.first.rfind("测试公司(2015)", 0) == 0; });
        return tree;
    };
    EXPECT_TRUE(snapshot(set_dir()) == archived);
    EXPECT_TRUE(later_years(snapshot(data)) == later_years(chain));
    EXPECT_EQ(debits(set_dir() / "vnzb.vk"), "100.0,110000.0,0.0,0.0");
    const CarriedComparison carried = compare_carried_figures(kFolder, 2016);
    EXPECT_TRUE(carried.read && !carried.carried);
    EXPECT_EQ(carried.differing, (QStringList{"库存现金", "本年利润", "银行存款\\工商银行"}));
    EXPECT_EQ(data_entries(), (QStringList{kFolder, later[0], later[1]}));
}

// A restored year whose December is posted but not closed is compared as
// its year end would carry it, every posted voucher counted: 库存现金 5,000
// at the opening, 1,800 by the end of November (closed) and 100 posted in
// December carry 6,900, as the next year opens with it, and no note comes.
// One more voucher posted in that December makes the accounts it touches
// differ, and only those.
TEST_F(RestoreSafetyTest, AYearPostedButNotClosedIsComparedAsItsYearEndWouldCarryIt) {
    const std::string year =
        "delete from 明细账; update 基本信息 set 会计期间='2015-12-01';"
        "insert into 明细账(凭证日期,凭证编号,摘要,科目,借方,贷方) values "
        "('2015-01-01',9999,'年初余额','库存现金',5000,0),('2015-01-01',9999,'年初余额','实收资本',0,5000),"
        "('2015-11-10',3,'投资','库存现金',300,0),('2015-11-10',3,'投资','实收资本',0,300),"
        "('2015-11-30',9999,'本月合计','库存现金',300,0),('2015-11-30',9999,'本月合计','实收资本',0,300),"
        "('2015-11-30',9999,'本年累计','库存现金',1800,0),('2015-11-30',9999,'本年累计','实收资本',0,1800),"
        "('2015-12-08',1,'投资','库存现金',100,0),('2015-12-08',1,'投资','实收资本',0,100);";
    const std::string one_more = "insert into 明细账(凭证日期,凭证编号,摘要,科目,借方,贷方) values "
                                 "('2015-12-20',2,'提现','库存现金',40,0),('2015-12-20',2,'提现','银行存款',0,40);";
    make_year_folder("测试公司(2016)");
    add_parameter_row("测试公司(2016)");
    add_ledger_row("2016-01-01", "库存现金", 6900, 0, "年初余额");
    add_ledger_row("2016-01-01", "实收资本", 0, 6900, "年初余额");
    books.close();
    const struct {
        const char* label;
        std::string sql;
        QStringList differing;
    } cases[] = {
        {"posted, not closed", year, {}},
        {"one voucher more", year + one_more, {"库存现金", "银行存款"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const QString zip = archive_of_changed_set(c.label, [&](const fs::path& db) { run_sql(db, c.sql.c_str()); });
        QStringList asked;
        QString why;
        const RestoreQuestion ask = [&](const QString& question) {
            asked << question;
            return true;
        };
        ASSERT_TRUE(restore_set(zip, kFolder, [] {}, &why, ask)) << why.toStdString();
        EXPECT_EQ(asked, QStringList{kLaterYearsQuestion.arg("【测试公司(2016)】", kFolder)});
        const CarriedComparison carried = compare_carried_figures(kFolder, 2016);
        EXPECT_TRUE(carried.read && !carried.carried);
        EXPECT_EQ(carried.differing, c.differing);
        if (!c.differing.isEmpty()) {
            EXPECT_TRUE(carried_figures_message(kFolder, 2016, carried).contains("（2个科目，如库存现金）"));
        }
    }
}

// Two sets of one company started on the same day are told apart by their
// figures: an archive of another set's year, whatever its name, whose
// opening figures differ from what the set's year before carried forward is
// restored only when the person says so, the question naming how many
// accounts differ and one of them; No, or no question to ask, leaves every
// year byte for byte and keeps nothing. A kept archive's name gives its set
// as a backup's does. The year's own archive restores without a question.
// Yes keeps the books replaced in the backup folder, and restoring that
// archive gives the year back as it was.
TEST_F(RestoreSafetyTest, AnotherSetsYearIsAskedWhenItsOpeningFiguresDoNotFollowTheYearBefore) {
    const QString year = QStringLiteral("测试公司(2016)");
    // 2015 carried 库存现金 150, 应收账款 40 and 实收资本 190 Cr into 2016,
    // which opens with them and has a voucher of its own.
    ASSERT_TRUE(books.open(year_database_path(kFolder), database_password()));
    add_ledger_row("2015-12-31", "库存现金", 150, 0, "结转下年");
    add_ledger_row("2015-12-31", "应收账款", 40, 0, "结转下年");
    add_ledger_row("2015-12-31", "实收资本", 0, 190, "结转下年");
    books.close();
    make_year_folder(year);
    add_parameter_row(year);
    add_ledger_row("2016-01-01", "库存现金", 150, 0, "年初余额");
    add_ledger_row("2016-01-01", "应收账款", 40, 0, "年初余额");
    add_ledger_row("2016-01-01", "实收资本", 0, 190, "年初余额");
    add_ledger_row("2016-02-01", "库存现金", 30, 0);
    books.close();
    // The other set's 2016: the same company and start, 库存现金 170 and
    // 银行存款 20 Cr at its opening, vouchers of its own.
    const char* other_set = "update 明细账 set 借方=170 where 科目='库存现金' and 摘要='年初余额';"
                            "insert into 明细账(凭证日期,科目,借方,贷方,摘要) values('2016-01-01','银行存款',0,20,'年初余额');"
                            "update 明细账 set 借方=64 where 摘要='销售';";
    const char* own_later = "update 明细账 set 借方=35 where 摘要='销售';";
    const QString question = kOtherOpeningQuestion.arg(kFolder, "2", "库存现金", year);
    const QString refusal = kOtherOpeningRefusal.arg(kFolder, "2", "库存现金");
    enum Reply { yes, no, none };
    const struct {
        const char* label;
        const char* sql;
        const char* file;
        Reply answer;
        QString asked;  // the question, when one comes
        bool restored;
        QString words;  // the refusal
    } cases[] = {
        {"another set's, named like the year's own backup, No", other_set, "测试公司(2016)-20161231.zip", no, question,
         false, refusal},
        {"another set's, named anyhow, no question to ask", other_set, "备份.zip", none, "", false, refusal},
        {"another set's kept archive, no question to ask", own_later, "测试公司二账(2016)[恢复前]-20161231-120000.zip",
         none, "", false,
         kOtherSetRefusal.arg("备份文件名表明它是账套【测试公司二账】的", year)},
        {"the year's own, later", own_later, "测试公司(2016)-20160301.zip", none, "", true, ""},
        {"another set's, named anyhow, Yes", other_set, "备份.zip", yes, question, true, ""},
    };
    const fs::path year_dir = to_path(set_folder_path(year)), data = year_dir.parent_path();
    std::map<std::string, std::string> replaced_year;  // the year a restore replaced last
    QString last_kept;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const QString zip = archive_of_changed_set(c.label, [&](const fs::path& db) { run_sql(db, c.sql); }, c.file, year);
        const auto chain = snapshot(data);
        const auto archived = snapshot(scratch() / c.label);
        const auto year_now = snapshot(year_dir);
        const QStringList kept_before = kept_archives(keep_dir());
        QStringList asked;
        QString why;
        ReplacedBooks replaced;
        const RestoreQuestion ask = [&](const QString& q) {
            asked << q;
            return c.answer == yes;
        };
        EXPECT_EQ(restore_set(zip, year, {}, &why, c.answer == none ? RestoreQuestion{} : ask, &replaced), c.restored)
            << why.toStdString();
        EXPECT_EQ(asked, c.asked.isEmpty() ? QStringList{} : QStringList{c.asked});
        if (!c.restored) {
            EXPECT_EQ(why, c.words);
            EXPECT_TRUE(snapshot(data) == chain) << "a year changed";
            EXPECT_EQ(kept_archives(keep_dir()), kept_before);
            EXPECT_TRUE(replaced.kept.isEmpty());
            continue;
        }
        EXPECT_TRUE(snapshot(year_dir) == archived);
        // The books replaced, kept under a name no backup takes.
        ASSERT_EQ(kept_archives(keep_dir()).size(), kept_before.size() + 1);
        EXPECT_EQ(QFileInfo(replaced.kept).absolutePath(), keep_dir());
        EXPECT_TRUE(QFileInfo(replaced.kept).fileName().startsWith(year + "[恢复前]-"))
            << replaced.kept.toStdString();
        EXPECT_TRUE(unpacked(replaced.kept, "kept") == year_now);
        replaced_year = year_now;
        last_kept = replaced.kept;
    }
    // Restoring the archive kept by the last restore undoes it: no question,
    // the year as it was.
    QString why;
    ASSERT_FALSE(last_kept.isEmpty());
    EXPECT_TRUE(restore_set(last_kept, year, {}, &why)) << why.toStdString();
    EXPECT_TRUE(snapshot(year_dir) == replaced_year);
}

// A restore keeps the books it replaces before it replaces them; where
// that archive cannot be written (here a file stands at the backup folder's
// name) the restore is refused and the year stays as it was. Books that
// cannot be read (what a restore is for) are kept as they were all the same,
// and the restore says they cannot be restored.
TEST_F(RestoreSafetyTest, ARestoreKeepsTheBooksItReplacesOrDoesNotGoOn) {
    ASSERT_TRUE(back_up_set(kFolder, backup_dir(), today));
    const auto archived = snapshot(set_dir());
    testfiles::write_file(set_dir() / "附件" / "凭证0.txt", "改过的");
    const auto changed = snapshot(set_dir());

    const QString blocked = platform::run_dir() + QStringLiteral("挡住的");
    testfiles::write_file(to_path(blocked), "not a folder");
    write_backup_folder_setting(blocked);
    ReplacedBooks replaced;
    QString why;
    EXPECT_FALSE(restore_set(archive(), kFolder, {}, &why, {}, &replaced));
    EXPECT_TRUE(why.startsWith("未能把恢复前的账簿保存为 " + blocked + "/" + kFolder + "[恢复前]-")) << why.toStdString();
    EXPECT_TRUE(replaced.kept.isEmpty());
    EXPECT_TRUE(snapshot(set_dir()) == changed);
    EXPECT_EQ(data_entries(), QStringList{kFolder});
    EXPECT_EQ(testfiles::read_file(to_path(blocked)), "not a folder");

    // Every name of the moment taken: an archive kept before is never
    // replaced, so the restore does not go on.
    const QDateTime moment(QDate(2015, 12, 31), QTime(10, 0, 0));
    platform::text::set_fixed_now(moment);
    const QString crowded = platform::run_dir() + QStringLiteral("挤满的");
    for (int attempt = 1; attempt <= 1000; ++attempt)
        testfiles::write_file(to_path(replaced_books_archive_path(crowded, kFolder, moment, attempt)), "kept before");
    write_backup_folder_setting(crowded);
    EXPECT_FALSE(restore_set(archive(), kFolder, {}, &why, {}, &replaced));
    EXPECT_TRUE(why.startsWith("未能保存恢复前的账簿")) << why.toStdString();
    EXPECT_TRUE(snapshot(set_dir()) == changed);
    EXPECT_EQ(testfiles::read_file(to_path(replaced_books_archive_path(crowded, kFolder, moment, 1000))),
              "kept before");
    platform::text::reset_clock();

    write_backup_folder_setting(keep_dir());
    EXPECT_TRUE(restore_set(archive(), kFolder, {}, &why, {}, &replaced)) << why.toStdString();
    EXPECT_TRUE(snapshot(set_dir()) == archived);
    EXPECT_FALSE(replaced.unreadable);
    EXPECT_EQ(kept_archives(keep_dir()), QStringList{QFileInfo(replaced.kept).fileName()});
    EXPECT_TRUE(unpacked(replaced.kept, "kept") == changed);
    EXPECT_EQ(replaced_books_words(replaced),
              "恢复前的账簿已保存为 " + replaced.kept + "，恢复这个文件即可撤销这次恢复。");

    // A damaged database: kept byte for byte all the same, and said.
    testfiles::write_file(set_dir() / "vnzb.vk", "损坏的账簿");
    const auto damaged = snapshot(set_dir());
    EXPECT_TRUE(restore_set(archive(), kFolder, {}, &why, {}, &replaced)) << why.toStdString();
    EXPECT_TRUE(snapshot(set_dir()) == archived);
    EXPECT_TRUE(replaced.unreadable);
    EXPECT_EQ(kept_archives(keep_dir()).size(), 2);
    ASSERT_FALSE(replaced.kept.isEmpty());
    EXPECT_TRUE(unpacked(replaced.kept, "damaged") == damaged);
    EXPECT_EQ(replaced_books_words(replaced),
              "恢复前的账簿已损坏、无法读出，已原样保存为 " + replaced.kept + "（不能再恢复，可留待修复）。");
}

// A backup folder that is a year folder or lies in one, its own year's or
// another's, made or not, reached through a link or a year folder that is
// a link: a restore would replace the archives kept there with the year
// folder, a deletion remove them with it or with that other year. A backup,
// a restore and a deletion each refuse it, naming the folder, before
// anything is read, asked, closed or made; the year stays byte for byte.
TEST_F(RestoreSafetyTest, ABackupFolderInAYearFolderIsRefused) {
    ASSERT_TRUE(back_up_set(kFolder, backup_dir(), today));
    testfiles::write_file(set_dir() / "附件" / "凭证0.txt", "改过的");
    const QString other = QStringLiteral("其他(2015)");
    ASSERT_TRUE(run_dir_.make_year_folder(other));
    const QString data = data_folder_path();
    const QString outside = platform::run_dir() + QStringLiteral("外面");
    fs::create_directories(to_path(outside));
    fs::create_symlink(to_path(data + kFolder), to_path(platform::run_dir() + QStringLiteral("链接")));
    fs::create_symlink(to_path(outside), to_path(data + QStringLiteral("外面(2016)")));
    const struct {
        QString backups, year;
    } cases[] = {
        {data + kFolder, kFolder},
        {data + kFolder + QStringLiteral("/"), kFolder},
        {data + kFolder + QStringLiteral("/备份"), kFolder},
        {data + kFolder + QStringLiteral("/./附件/../备份/新"), kFolder},
        {data + other + QStringLiteral("/备份"), other},
        {data + QStringLiteral("未建(2020)/备份"), QStringLiteral("未建(2020)")},
        {platform::run_dir() + QStringLiteral("链接/备份"), kFolder},
        {platform::run_dir() + QStringLiteral("Kvdata/data/../data/") + other, other},
        {outside + QStringLiteral("/备份"), QStringLiteral("外面(2016)")},
    };
    const auto run_before = snapshot(to_path(platform::run_dir()));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.backups.toStdString());
        const QString words = kBackupFolderInYearRefusal.arg(c.backups, c.year);
        EXPECT_EQ(backup_folder_problem(c.backups), words);
        QString why;
        EXPECT_FALSE(back_up_set(kFolder, c.backups, today, &why));
        EXPECT_EQ(why, words);
        write_backup_folder_setting(c.backups);
        bool swapped = false, asked = false;
        why.clear();
        EXPECT_FALSE(restore_set(archive(), kFolder, [&] { swapped = true; }, &why,
                                 [&](const QString&) { return asked = true; }));
        EXPECT_EQ(why, words);
        EXPECT_FALSE(swapped);
        EXPECT_FALSE(asked);
        QString refusal;
        EXPECT_EQ(delete_year_data_set(other, c.backups, &refusal), YearDeletion::backup_folder_refused);
        EXPECT_EQ(refusal, words);
        EXPECT_EQ(year_deletion_failure_text(YearDeletion::backup_folder_refused, other, c.backups, refusal),
                  words + QStringLiteral("。【其他(2015)】的账簿数据没有删除！"));
        write_backup_folder_setting(keep_dir());
        EXPECT_TRUE(snapshot(to_path(platform::run_dir())) == run_before);
    }
    // Beside the year folders, in a folder named like one but not one, and
    // the data folder itself, archives last.
    for (const QString& backups : {data + QStringLiteral("备份"), data + kFolder + QStringLiteral("x"),
                                   data + QStringLiteral(".") + kFolder, data,
                                   platform::run_dir() + QStringLiteral("别处")}) {
        SCOPED_TRACE(backups.toStdString());
        EXPECT_EQ(backup_folder_problem(backups), QString());
    }
    QString why;
    EXPECT_TRUE(back_up_set(kFolder, data + QStringLiteral("备份"), today, &why)) << why.toStdString();
}

// Two installations sharing a backup folder restore a year of the same name
// in the same second: the name one saw free is taken by the other before
// its archive is in place. The keep takes the next number and replaces
// nothing.
QString g_taken_meanwhile;
void take_at_placing(const char* step) {
    if (std::string(step) == "placing" && !g_taken_meanwhile.isEmpty())
        testfiles::write_file(to_path(g_taken_meanwhile), "the other installation's");
}

TEST_F(RestoreSafetyTest, AKeptArchiveTakesTheNextNameWhenItsNameWasTakenMeanwhile) {
    ASSERT_TRUE(back_up_set(kFolder, backup_dir(), today));
    testfiles::write_file(set_dir() / "附件" / "凭证0.txt", "改过的");
    const auto changed = snapshot(set_dir());
    const QDateTime moment(QDate(2015, 12, 31), QTime(10, 0, 0));
    platform::text::set_fixed_now(moment);
    testfiles::write_file(to_path(replaced_books_archive_path(keep_dir(), kFolder, moment, 1)), "kept before");
    g_taken_meanwhile = replaced_books_archive_path(keep_dir(), kFolder, moment, 2);
    platform::zip::set_step_hook(take_at_placing);
    ReplacedBooks replaced;
    QString why;
    const bool restored = restore_set(archive(), kFolder, {}, &why, {}, &replaced);
    platform::zip::set_step_hook(nullptr);
    g_taken_meanwhile.clear();
    platform::text::reset_clock();
    ASSERT_TRUE(restored) << why.toStdString();
    EXPECT_EQ(replaced.kept, replaced_books_archive_path(keep_dir(), kFolder, moment, 3));
    EXPECT_TRUE(testfiles::read_file(to_path(replaced_books_archive_path(keep_dir(), kFolder, moment, 1))) ==
                "kept before");
    EXPECT_TRUE(testfiles::read_file(to_path(replaced_books_archive_path(keep_dir(), kFolder, moment, 2))) ==
                "the other installation's");
    EXPECT_TRUE(unpacked(replaced.kept, "kept") == changed);
    EXPECT_EQ(kept_archives(keep_dir()).size(), 3);
}

}  // namespace

// A super-journal that came with a backup may list anything: a FIFO named
// like a journal beside a data set or one elsewhere (whose opening once held
// every start until someone wrote into it), a terminal, a folder. The start
// reads only regular files and never waits on one: in a child that must end
// within seconds, the orphan goes as any other, and nothing listed is
// touched.
TEST_F(RestoreSafetyTest, ASuperJournalListingAFifoHoldsNoStart) {
    const fs::path next = to_path(set_folder_path(QStringLiteral("测试公司(2016)")));
    fs::create_directories(next);
    fs::create_directories(scratch());
    const fs::path beside = next / "vnzb.vk-journal", elsewhere = scratch() / "vnzb.vk-journal";
    for (const fs::path& fifo : {beside, elsewhere}) ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const fs::path super = set_dir() / "vnzb.vk-mj0A1B2C9D3";
    testfiles::write_file(super, beside.string() + '\0' + elsewhere.string() + '\0' + "/dev/tty" + '\0' +
                                     set_dir().string() + '\0');
    const boundedchild::Outcome outcome = boundedchild::run(
        [&] { return finish_interrupted_work(data_folder_path()).size() == 1 ? 0 : 1; }, 1ull << 30,
        std::chrono::seconds(20));
    EXPECT_TRUE(outcome.ok()) << outcome.what() << " (1: not only the super-journal was handled)";
    EXPECT_FALSE(fs::exists(super));
    for (const fs::path& fifo : {beside, elsewhere}) {
        EXPECT_TRUE(fs::is_fifo(fifo));
        fs::remove(fifo);
    }
    EXPECT_EQ(debits(set_dir() / "vnzb.vk"), "100.0");
}
