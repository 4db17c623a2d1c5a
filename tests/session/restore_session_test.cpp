// Restores on the real screen: the archive of another year of the set,
// chosen in the file dialog by typing its name, is refused in a box in
// front that names both years, and the year's books stay as they were; a
// year whose later year exists is asked about first, 否 the default; another
// set's year is asked about by its opening figures, and the books a restore
// replaces are kept and named.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/zip/zip.h"
#include "session/generated_set.h"
#include "session/session.h"

namespace {

using session::Session;
using session::Window;

// 其它 > 恢复, 确定, and the archive typed into the file dialog; the
// restore window.
Window restore_from_menu(Session& s, const Window& main, const QString& archive) {
    s.menu(main, {QStringLiteral("其 它"), QStringLiteral("数据损坏,恢复前期备份的数据")});
    const Window restore = s.wait_front(QStringLiteral("恢复"));
    s.click(restore, QStringLiteral("确定"));
    const Window dialog = s.wait_front(QStringLiteral("仔细选择文件，慎防错误覆盖"));
    s.type(archive);
    s.key(QStringLiteral("Return"));
    s.wait_window_gone(dialog);
    return restore;
}

// Two years of generated books in the session's run folder, and the
// earlier year's archive in the backup folder.
void chain_with_earlier_archive(Session& s, testsupport::BooksSpec& spec, testsupport::GeneratedBooks& books,
                                QString& archive) {
    spec.audited = true;
    spec.years = 2;
    books = session::generate_in_run_folder(s, spec);
    ASSERT_EQ(books.folders.size(), 2);
    const QString backups = s.home() + QStringLiteral("/备份");
    QDir().mkpath(backups);
    archive = backups + QStringLiteral("/") + books.folders[0] + QStringLiteral("-20261201.zip");
    std::string why;
    ASSERT_TRUE(platform::zip::compress_folder(
        QFile::encodeName(s.run_dir() + QStringLiteral("Kvdata/data/") + books.folders[0]).toStdString(),
        QFile::encodeName(archive).toStdString(), &why))
        << why;
}

TEST(RestoreSession, AnotherYearsArchiveIsRefusedInFrontAndTheYearStays) {
    Session s(session::unstarted());
    s.step("a chain of two years, the earlier one's archive in the backup folder");
    testsupport::BooksSpec spec = session::small_books();
    testsupport::GeneratedBooks books;
    QString archive;
    ASSERT_NO_FATAL_FAILURE(chain_with_earlier_archive(s, spec, books, archive));
    const QString later = books.folders[1];
    const auto opening = s.query(QStringLiteral("select 启用日期, 会计期间 from 基本信息"), s.data_set(later));
    const auto rows = s.query(QStringLiteral("select count(*), sum(借方) from 明细账"), s.data_set(later));

    s.step("log in to the later year");
    s.start();
    const Window main = session::log_in(s, spec.set_name);

    s.step("其它 > 恢复, 确定, the earlier year's archive typed into the file dialog");
    restore_from_menu(s, main, archive);

    s.step("refused in a box in front, naming both years");
    const Window box = s.wait_modal();
    s.expect_front(box);
    s.expect_painted(box);
    const QString said = box.texts();
    EXPECT_TRUE(said.contains(QStringLiteral("恢复失败"))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("所选备份中是 %1 年度的账簿").arg(spec.year))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("是 %1 年度的账套").arg(spec.year + 1))) << said.toStdString();
    EXPECT_TRUE(box.rect.width() <= 1280 && box.rect.height() <= 900) << "the box does not fit the screen";
    s.screenshot("refused");
    s.answer_box(QStringLiteral("确定"));

    s.step("the later year's books are as they were");
    EXPECT_EQ(s.query(QStringLiteral("select 启用日期, 会计期间 from 基本信息"), s.data_set(later)), opening);
    EXPECT_EQ(s.query(QStringLiteral("select count(*), sum(借方) from 明细账"), s.data_set(later)), rows);
}

