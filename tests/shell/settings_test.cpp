#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <cerrno>
#include <sys/stat.h>

#include "platform/text/gb18030.h"
#include "platform/text/system_words.h"
#include "shell/backup.h"
#include "shell/settings.h"
#include "support/other_user.h"
#include "support/test_env.h"

using namespace shell;
using testsupport::ChildGuard;

namespace {

class SettingsTest : public testsupport::RunDirTest {
protected:
    void TearDown() override { set_settings_open_failure(0); }

    static QByteArray file_bytes() {
        QFile f(settings_file_path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static void put_file(const QByteArray& bytes) {
        QFile f(settings_file_path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    // One user's settings: a database password and backups of their own,
    // a comment, and no date yet for the year 测试(2015).
    static QByteArray own_settings() {
        return "\xEF\xBB\xBF[其他]\r\n"
               "数据库密码=862159374\r\n"
               "; 备份到共享盘\r\n"
               "[账套备份]\r\n"
               "路径 = /srv/账套备份/ \r\n"
               "频率=7\r\n"
               "方式=手动\r\n"
               "其他(2015)=2015年12月1日\r\n";
    }
    // Every write and deletion refused; true when all were (a first backup
    // date included, which must not be taken as missing).
    static bool every_write_refused() {
        bool none = !write_setting("账套备份", "测试(2015)", "2015年12月29日");
        none = !write_setting_bool("凭证", "单击金额全选", false) && none;
        none = !delete_setting("账套备份", "频率") && none;
        none = !delete_setting_section("其他") && none;
        record_first_backup_date("测试(2015)", 42367);
        return none;
    }
    ChildGuard children_;
};

}  // namespace

TEST_F(SettingsTest, MissingFileReadsDefaults) {
    EXPECT_FALSE(QFile::exists(settings_file_path()));
    EXPECT_EQ(read_setting("账套备份", "路径", "c:\\"), QString("c:\\"));
    EXPECT_EQ(read_setting("账套备份", "频率", "2"), QString("2"));
    EXPECT_EQ(read_setting("账套备份", "方式"), QString());
    EXPECT_TRUE(read_setting_bool("凭证", "单击金额全选", true));
    EXPECT_FALSE(read_setting_flag("凭证", "裁剪线"));
    EXPECT_EQ(read_setting_number("账套备份", "备份延迟时间", 1500), 1500);
    EXPECT_EQ(read_setting_color("列表框颜色", "文字", color_from_windows_value(8388608)), QColor(0, 0, 128));
    EXPECT_FALSE(QFile::exists(settings_file_path()));  // reading creates nothing
}

TEST_F(SettingsTest, ReadsWritesAndDeletesByTheFileConventions) {
    ASSERT_TRUE(write_setting("凭证", "纸张", "1:A4"));
    ASSERT_TRUE(write_setting("凭证", "空值", ""));
    ASSERT_TRUE(write_setting("其他", "密码", "abc"));
    EXPECT_EQ(read_setting("凭证", "纸张", "x"), QString("1:A4"));
    EXPECT_EQ(read_setting("凭证", "空值", "默认"), QString());  // present but empty: not the default
    EXPECT_EQ(read_setting("", "纸张", "默认"), QString());      // empty names read empty
    EXPECT_EQ(read_setting("凭证", "", "默认"), QString());
    EXPECT_EQ(read_setting("凭证", "缺少", "默认"), QString("默认"));

    ASSERT_TRUE(write_setting("Print", "Paper", "A4"));
    EXPECT_EQ(read_setting("PRINT", " paper ", "x"), QString("A4"));  // names ignore case and blanks
    ASSERT_TRUE(write_setting("print", "PAPER", "A5"));
    EXPECT_EQ(read_setting("Print", "Paper"), QString("A5"));
    EXPECT_EQ(file_bytes().count("Paper"), 1);

    ASSERT_TRUE(delete_setting("凭证", "纸张"));  // value left out: the key goes
    EXPECT_EQ(read_setting("凭证", "纸张", "默认"), QString("默认"));
    EXPECT_EQ(read_setting("凭证", "空值", "默认"), QString());

    EXPECT_FALSE(write_setting("其他", "", "x"));  // an empty key never touches the section
    EXPECT_FALSE(delete_setting("其他", ""));
    EXPECT_FALSE(delete_setting_section(""));
    EXPECT_EQ(read_setting("其他", "密码"), QString("abc"));

    ASSERT_TRUE(delete_setting_section("凭证"));  // key left out: the section goes
    EXPECT_EQ(read_setting("凭证", "空值", "默认"), QString("默认"));
    EXPECT_EQ(read_setting("其他", "密码"), QString("abc"));
    EXPECT_FALSE(file_bytes().contains("凭证"));
    EXPECT_TRUE(delete_setting("没有", "键"));  // deleting what is not there is no failure
}

TEST_F(SettingsTest, TypedValuesFollowTheirStoredForms) {
    ASSERT_TRUE(write_setting_bool("凭证", "开", true));
    ASSERT_TRUE(write_setting_bool("凭证", "关", false));
    ASSERT_TRUE(write_setting("凭证", "别的", "true"));
    EXPECT_EQ(read_setting("凭证", "开"), QString("真"));
    EXPECT_EQ(read_setting("凭证", "关"), QString("假"));
    EXPECT_TRUE(read_setting_bool("凭证", "开", false));
    EXPECT_FALSE(read_setting_bool("凭证", "关", true));
    EXPECT_FALSE(read_setting_bool("凭证", "别的", true));  // only "真" is true

    ASSERT_TRUE(write_setting_flag("凭证", "裁剪线", true));
    ASSERT_TRUE(write_setting_flag("凭证", "不预览直接打印", false));
    EXPECT_EQ(read_setting("凭证", "裁剪线"), QString("1"));
    EXPECT_TRUE(read_setting_flag("凭证", "裁剪线"));
    EXPECT_FALSE(read_setting_flag("凭证", "不预览直接打印"));

    ASSERT_TRUE(write_setting("账页", "行高", "350mm"));
    ASSERT_TRUE(write_setting("账页", "坏", "abc"));
    EXPECT_EQ(read_setting_number("账页", "行高", 1), 350);
    EXPECT_EQ(read_setting_number("账页", "坏", 1), 0);

    struct Colour { QColor color; quint32 value; };
    for (const Colour c : {Colour{QColor(0, 0, 128), 8388608u}, Colour{Qt::white, 16777215u},
                           Colour{QColor(1, 2, 3), 0x030201u}, Colour{Qt::black, 0u}}) {
        EXPECT_EQ(windows_color_value(c.color), c.value);
        EXPECT_EQ(color_from_windows_value(c.value), c.color);
        ASSERT_TRUE(write_setting_color("列表框颜色", "行背景", c.color));
        EXPECT_EQ(read_setting("列表框颜色", "行背景"), QString::number(c.value));
        EXPECT_EQ(read_setting_color("列表框颜色", "行背景", Qt::red), c.color);
    }
}

TEST_F(SettingsTest, EveryValueReadsBackAsWrittenAndNothingBreaksTheFile) {
    for (const QString& value : {QString(" padded "), QString("\"quoted\""), QString("'x'"), QString("a=b"),
                                QString("[其他]"), QString("d:\\备份\\"), QString("\"")}) {
        ASSERT_TRUE(write_setting("账套备份", "路径", value)) << value.toStdString();
        EXPECT_EQ(read_setting("账套备份", "路径"), value);
    }
    const QByteArray before = file_bytes();
    EXPECT_FALSE(write_setting("其他", "密码", "x\r\n[账套备份]\r\n路径=c:\\"));
    EXPECT_FALSE(write_setting("其他", "a=b", "x"));
    EXPECT_FALSE(write_setting("其他", "[x", "x"));
    EXPECT_FALSE(write_setting("其他]", "k", "x"));
    EXPECT_FALSE(write_setting("其\n他", "k", "x"));
    EXPECT_EQ(file_bytes(), before);
}

TEST_F(SettingsTest, KeepsUnknownLinesAndOrderAndWritesAtomically) {
    put_file("; 注释\r\n"
             "top=level\r\n"
             "[凭证]\r\n"
             "纸张=1:A4\r\n"
             "\r\n"
             "奇怪的一行\r\n"
             "[账页]\r\n"
             "行高 = 350 \r\n");
    EXPECT_EQ(read_setting("账页", "行高"), QString("350"));
    ASSERT_TRUE(write_setting("凭证", "方向", "1"));
    ASSERT_TRUE(write_setting("凭证", "纸张", "9:A5"));
    ASSERT_TRUE(write_setting("新节", "键", "值"));
    EXPECT_EQ(QString::fromUtf8(file_bytes()), QString("; 注释\r\n"
                                                       "top=level\r\n"
                                                       "[凭证]\r\n"
                                                       "纸张=9:A5\r\n"
                                                       "方向=1\r\n"
                                                       "\r\n"
                                                       "奇怪的一行\r\n"
                                                       "[账页]\r\n"
                                                       "行高 = 350 \r\n"
                                                       "[新节]\r\n"
                                                       "键=值\r\n"));
    EXPECT_EQ(QDir(run_dir_.path() + "Kvdata/sys").entryList({"set.ini*"}, QDir::Files),
              QStringList{"set.ini"});  // no temporary file left behind
}

// A write replaces the file whole: whoever opened it before (another copy of
// the program, an editor) goes on reading the old content, never a mix or a
// cut file.
TEST_F(SettingsTest, AReaderOfTheFileBeforeAWriteReadsTheOldContentWhole) {
    QByteArray old = "[其他]\r\n";
    for (int i = 0; i < 200; ++i) old += "键" + QByteArray::number(i) + "=" + QByteArray(40, 'x') + "\r\n";
    put_file(old);
    QFile reader(settings_file_path());
    ASSERT_TRUE(reader.open(QIODevice::ReadOnly));
    ASSERT_TRUE(write_setting("其他", "键0", "新"));
    EXPECT_EQ(QString::fromUtf8(reader.readAll()), QString::fromUtf8(old));
    EXPECT_EQ(read_setting("其他", "键0"), QString("新"));
    EXPECT_EQ(read_setting("其他", "键199"), QString(40, u'x'));
}

TEST_F(SettingsTest, SeesChangesMadeToTheFileByOthers) {
    ASSERT_TRUE(write_setting("其他", "左键微调时间", "300"));
    EXPECT_EQ(read_setting("其他", "左键微调时间"), QString("300"));
    put_file("[其他]\r\n左键微调时间=4000\r\n");
    EXPECT_EQ(read_setting("其他", "左键微调时间"), QString("4000"));
    QFile::remove(settings_file_path());
    EXPECT_EQ(read_setting("其他", "左键微调时间", "默认"), QString("默认"));
}

TEST_F(SettingsTest, ReadsAFileCarriedOverInGbk) {
    put_file(QByteArray::fromStdString(platform::text::to_gb18030("[账套备份]\r\n路径=d:\\备份\\\r\n")));
    EXPECT_EQ(read_setting("账套备份", "路径"), QString("d:\\备份\\"));
    ASSERT_TRUE(write_setting("账套备份", "频率", "3"));
    EXPECT_EQ(QString::fromUtf8(file_bytes()), QString("[账套备份]\r\n路径=d:\\备份\\\r\n频率=3\r\n"));
}

// A settings file that exists but cannot be read (a failing disk, a process
// out of file handles, a folder at its name) is no empty file: nothing is
// written over it, and why it cannot be read is said with its name. Once it
// reads again, so do its settings.
TEST_F(SettingsTest, AFileThatCannotBeReadIsNeverWrittenOver) {
    const struct {
        const char* label;
        int open_failure;  // 0: a folder stands at the name
        int error;
    } cases[] = {{"the open fails on the disk", EIO, EIO},
                 {"no file handle is left", EMFILE, EMFILE},
                 {"a folder at its name: the read fails", 0, EISDIR}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        QFile::remove(settings_file_path());
        if (c.open_failure) {
            put_file(own_settings());
            set_settings_open_failure(c.open_failure);
        } else {
            ASSERT_TRUE(QDir().mkpath(settings_file_path()));
        }
        EXPECT_TRUE(every_write_refused());
        EXPECT_EQ(settings_read_problem(), QStringLiteral("设置文件 %1 无法读取：%2")
                                               .arg(settings_file_path(), platform::text::system_words(c.error)));
        if (!c.open_failure) {
            EXPECT_TRUE(QFileInfo(settings_file_path()).isDir());
            ASSERT_TRUE(QDir().rmdir(settings_file_path()));
            continue;
        }
        EXPECT_EQ(file_bytes(), own_settings());
        set_settings_open_failure(0);
        EXPECT_EQ(settings_read_problem(), QString());
        EXPECT_EQ(read_setting("其他", "数据库密码"), QString("862159374"));
        ASSERT_TRUE(write_setting("账套备份", "测试(2015)", "2015年12月29日"));
        EXPECT_EQ(file_bytes(), own_settings().sliced(3) + "测试(2015)=2015年12月29日\r\n");  // stored without the mark
    }
}

// A file read once that another program then changes so that it can no
// longer be read: its settings read as last read, not as defaults, and
// nothing is written over the new file.
TEST_F(SettingsTest, AFileThatCanNoLongerBeReadReadsAsLastRead) {
    put_file(own_settings());
    EXPECT_EQ(read_setting("其他", "数据库密码", "默认"), QString("862159374"));
    const QByteArray changed = own_settings() + "备份延迟时间=3000\r\n";
    put_file(changed);
    set_settings_open_failure(EIO);
    EXPECT_EQ(read_setting("其他", "数据库密码", "默认"), QString("862159374"));
    EXPECT_EQ(read_setting("账套备份", "路径", "默认"), QString("/srv/账套备份/"));
    EXPECT_TRUE(every_write_refused());
    EXPECT_EQ(file_bytes(), changed);
}

// Two OS users share the run folder; the first keeps settings of their own
// under umask 077, so the file is theirs alone (0600). A program of the
// second user merely starting (the set list records first backup dates)
// used to take it for empty and write one key in its place. Root reads any
// file, so the second user is a child of another uid.
TEST_F(SettingsTest, AnotherUsersFileThatThisUserMayNotReadIsNeverWrittenOver) {
    if (geteuid() != 0) GTEST_SKIP() << "a second OS user needs a child that changes its user, which only root may make";
    const QByteArray ini = QFile::encodeName(settings_file_path());
    const mode_t mask = ::umask(077);
    put_file(own_settings());
    ::umask(mask);
    ASSERT_EQ(::chmod(ini.constData(), 0600), 0);
    // The second user may write in the shared folder, so only the program
    // keeps the file from being replaced.
    ASSERT_TRUE(testsupport::let_others_through(run_dir_.path()));
    ASSERT_EQ(::chmod(QFile::encodeName(run_dir_.path() + "Kvdata/sys").constData(), 0777), 0);

    const auto said = testsupport::as_user(children_, 65534, [] {
        const bool refused = every_write_refused();
        return QStringList{refused ? "refused" : "written", settings_read_problem()};
    });
    if (!said) GTEST_SKIP() << "the system does not let a child change its user";
    ASSERT_EQ(said->size(), 2);
    EXPECT_EQ(said->at(0), "refused");
    EXPECT_EQ(said->at(1), QStringLiteral("设置文件 %1 无法读取：%2")
                               .arg(settings_file_path(), platform::text::system_words(EACCES)));
    EXPECT_EQ(file_bytes(), own_settings());
    struct stat st {};
    ASSERT_EQ(::stat(ini.constData(), &st), 0);
    EXPECT_EQ(st.st_uid, 0u);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}
