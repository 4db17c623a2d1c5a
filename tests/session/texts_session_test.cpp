// Texts as a person reads them on the real screen: Qt's own file dialogs,
// opened by real input in the table editor and in restore, speak Chinese; the aging
// window's threshold sentence and its double-click hint are drawn whole,
// neither covered by the amount box nor cut by the export button; the
// posting window's count sentence ends before its buttons.
#include <gtest/gtest.h>

#include <QImage>

#include "session/generated_set.h"
#include "session/session.h"
#include "support/books_generator.h"

namespace {

using session::Session;
using session::Window;

// The columns of `band` (window coordinates) that hold ink: pixels clearly
// darker than the window's grey, as text is drawn.
std::vector<int> ink_columns(const QImage& image, const QRect& band) {
    std::vector<int> columns;
    for (int x = std::max(0, band.left()); x <= std::min(image.width() - 1, band.right()); ++x)
        for (int y = std::max(0, band.top()); y <= std::min(image.height() - 1, band.bottom()); ++y)
            if (qGray(image.pixel(x, y)) < 110) {
                columns.push_back(x);
                break;
            }
    return columns;
}

// A control's rectangle within its window's capture.
QRect in_window(const Window& w, const session::Control* c) { return c->rect.translated(-w.rect.topLeft()); }

// Qt's file dialog `dialog` shows its buttons in Chinese and no English text.
void expect_chinese_file_dialog(const Window& dialog) {
    EXPECT_TRUE(dialog.by_caption(QStringLiteral("打开"))) << "no button 打开";
    EXPECT_TRUE(dialog.by_caption(QStringLiteral("取消"))) << "no button 取消";
    for (const session::Control& c : dialog.controls)
        for (const char* english : {"Look in", "File name", "Cancel", "Open", "Files of type"})
            EXPECT_FALSE(c.text.contains(QString::fromLatin1(english))) << c.name.toStdString() << ": " << c.text.toStdString();
}

// The accounting program on generated books (enabled, with vouchers), logged
// in as their supervisor; the main window in front.
Window logged_in(Session& s) {
    s.step("generated books, enabled, in the session's run folder");
    testsupport::BooksSpec spec;
    spec.accounts = 20;
    spec.voucher_pages = 10;
    session::generate_in_run_folder(s, spec);
    s.start();

    s.step("log in");
    const Window list = s.wait_front(QStringLiteral("选择账套"));
    s.click_item(list, QStringLiteral("套账列表框"), s.items(list, QStringLiteral("套账列表框")).at(0).text);
    s.click(list, QStringLiteral("打开"));
    const Window login = s.wait_front(QStringLiteral("登陆"));
    s.type_into(login, QStringLiteral("密码框"), testsupport::kBooksPassword);
    s.click(login, QStringLiteral("登陆"));
    s.wait_window_gone(login);
    return s.wait_front(QStringLiteral("Varnel V2015.12.02"));
}

session::Options later_start() {
    session::Options options;
    options.start_program = false;
    return options;
}

TEST(TextsOnScreen, TableEditorsOpenDialogSpeaksChinese) {
    session::Options options;
    options.program = session::Program::tolvane;
    Session s(options);
    s.step("the table editor comes up");
    const Window main = s.wait_front(QStringLiteral("Varnel表格设计器"));

    s.step("文件 > 打开 shows Qt's file dialog in Chinese");
    s.menu(main, {QStringLiteral("&F.文件"), QStringLiteral("&O.打开")});
    const Window dialog = s.wait_front(QStringLiteral("请输入欲打开的表格文件名："));
    expect_chinese_file_dialog(dialog);

    s.step("取消 closes it");
    s.click(dialog, QStringLiteral("取消"));
    s.wait_window_gone(dialog);
    s.expect_front(main);
}

TEST(TextsOnScreen, AgingAndPostingSentencesAreWhole) {
    Session s(later_start());
    const Window main = logged_in(s);

    s.step("the sidebar's 账龄分析 opens the aging window");
    s.click(main, QStringLiteral("账龄分析"));
    const Window aging = s.wait_front(QStringLiteral("说明：为简化核算，发生日为凭证日期"));
    const QImage image = s.capture(aging);
    ASSERT_FALSE(image.isNull());

    s.step("大于 … 万元彩色显示: the amount box stands in the blanks");
    const session::Control* sentence = aging.by_name(QStringLiteral("标签4"));
    const session::Control* box = aging.by_name(QStringLiteral("编辑框2"));
    const session::Control* hint = aging.by_name(QStringLiteral("标签5"));
    ASSERT_TRUE(sentence && box && hint);
    // The sentence's own place, short of the hint beside it.
    const QRect line = in_window(aging, sentence) & QRect(0, 0, in_window(aging, hint).left(), image.height());
    const QRect amount = in_window(aging, box);
    // 大于 before the box, 万元彩色显示 (six characters of 12 pixels) after it.
    const std::vector<int> before = ink_columns(image, QRect(line.left(), line.top(), amount.left() - line.left(), line.height()));
    const std::vector<int> after =
        ink_columns(image, QRect(amount.right() + 1, line.top(), line.right() - amount.right(), line.height()));
    ASSERT_FALSE(before.empty());
    ASSERT_FALSE(after.empty());
    EXPECT_GE(before.back() - before.front() + 1, 2 * 12 - 3) << "大于";
    EXPECT_GE(after.back() - after.front() + 1, 6 * 12 - 3) << "万元彩色显示";

    s.step("双击显示凭证内容 ends before the export button");
    const session::Control* export_button = aging.by_name(QStringLiteral("按钮4"));
    ASSERT_TRUE(export_button);
    const QRect hint_line = in_window(aging, hint);
    const QRect button = in_window(aging, export_button);
    const std::vector<int> ink = ink_columns(
        image, QRect(hint_line.left(), button.top() + 3, button.left() - hint_line.left(), button.height() - 6));
    ASSERT_FALSE(ink.empty());
    EXPECT_GE(ink.back() - ink.front() + 1, 8 * 12 - 3) << "双击显示凭证内容";
    EXPECT_LT(ink.back(), button.left());
    s.close_window(aging);
    s.wait_window_gone(aging);

    s.step("作账 > 凭证记账: the count sentence ends before the buttons");
    s.menu(main, {QStringLiteral("作 账"), QStringLiteral("凭证记账")});
    const Window posting = s.wait_front(QStringLiteral("凭证登帐"));
    const QImage shot = s.capture(posting);
    ASSERT_FALSE(shot.isNull());
    const session::Control* counts = posting.by_name(QStringLiteral("透明标签1"));
    const session::Control* post = posting.by_name(QStringLiteral("将已审核凭证按编号登账"));
    ASSERT_TRUE(counts && post);
    const QRect sentence_line = in_window(posting, counts);
    const QRect first_button = in_window(posting, post);
    const std::vector<int> words = ink_columns(
        shot, QRect(sentence_line.left(), sentence_line.top(), first_button.left() - sentence_line.left(),
                    sentence_line.height()));
    ASSERT_FALSE(words.empty());
    // 本月共有凭证 … 张未审核。: 23 Chinese characters and 24 blanks of half
    // their width, up to the ink of 核.
    EXPECT_GE(words.back() - words.front() + 1, 22 * 12 + 24 * 6 - 6);
    EXPECT_LT(words.back(), first_button.left());
    s.close_window(posting);
    s.wait_window_gone(posting);
}

TEST(TextsOnScreen, RestoreDialogSpeaksChinese) {
    Session s(later_start());
    const Window main = logged_in(s);

    s.step("其它 > 恢复 opens the restore window; 确定 opens Qt's file dialog in Chinese");
    s.menu(main, {QStringLiteral("其 它"), QStringLiteral("数据损坏,恢复前期备份的数据")});
    const Window restore = s.wait_front(QStringLiteral("恢复"));
    s.click(restore, QStringLiteral("确定"));
    const Window dialog = s.wait_front(QStringLiteral("仔细选择文件，慎防错误覆盖"));
    expect_chinese_file_dialog(dialog);

    s.step("取消 takes nothing back");
    s.click(dialog, QStringLiteral("取消"));
    s.wait_window_gone(dialog);
    s.answer_box(QStringLiteral("确定"), QStringLiteral("取消恢复操作"));
}

}  // namespace