// A restore of a year whose later year exists, on the real screen: the
// question comes in front, names the later year and has 否 as its default,
// so that Esc and Enter both answer No; the box after it says that nothing
// was restored, and both years stay as they were.
TEST(RestoreSession, ARestoreIntoAChainAsksInFrontAndNoRestoresNothing) {
    Session s(session::unstarted());
    s.step("a chain of two years, the earlier one's archive in the backup folder");
    testsupport::BooksSpec spec = session::small_books();
    testsupport::GeneratedBooks books;
    QString archive;
    ASSERT_NO_FATAL_FAILURE(chain_with_earlier_archive(s, spec, books, archive));

    s.step("log in to the earlier year");
    s.start();
    const Window sets = s.wait_window(QStringLiteral("选择账套"));
    s.double_click_item(sets, QStringLiteral("套账列表框"), spec.set_name);
    const Window login = s.wait_window(QStringLiteral("登陆"));
    s.click(login, QStringLiteral("年度组合框"));
    s.click_item(login, QStringLiteral("年度组合框"), QString::number(spec.year));
    s.click(login, QStringLiteral("用户名选择"));
    s.click_item(login, QStringLiteral("用户名选择"), testsupport::kBooksPreparer);
    s.type_into(login, QStringLiteral("密码框"), testsupport::kBooksPassword);
    s.click(login, QStringLiteral("登陆"));
    s.wait_window_gone(login);
    const Window main = s.wait_window(QStringLiteral("Varnel"));
    const auto bytes = [&](const QString& folder) {
        QFile f(s.data_set(folder));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray earlier = bytes(books.folders[0]), later = bytes(books.folders[1]);
    ASSERT_FALSE(earlier.isEmpty());

    for (const QString& answer : {QStringLiteral("Escape"), QStringLiteral("Return")}) {
        s.step("其它 > 恢复, 确定, the year's archive typed into the file dialog; " + answer + " to the question");
        const Window restore = restore_from_menu(s, main, archive);

        const Window question = s.wait_modal();
        s.expect_front(question);
        s.expect_painted(question);
        EXPECT_EQ(question.title, QStringLiteral("询问"));
        const QString asked = question.texts();
        EXPECT_TRUE(asked.contains(QStringLiteral("【%1】已经存在").arg(books.folders[1]))) << asked.toStdString();
        EXPECT_TRUE(asked.contains(QStringLiteral("重新做12月的期末结账"))) << asked.toStdString();
        const session::Control* no = question.find(QStringLiteral("否"));
        ASSERT_NE(no, nullptr);
        EXPECT_TRUE(no->focus) << "否 is not the default";
        EXPECT_TRUE(question.rect.width() <= 1280 && question.rect.height() <= 900)
            << "the box does not fit the screen";
        s.screenshot("asked");
        s.key(answer);
        s.wait_window_gone(question);

        const Window box = s.wait_modal();
        s.expect_front(box);
        const QString said = box.texts();
        EXPECT_TRUE(said.contains(QStringLiteral("未恢复"))) << said.toStdString();
        EXPECT_FALSE(said.contains(QStringLiteral("失败"))) << said.toStdString();
        s.screenshot("not restored");
        s.answer_box(QStringLiteral("确定"));
        s.wait_window_gone(restore);
    }

    s.step("both years are as they were");
    EXPECT_TRUE(bytes(books.folders[0]) == earlier);
    EXPECT_TRUE(bytes(books.folders[1]) == later);
}

// Another set of the same company and start: its later year's archive,
// named anyhow, restored into the set's later year on the real screen. The
// question on the opening figures comes in front, fits and has 否 as its
// default; after 是 the closing message, in front and whole, names the
// archive that keeps the books replaced, and that archive is there.
TEST(RestoreSession, AnotherSetsYearIsAskedAndTheBooksItReplacesAreKept) {
    Session s(session::unstarted());
    s.step("two chains of two years of one company and start; the other set's later year as 备份.zip");
    testsupport::BooksSpec spec = session::small_books();
    spec.audited = true;
    spec.years = 2;
    spec.set_name = QStringLiteral("链");
    testsupport::BooksSpec other_spec = spec;
    other_spec.set_name = QStringLiteral("链B");
    other_spec.seed = 2;
    const testsupport::GeneratedBooks books = session::generate_in_run_folder(s, spec);
    const testsupport::GeneratedBooks other = session::generate_in_run_folder(s, other_spec);
    ASSERT_EQ(books.folders.size(), 2);
    ASSERT_EQ(other.folders.size(), 2);
    const QString backups = s.home() + QStringLiteral("/备份");
    QDir().mkpath(backups);
    const QString archive = backups + QStringLiteral("/备份.zip");
    std::string why;
    ASSERT_TRUE(platform::zip::compress_folder(
        QFile::encodeName(s.run_dir() + QStringLiteral("Kvdata/data/") + other.folders[1]).toStdString(),
        QFile::encodeName(archive).toStdString(), &why))
        << why;
    const QString later = books.folders[1];
    const auto bytes = [&](const QString& folder) {
        QFile f(s.data_set(folder));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QString figures = QStringLiteral("select count(*), sum(借方), (select count(*) from 凭证库) from 明细账");
    const auto replaced = s.query(figures, s.data_set(later));
    const QByteArray replaced_bytes = bytes(later);
    ASSERT_FALSE(replaced_bytes.isEmpty());

    s.step("log in to the set's later year; 其它 > 恢复, 确定, 备份.zip typed into the file dialog");
    s.start();
    const Window main = session::log_in(s, spec.set_name);
    restore_from_menu(s, main, archive);

    s.step("asked in front, naming the year before and the accounts that differ, 否 the default");
    const Window question = s.wait_modal();
    s.expect_front(question);
    s.expect_painted(question);
    EXPECT_EQ(question.title, QStringLiteral("询问"));
    const QString asked = question.texts();
    EXPECT_TRUE(asked.contains(QStringLiteral("上一年度【%1】结转下年的期末数不一致").arg(books.folders[0])))
        << asked.toStdString();
    EXPECT_TRUE(asked.contains(QStringLiteral("个科目，如"))) << asked.toStdString();
    const session::Control* no = question.find(QStringLiteral("否"));
    ASSERT_NE(no, nullptr);
    EXPECT_TRUE(no->focus) << "否 is not the default";
    EXPECT_TRUE(question.rect.width() <= 1280 && question.rect.height() <= 900) << "the box does not fit the screen";
    s.screenshot("asked");
    s.answer_box(QStringLiteral("是"));
    s.wait_window_gone(question);

    s.step("restored; the message in front names the archive keeping the books replaced");
    const Window box = s.wait_modal();
    s.expect_front(box);
    s.expect_painted(box);
    const QString said = box.texts();
    EXPECT_TRUE(said.contains(QStringLiteral("已恢复备份过的历史数据"))) << said.toStdString();
    const QString kept_start = QStringLiteral("恢复前的账簿已保存为 ") + backups + QStringLiteral("/") + later +
                               QStringLiteral("[恢复前]-");
    const int at = said.indexOf(kept_start);
    EXPECT_GE(at, 0) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("恢复这个文件即可撤销这次恢复"))) << said.toStdString();
    EXPECT_TRUE(box.rect.width() <= 1280 && box.rect.height() <= 900) << "the box does not fit the screen";
    s.screenshot("restored");
    s.answer_box(QStringLiteral("确定"));

    s.step("the kept archive holds the books replaced");
    const QString kept = said.mid(at + int(QStringLiteral("恢复前的账簿已保存为 ").size())).section(QStringLiteral("，"), 0, 0);
    ASSERT_TRUE(QFile::exists(kept)) << kept.toStdString();
    QDir unpacked_dir(s.home() + QStringLiteral("/kept"));
    ASSERT_TRUE(platform::zip::extract_to_folder(QFile::encodeName(kept).toStdString(),
                                                 QFile::encodeName(unpacked_dir.path()).toStdString(), &why))
        << why;
    EXPECT_EQ(s.query(figures, unpacked_dir.filePath(QStringLiteral("vnzb.vk"))), replaced);
    EXPECT_NE(s.query(figures, s.data_set(later)), replaced) << "nothing was restored";
}

