#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <filesystem>
#include <map>
#include <memory>
#include <minizip/zip.h>
#include <string>
#include <utility>
#include <vector>

#include "../books_fixture.h"
#include "shell/windows/main_window.h"
#include "platform/db/connection.h"
#include "platform/text/dates.h"
#include "platform/ui/script.h"
#include "shell/carried_forward.h"
#include "shell/backup.h"
#include "shell/windows/backup_window.h"
#include "shell/windows/elided_label.h"
#include "shell/windows/folder_edit.h"
#include "shell/set_hold.h"
#include "shell/settings.h"
#include "../../platform/zip/crafted_archives.h"
#include "../../platform/zip/test_files.h"

using namespace shell;
using platform::ui::Answer;
using platform::ui::Script;
namespace fs = std::filesystem;

namespace {

const QString kSection = QStringLiteral("账套备份");
const QString kBackupCaption = QStringLiteral("备份       一次设置之后，以后都是自动备份");
const QString kRestored = QStringLiteral("已恢复备份过的历史数据!请退出重新登录!");
const QString kDeclined = QStringLiteral("未恢复：您选择了“否”，账套数据没有改动。");

fs::path to_path(const QString& path) { return fs::path(path.toStdString()); }

// Every file and folder under `dir`, by relative path, with its bytes.
std::map<std::string, std::string> snapshot(const fs::path& dir) {
    std::map<std::string, std::string> tree;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        tree[fs::relative(e.path(), dir).string()] = e.is_directory() ? "<folder>" : testfiles::read_file(e.path());
    return tree;
}

// A ZIP archive of the given entries, written as any tool could write it.
void write_zip(const fs::path& path, const std::vector<std::pair<std::string, std::string>>& entries) {
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    ASSERT_NE(zip, nullptr);
    for (const auto& [name, data] : entries) {
        ASSERT_EQ(zipOpenNewFileInZip64(zip, name.c_str(), nullptr, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                        Z_DEFAULT_COMPRESSION, 0),
                  ZIP_OK);
        ASSERT_EQ(zipWriteInFileInZip(zip, data.data(), unsigned(data.size())), ZIP_OK);
        ASSERT_EQ(zipCloseFileInZip(zip), ZIP_OK);
    }
    ASSERT_EQ(zipClose(zip, nullptr), ZIP_OK);
}

class BackupWindowTest : public testsupport::BooksTest {
protected:
    void SetUp() override {
        make_year_folder();
        add_parameter_row();
        add_ledger_row("2015-03-02", "库存现金", 100, 0);
        books.close();
        testfiles::write_file(set_dir() / "附件" / "说明.txt", "三月的凭证附件");
        log_in(2015, 3);
        today = platform::text::today();
    }

    fs::path set_dir() const { return to_path(set_folder_path(kFolder)); }
    QString backup_dir() const { return platform::run_dir() + QStringLiteral("备份/新建"); }
    QString archive() const { return backup_archive_path(backup_dir(), kFolder, today); }

    // The archives in the backup folder keeping the books restores replaced,
    // as full paths.
    static QStringList kept_archives() {
        QStringList kept;
        const QDir folder(backup_folder_setting());
        for (const QString& name : folder.entryList(QDir::Files, QDir::Name))
            if (name.contains(QStringLiteral("[恢复前]-"))) kept << QDir::cleanPath(folder.absoluteFilePath(name));
        return kept;
    }