// Books the start cannot put back (a restore cut short between its renames,
// the year's name taken meanwhile by a file) are left where they are, and
// the start says so in a box in front, before the list of sets.
TEST(RestoreSession, BooksTheStartCannotPutBackAreKeptAndTold) {
    Session s(session::unstarted());
    s.step("a year moved aside by a restore cut short, a file under its name");
    const testsupport::BooksSpec spec = session::small_books();
    const testsupport::GeneratedBooks books = session::generate_in_run_folder(s, spec);
    const QString data = s.run_dir() + QStringLiteral("Kvdata/data/");
    const QString aside = data + QStringLiteral(".") + books.folder + QStringLiteral(".old-0123456789ab");
    ASSERT_TRUE(QDir().rename(data + books.folder, aside));
    QFile blocker(data + books.folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly) && blocker.write("not a year") > 0);
    blocker.close();

    s.step("the start tells, in front, naming the folder it kept");
    s.start();
    const Window box = s.wait_modal();
    s.expect_front(box);
    s.expect_painted(box);
    const QString said = box.texts();
    EXPECT_TRUE(said.contains(QStringLiteral("【%1】").arg(books.folder))) << said.toStdString();
    EXPECT_TRUE(said.contains(aside)) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("没有删除任何数据"))) << said.toStdString();
    s.screenshot("told");
    s.answer_box(QStringLiteral("确定"));
    s.wait_front(QStringLiteral("选择账套"));
    EXPECT_TRUE(QFile::exists(aside + QStringLiteral("/vnzb.vk")));
}

}  // namespace

// A year deleted from the login window on the real screen, twice under one
// name: the question in front with 否 its default, then a box in front that
// names the archive written; the second deletion's archive takes the next
// number and the first keeps its books.
TEST(RestoreSession, AYearDeletedTwiceKeepsBothArchivesAndSaysWhere) {
    Session s(session::unstarted());
    s.step("a chain of two years");
    testsupport::BooksSpec spec = session::small_books();
    testsupport::GeneratedBooks books;
    QString unused;
    ASSERT_NO_FATAL_FAILURE(chain_with_earlier_archive(s, spec, books, unused));
    const QString backups = s.home() + QStringLiteral("/备份/");
    const QString earlier = s.run_dir() + QStringLiteral("Kvdata/data/") + books.folders[0];
    const QString copy = s.run_dir() + QStringLiteral("kept-copy");
    ASSERT_TRUE(QDir().mkpath(copy));
    ASSERT_TRUE(QFile::copy(earlier + QStringLiteral("/vnzb.vk"), copy + QStringLiteral("/vnzb.vk")));

    for (int round = 1; round <= 2; ++round) {
        s.step(QStringLiteral("deletion %1: the earlier year chosen, the password typed, the bin double-clicked").arg(round));
        if (round == 2) {
            ASSERT_TRUE(QDir().mkpath(earlier));
            ASSERT_TRUE(QFile::copy(copy + QStringLiteral("/vnzb.vk"), earlier + QStringLiteral("/vnzb.vk")));
        }
        s.start();
        const Window sets = s.wait_window(QStringLiteral("选择账套"));
        s.double_click_item(sets, QStringLiteral("套账列表框"), spec.set_name);
        const Window login = s.wait_window(QStringLiteral("登陆"));
        s.click(login, QStringLiteral("年度组合框"));
        s.click_item(login, QStringLiteral("年度组合框"), QString::number(spec.year));
        s.click(login, QStringLiteral("用户名选择"));
        s.click_item(login, QStringLiteral("用户名选择"), testsupport::kBooksPreparer);
        s.type_into(login, QStringLiteral("密码框"), testsupport::kBooksPassword);
        s.double_click(login, QStringLiteral("图形按钮1"));

        s.expect_front(s.wait_modal());
        // As it stands once in front.
        const Window question = s.wait_modal();
        s.expect_painted(question);
        s.screenshot(QStringLiteral("asked %1").arg(round));
        const session::Control* no = question.find(QStringLiteral("否"));
        ASSERT_NE(no, nullptr);
        EXPECT_TRUE(no->focus) << "否 is not the default";
        s.answer_box(QStringLiteral("是"));
        s.wait_window_gone(question);

        const QString archive = backups + books.folders[0] +
                                (round == 1 ? QStringLiteral("[已删除].zip") : QStringLiteral("[已删除]-2.zip"));
        const Window told = s.wait_modal();
        s.expect_front(told);
        s.expect_painted(told);
        EXPECT_TRUE(told.texts().contains(archive)) << told.texts().toStdString();
        EXPECT_TRUE(told.rect.width() <= 1280 && told.rect.height() <= 900) << "the box does not fit the screen";
        s.screenshot(QStringLiteral("deleted %1").arg(round));
        s.key(QStringLiteral("Return"));
        s.wait_window_gone(told);
        EXPECT_FALSE(QFileInfo::exists(earlier));
        EXPECT_TRUE(QFileInfo::exists(archive));
        s.wait_window(QStringLiteral("选择账套"));
        s.stop();
    }
    EXPECT_TRUE(QFileInfo::exists(backups + books.folders[0] + QStringLiteral("[已删除].zip")));
}