    // The folders of Kvdata/data: a restore leaves no temporary folder behind.
    static QStringList data_folders() {
        return QDir(platform::run_dir() + QStringLiteral("Kvdata/data"))
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    // Runs the window in `mode` with 确定 pressed after `prepare`.
    void run(const QString& mode, const std::function<void(备份恢复窗口&)>& prepare = {}) {
        g_backup_window_mode = mode;
        备份恢复窗口 w;
        if (prepare) prepare(w);
        w.确定->click();
        accepted = w.result() == QDialog::Accepted;
    }

    Script ui;
    platform::text::OleDate today = 0;
    bool accepted = false;
};

TEST_F(BackupWindowTest, OpensOnTheSettingsAndWritesThemAsTheControlsChange) {
    g_backup_window_mode = "备份";
    备份恢复窗口 w;
    EXPECT_EQ(w.objectName(), "备份/恢复");
    EXPECT_EQ(w.编辑框1->text(), QDir::homePath() + "/备份/");
    EXPECT_EQ(w.编辑框2->text(), "2");
    EXPECT_TRUE(w.选择框1->isChecked());
    EXPECT_EQ(w.选择框1->text(), "每隔     天自动备份一次本账套");
    EXPECT_EQ(w.编辑框2->parentWidget(), w.选择框1);

    w.编辑框2->setText(" 7 ");
    EXPECT_EQ(read_setting(kSection, "频率"), "7");
    w.选择框1->click();
    EXPECT_EQ(read_setting(kSection, "方式"), "手动");
    w.选择框1->click();
    EXPECT_EQ(read_setting(kSection, "方式"), "自动");

    ui.folder(" /存档/备份 ").folder("");
    for (int i = 0; i < 2; ++i) {
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(w.编辑框1, &release);
    }
    EXPECT_EQ(ui.asked().at(0).caption, "默认保存目录");
    EXPECT_EQ(w.编辑框1->text(), " /存档/备份 ");
    EXPECT_EQ(read_setting(kSection, "路径"), "/存档/备份");

    w.关闭->click();
    EXPECT_EQ(read_setting(kSection, "频率"), "7") << "kept after 关闭";
    EXPECT_EQ(read_setting(kSection, "备份延迟时间", "<none>"), "<none>") << "only 确定 writes the delay";
    EXPECT_TRUE(ui.boxes().empty());
}

TEST_F(BackupWindowTest, TheModeFollowsTheRadioButtonsAndRestoringIsTheSupervisors) {
    g_backup_window_mode = "恢复";
    备份恢复窗口 w;
    const QString f = set_folder_path(kFolder);
    EXPECT_TRUE(w.恢复单选框->isChecked());
    EXPECT_FALSE(w.编辑框1->isEnabled());
    EXPECT_EQ(w.windowTitle(), "恢复");
    EXPECT_EQ(w.标签1->whole_text(), "被恢复账套：" + f);
    w.备份单选框->click();
    EXPECT_TRUE(w.编辑框1->isEnabled());
    EXPECT_EQ(w.windowTitle(), kBackupCaption);
    EXPECT_EQ(w.标签1->whole_text(), "被备份账套：" + f);
    EXPECT_TRUE(ui.boxes().empty());

    g_user_role = 0;
    w.恢复单选框->click();
    ASSERT_EQ(ui.boxes().size(), 1u);
    EXPECT_EQ(ui.boxes()[0].text, "只有会计主管才能恢复备份的数据！");
    EXPECT_TRUE(w.备份单选框->isChecked());
    EXPECT_TRUE(w.编辑框1->isEnabled());

    // Opened in the restore mode all the same, 确定 asks for no archive.
    run("恢复");
    EXPECT_EQ(ui.boxes().size(), 2u);
    EXPECT_TRUE(ui.asked().empty());
    EXPECT_FALSE(accepted);
    EXPECT_EQ(g_logged_in, 1);
}

TEST_F(BackupWindowTest, TheDaysBoxHoldsThreeDigitsAndALongFolderIsShortenedInTheMiddle) {
    g_backup_window_mode = "备份";
    // Two folders too long for the label: the window and its other controls
    // come out the same for both.
    const auto geometry_of = [](备份恢复窗口& w) {
        QList<QRect> all{w.rect()};
        for (QWidget* c : w.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (c != w.标签1) all << c->geometry();
        return all;
    };
    QList<QRect> first;
    for (const int length : {60, 120}) {
        g_set_folder_copy = QString(length, u'账') + "(2015)";
        备份恢复窗口 w;
        w.show();
        const QString whole = "被备份账套：" + set_folder_path(g_set_folder_copy);
        const QString shown = w.标签1->text();
        EXPECT_EQ(w.标签1->whole_text(), whole);
        EXPECT_EQ(w.标签1->toolTip(), whole);
        EXPECT_TRUE(shown.contains(u'…')) << shown.toStdString();
        EXPECT_TRUE(whole.startsWith(shown.section(u'…', 0, 0)));
        EXPECT_TRUE(whole.endsWith(shown.section(u'…', 1)));
        EXPECT_TRUE(shown.endsWith("(2015)"));
        EXPECT_LE(w.标签1->fontMetrics().horizontalAdvance(shown), w.标签1->contentsRect().width());
        EXPECT_LE(w.标签1->geometry().right(), w.width());
        if (first.isEmpty())
            first = geometry_of(w);
        else
            EXPECT_EQ(geometry_of(w), first);
    }

    // A text that fits is shown whole, without a tooltip, also after the
    // label was too narrow for it.
    ElidedLabel label(480);
    label.set_whole_text("被备份账套：/a/甲(2015)");
    label.show();
    for (const int width : {400, 60, 400}) {
        label.resize(width, label.height());
        const bool fits = width == 400;
        EXPECT_EQ(label.text() == label.whole_text(), fits) << width;
        EXPECT_EQ(label.toolTip(), fits ? QString() : label.whole_text()) << width;
    }
    EXPECT_EQ(label.sizeHint().width(), label.fontMetrics().horizontalAdvance(label.whole_text()));

    g_set_folder_copy = kFolder;
    备份恢复窗口 w;
    w.show();

    // Three digits fit the days box: with the cursor after the last one the
    // first one is still in view.
    w.编辑框2->setText("365");
    w.编辑框2->end(false);
    w.grab();  // the box scrolls its text as it paints
    const QRect cursor = w.编辑框2->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    EXPECT_GE(cursor.center().x() - w.编辑框2->fontMetrics().horizontalAdvance("365"), 0);
    EXPECT_LT(cursor.center().x(), w.编辑框2->width());
    // The box covers blanks of the caption only: without the box, no caption
    // text shows where it stands.
    w.编辑框2->hide();
    const QImage caption = w.选择框1->grab().toImage();
    const QRect under = w.编辑框2->geometry();
    const QRgb background = caption.pixel(under.topLeft());
    int ink = 0;
    for (int y = under.top(); y <= under.bottom(); ++y)
        for (int x = under.left(); x <= under.right(); ++x) ink += caption.pixel(x, y) != background;
    EXPECT_EQ(ink, 0);
    EXPECT_EQ(w.选择框1->text(), "每隔     天自动备份一次本账套");
}

TEST_F(BackupWindowTest, BackupPacksTheWholeFolderClosesTheSetAndRecordsTheDay) {
    run("备份", [&](备份恢复窗口& w) { w.编辑框1->setText(backup_dir()); });
    ASSERT_EQ(ui.boxes().size(), 1u);
    EXPECT_EQ(ui.boxes()[0].text, "已成功备份!");
    EXPECT_EQ(ui.boxes()[0].caption, "信息");
    EXPECT_EQ(g_last_message, "已成功备份!");
    EXPECT_TRUE(accepted);
    EXPECT_EQ(g_logged_in, 0);
    EXPECT_EQ(read_setting(kSection, kFolder), platform::text::ole_to_date_text(today));
    EXPECT_EQ(read_setting(kSection, "备份延迟时间"), "2000");

    // Another tool unpacks the same tree; a second backup of the day replaces the first.
    for (int round = 0; round < 2; ++round) {
        const fs::path out = to_path(platform::run_dir()) / ("unzipped" + std::to_string(round));
        ASSERT_EQ(QProcess::execute("unzip", {"-q", archive(), "-d", QString::fromStdString(out.string())}), 0);
        EXPECT_EQ(snapshot(out), snapshot(set_dir()));
        testfiles::write_file(set_dir() / "附件" / "四月.txt", "四月");
        ASSERT_TRUE(back_up_set(kFolder, backup_dir(), today));
    }
}

TEST_F(BackupWindowTest, ABackupNeedsAPathAndKeepsTheDateWhenTheArchiveIsNotWritten) {
    run("备份", [](备份恢复窗口& w) { w.编辑框1->clear(); });
    EXPECT_EQ(g_last_message, "请选择备份路径！!");
    EXPECT_FALSE(accepted);
    EXPECT_EQ(g_logged_in, 1);

    // The backup folder cannot be made: a file stands in its way.
    testfiles::write_file(to_path(platform::run_dir()) / "文件", "x");
    run("备份", [](备份恢复窗口& w) { w.编辑框1->setText(platform::run_dir() + "文件/备份"); });
    // The message names the archive that could not be written.
    EXPECT_TRUE(g_last_message.startsWith("备份失败!未能写入 " + platform::run_dir() + "文件/备份/"))
        << g_last_message.toStdString();
    EXPECT_EQ(ui.boxes().back().text, g_last_message);
    EXPECT_TRUE(accepted);
    EXPECT_EQ(read_setting(kSection, kFolder, "<none>"), "<none>");
    EXPECT_EQ(read_setting(kSection, "备份延迟时间"), "2000");
}

TEST_F(BackupWindowTest, RestoreOfABackupPutsBackExactlyItsContent) {
    ASSERT_TRUE(back_up_set(kFolder, backup_dir(), today));
    const auto backed_up = snapshot(set_dir());
    testfiles::write_file(set_dir() / "附件" / "说明.txt", "改过的");
    testfiles::write_file(set_dir() / "多余" / "新.txt", "新");
    ASSERT_TRUE(books.open(QString::fromStdString((set_dir() / "vnzb.vk").string()), database_password()));
    add_ledger_row("2015-03-09", "银行存款", 0, 50);
    books.close();
    ASSERT_NE(snapshot(set_dir()), backed_up);

    const auto replaced = snapshot(set_dir());
    write_backup_folder_setting(platform::run_dir() + QStringLiteral("备份/恢复前"));

    ui.file_name(archive());
    run("恢复");
    // The message names the archive that keeps the books replaced.
    const QStringList kept = kept_archives();
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(g_last_message, kRestored + replaced_books_words({kept[0], false}));
    EXPECT_EQ(ui.asked().at(0).caption, "仔细选择文件，慎防错误覆盖");
    EXPECT_TRUE(accepted);
    EXPECT_EQ(g_logged_in, 0);
    EXPECT_EQ(snapshot(set_dir()), backed_up);

    // Restoring that archive undoes the restore.
    log_in(2015, 3);
    ui.file_name(kept[0]);
    run("恢复");
    EXPECT_TRUE(g_last_message.startsWith(kRestored)) << g_last_message.toStdString();
    EXPECT_EQ(snapshot(set_dir()), replaced);
    EXPECT_EQ(data_folders(), QStringList{kFolder});
    EXPECT_EQ(read_setting(kSection, "备份延迟时间"), "2000");
}

// The next year's opening figures come from this year's last carry-over: a
// restore of this year asks first, saying that they do not follow it (No,
// the default, restores nothing and says so), and after it says that they
// differ and how to renew them.
TEST_F(BackupWindowTest, RestoringAYearWhoseNextYearExistsSaysTheOpeningFiguresDoNotFollow) {
    ASSERT_TRUE(books.open(QString::fromStdString((set_dir() / "vnzb.vk").string()), database_password()));
    add_ledger_row("2015-12-31", "库存现金", 1000, 0, "结转下年");
    books.close();
    ASSERT_TRUE(back_up_set(kFolder, backup_dir(), today));
    // Closed again later with 1,500 carried over: the next year opens with it.
    make_year_folder("测试公司(2016)");
    add_ledger_row("2016-01-01", "库存现金", 1500, 0, "年初余额");
    books.close();
    const QString warning = kLaterYearsQuestion.arg("【测试公司(2016)】", kFolder);
    const auto before = snapshot(set_dir());

    ui.file_name(archive());
    run("恢复");  // the question answered No (the default): nothing restored
    ASSERT_EQ(ui.boxes().size(), 2u);
    EXPECT_EQ(ui.boxes().at(0).text, warning);
    EXPECT_EQ(ui.boxes().at(0).default_answer, Answer::no);
    EXPECT_EQ(ui.boxes().at(1).text, kDeclined);
    EXPECT_EQ(g_last_message, kDeclined);
    EXPECT_EQ(g_logged_in, 1);
    EXPECT_EQ(snapshot(set_dir()), before);

    ui.answer(Answer::yes);
    ui.file_name(archive());
    run("恢复");
    QStringList texts;
    for (size_t i = 2; i < ui.boxes().size(); ++i) texts << ui.boxes()[i].text;
    CarriedComparison differing;
    differing.read = differing.carried = true;
    differing.differing = QStringList{"库存现金"};
    ASSERT_EQ(texts.size(), 3);
    EXPECT_TRUE(texts[1].startsWith(kRestored + "恢复前的账簿已保存为 ")) << texts[1].toStdString();
    texts[1] = kRestored;
    EXPECT_EQ(texts, (QStringList{warning, kRestored, carried_figures_message(kFolder, 2016, differing)}));
    EXPECT_TRUE(carried_figures_message(kFolder, 2016, differing).contains("重新期末结账"));

    // The year backed up once more, now carrying 库存现金 as the next year
    // opens with it and 应收账款 besides: the account the next year lacks is
    // the one that differs.
    ASSERT_TRUE(books.open(QString::fromStdString((set_dir() / "vnzb.vk").string()), database_password()));
    exec("update 明细账 set 借方=1500 where 摘要='结转下年'");
    add_ledger_row("2015-12-31", "应收账款", 300, 0, "结转下年");
    books.close();
    ASSERT_TRUE(back_up_set(kFolder, backup_dir(), today));
    const size_t shown = ui.boxes().size();
    log_in(2015, 3);  // the restore logged out
    ui.answer(Answer::yes);
    ui.file_name(archive());
    run("恢复");
    differing.differing = QStringList{"应收账款"};
    ASSERT_EQ(ui.boxes().size(), shown + 3);
    EXPECT_EQ(ui.boxes().back().text, carried_figures_message(kFolder, 2016, differing));
    EXPECT_TRUE(ui.boxes().back().text.contains("（1个科目，如应收账款）")) << ui.boxes().back().text.toStdString();
}

// A backup folder inside a year folder (here another year's) would lose its
// archives with that year: chosen, it is refused in a box naming it and the
// folder set before stays; typed, the backup refuses it; set, a restore
// refuses before asking for the archive, and the set stays open.
TEST_F(BackupWindowTest, ABackupFolderInsideAYearFolderIsRefused) {
    make_year_folder("测试公司(2014)");
    books.close();
    const QString inside = data_folder_path() + QStringLiteral("测试公司(2014)/备份");
    const QString refusal = kBackupFolderInYearRefusal.arg(inside, QStringLiteral("测试公司(2014)"));
    write_backup_folder_setting(backup_dir());
    {
        g_backup_window_mode = "备份";
        备份恢复窗口 w;
        ui.folder(inside);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(w.编辑框1, &release);
        ASSERT_EQ(ui.boxes().size(), 1u);
        EXPECT_EQ(ui.boxes()[0].text, refusal + QStringLiteral("！"));
        EXPECT_EQ(w.编辑框1->text(), backup_dir());
        EXPECT_EQ(backup_folder_setting(), backup_dir());
    }

    run("备份", [&](备份恢复窗口& w) { w.编辑框1->setText(inside); });
    EXPECT_EQ(g_last_message, QStringLiteral("备份失败!") + refusal);
    EXPECT_FALSE(QFileInfo::exists(inside));
    EXPECT_EQ(read_setting(kSection, kFolder, "<none>"), "<none>");

    log_in(2015, 3);
    write_backup_folder_setting(inside);
    const auto before = snapshot(set_dir());
    const size_t asked = ui.asked().size();
    ui.file_name(archive());
    run("恢复");
    EXPECT_EQ(g_last_message, QStringLiteral("不能恢复：") + refusal + QStringLiteral("。账套数据没有改动。"));
    EXPECT_EQ(ui.boxes().back().text, g_last_message);
    EXPECT_EQ(ui.asked().size(), asked) << "no archive asked for";
    EXPECT_FALSE(accepted);
    EXPECT_EQ(g_logged_in, 1);
    EXPECT_EQ(snapshot(set_dir()), before);
}

TEST_F(BackupWindowTest, ACancelledRestoreLeavesTheSetOpen) {
    ui.file_name("");
    run("恢复");
    EXPECT_EQ(g_last_message, "取消恢复操作!");
    EXPECT_TRUE(accepted);
    EXPECT_EQ(g_logged_in, 1);
}

TEST_F(BackupWindowTest, ArchivesThatAreNoBackupOfTheSetAreRefusedAndTheSetStaysAsItWas) {
    ASSERT_TRUE(back_up_set(kFolder, backup_dir(), today));
    const std::string good = testfiles::read_file(to_path(archive()));
    const std::string database = testfiles::read_file(set_dir() / "vnzb.vk");
    const fs::path other_db = to_path(platform::run_dir()) / "other.vk";
    ASSERT_TRUE(platform::db::create_database_from_sql(QString::fromStdString(other_db.string()),
                                                       "create table 基本信息 (单位名称 TEXT);", "另一个密码"));
    const std::string foreign_db = testfiles::read_file(other_db);
    const std::string escape = "../逃逸.txt";
    // The year's books with another company's name: asked, and No (the
    // default) restores nothing.
    const fs::path renamed_db = to_path(platform::run_dir()) / "renamed.vk";
    fs::copy_file(set_dir() / "vnzb.vk", renamed_db);
    {
        platform::db::Connection c;
        ASSERT_TRUE(c.open(QString::fromStdString(renamed_db.string()), database_password()));
        ASSERT_TRUE(c.execute("update 基本信息 set 单位名称='乙公司'"));
    }
    const std::string other_company_db = testfiles::read_file(renamed_db);
    // Another program holding the year: its refusal is a whole sentence.
    std::unique_ptr<SetHold> other;

    const struct {
        const char* what;
        const char* reason;  // part of the message
        std::function<void(const fs::path&)> make;
    } cases[] = {
        {"hostile", "不安全的路径", [&](const fs::path& p) { write_zip(p, {{"vnzb.vk", database}, {escape, "x"}}); }},
        {"absolute", "不安全的路径", [&](const fs::path& p) { write_zip(p, {{"vnzb.vk", database}, {"/tmp/逃逸.txt", "x"}}); }},
        {"foreign", "没有账套数据库", [](const fs::path& p) { write_zip(p, {{"readme.txt", "not a backup"}}); }},
        {"nested", "没有账套数据库", [&](const fs::path& p) { write_zip(p, {{"测试公司(2015)/vnzb.vk", database}}); }},
        {"truncated", "不是完整的ZIP", [&](const fs::path& p) { testfiles::write_file(p, good.substr(0, good.size() / 2)); }},
        {"garbage database", "无法打开", [](const fs::path& p) { write_zip(p, {{"vnzb.vk", "这不是数据库"}}); }},
        {"other password", "无法打开", [&](const fs::path& p) { write_zip(p, {{"vnzb.vk", foreign_db}}); }},
        {"another company", "未恢复：您选择了“否”",
         [&](const fs::path& p) { write_zip(p, {{"vnzb.vk", other_company_db}}); }},
        {"shared data", "条目数据相互重叠",
         [](const fs::path& p) { testfiles::write_file(p, crafted::shared_data(20, 1 << 20)); }},
        {"long name", "过长的名称", [](const fs::path& p) { testfiles::write_file(p, crafted::long_names(1, 2000)); }},
        {"held elsewhere", "正在另一个程序中使用，请先在那里退出。账套数据没有改动。",
         [&](const fs::path& p) {
             testfiles::write_file(p, good);
             other = std::make_unique<SetHold>();
             ASSERT_EQ(other->take(kFolder), HoldResult::taken);
         }},
        {"counted wrong", "目录已损坏",
         [](const fs::path& p) { testfiles::write_file(p, crafted::counted_wrong(2, false)); }},
        {"too many entries", "条目过多",
         [&](const fs::path& p) {
             std::vector<std::pair<std::string, std::string>> entries{{"vnzb.vk", database}};
             for (int i = 0; i < 1000; ++i) entries.push_back({"附件/" + std::to_string(i), ""});
             write_zip(p, entries);
         }},
    };
    const auto before = snapshot(set_dir());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path zip = to_path(platform::run_dir()) / (std::string(c.what) + ".zip");
        c.make(zip);
        ui.file_name(QString::fromStdString(zip.string()));
        const size_t boxes = ui.boxes().size();
        run("恢复");
        // Only another company's books are asked about, No the default,
        // which is no failure: the box says nothing was restored.
        const bool asked = std::string_view(c.what) == "another company";
        if (asked) {
            ASSERT_EQ(ui.boxes().size(), boxes + 2);
            EXPECT_EQ(ui.boxes()[boxes].text, kOtherCompanyQuestion.arg("乙公司", kFolder, "测试公司"));
            EXPECT_EQ(ui.boxes()[boxes].default_answer, Answer::no);
        } else {
            EXPECT_EQ(ui.boxes().size(), boxes + 1);
        }
        EXPECT_EQ(g_last_message.startsWith("恢复失败!"), !asked) << g_last_message.toStdString();
        EXPECT_TRUE(g_last_message.contains(c.reason)) << g_last_message.toStdString();
        EXPECT_TRUE(g_last_message.endsWith("账套数据没有改动。"));
        EXPECT_FALSE(g_last_message.contains("。。")) << g_last_message.toStdString();
        other.reset();
        EXPECT_TRUE(accepted);
        EXPECT_EQ(g_logged_in, 1) << "the set is closed only to swap a checked copy in";
        EXPECT_EQ(snapshot(set_dir()), before);
        EXPECT_EQ(data_folders(), QStringList{kFolder});
        EXPECT_FALSE(fs::exists(set_dir().parent_path() / "逃逸.txt"));
    }
}

}  // namespace
