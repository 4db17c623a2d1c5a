// The books as a person reads them, through the real program: the journal
// from the menu (a modal window) and from the sidebar, each with a bank
// account picked in the cash and bank picker (its caption in the title bar),
// every column of the journal inside the view at the window's default
// width; a double click on a voucher
// line opens that voucher in front and usable, and closing it gives the
// journal back; the general ledger of 银行存款 with its total rows labelled
// in a colour that shows on the page.
//
// The books are generated before the program starts (three closed months,
// the way the closing routines make them) in the session's run folder.
#include <gtest/gtest.h>

#include <QImage>
#include <QJsonObject>

#include "platform/db/recordset.h"
#include "platform/paths.h"
#include "session/generated_set.h"
#include "session/session.h"
#include "shell/db_access.h"
#include "shell/settings.h"
#include "support/books_generator.h"

namespace {

using namespace std::chrono_literals;
using session::Session;
using session::Window;

class BooksSession : public ::testing::Test {
protected:
    void SetUp() override {
        session::Options options;
        options.start_program = false;
        s = std::make_unique<Session>(options);
        platform::set_run_dir_override(s->run_dir());
        testsupport::BooksSpec spec;
        spec.accounts = 80;
        spec.voucher_pages = 60;
        spec.audited = true;
        spec.closed_months = 3;
        const testsupport::GeneratedBooks books = testsupport::generate_books(spec);
        ASSERT_TRUE(books.ok) << books.error.toStdString();
        set_name = spec.set_name;
        // A double press counts when no tick of the ledger's timer falls
        // between the two presses: a long period keeps input under a loaded
        // X server from being cut by one.
        shell::write_setting(QStringLiteral("其他"), QStringLiteral("左键微调时间"), QStringLiteral("3000"));
        // The data set's own connection: its names compare as the program
        // compares them.
        QStringList banks;
        {
            shell::Connection c;
            ASSERT_TRUE(shell::connect_data_set(c, books.folder));
            platform::db::Recordset rs(c);
            ASSERT_TRUE(rs.open(QStringLiteral(
                "select 科目名称 from 会计科目 where 科目名称 like '银行存款\\%' and 科目名称 not in "
                "(select 上级科目 from 会计科目 where 上级科目 is not null)")));
            for (; !rs.eof(); rs.move_next()) {
                QString name;
                rs.read_text(QStringLiteral("科目名称"), name);
                banks << name;
            }
        }
        banks.sort();
        ASSERT_FALSE(banks.isEmpty());
        bank1 = banks.first();
        bank2 = banks.last();
        platform::set_run_dir_override(QString());
        s->start();
    }

    Window log_in() {
        s->step("log in to the generated set");
        // With a set in the run folder the program starts with the choice of set.
        return session::log_in(*s, set_name);
    }

    // In the journal window: the picker shows and waits for the person, who
    // clicks `bank`; the journal is listed.
    void pick_bank_and_list(const Window& journal, const QString& bank) {
        s->step("the cash and bank picker waits for a pick");
        s->click(journal, QStringLiteral("选择科目编辑框"));
        const Window picker = s->wait_modal();
        EXPECT_EQ(picker.name, QStringLiteral("现金银行科目窗口"));
        s->expect_front(picker);
        // The title bar reads what the window is, not the program's file name.
        const QString title = s->x_command({"xprop", "-id", QString::number(picker.id), "_NET_WM_NAME", "WM_NAME"});
        EXPECT_TRUE(title.contains(QStringLiteral("现金银行科目"))) << title.toStdString();
        EXPECT_FALSE(title.contains(QStringLiteral("quillan"))) << title.toStdString();
        s->wait_control(picker, QStringLiteral("收付科目列表框"));
        // Nothing was picked by the picker's coming up.
        EXPECT_EQ(s->window(journal).find(QStringLiteral("选择科目编辑框"))->text,
                  QStringLiteral("点击这里选择要查阅的科目"));
        s->step("a bank account is picked with the mouse");
        s->click_item(picker, QStringLiteral("收付科目列表框"), bank);
        s->wait_window_gone(picker);
        s->wait_text(journal, QStringLiteral("选择科目编辑框"), bank);
        s->step("the journal of the bank account is listed");
        s->click(journal, QStringLiteral("列出"));
        s->wait_until("the journal's voucher lines", [&] { return voucher_row(journal) > 0; });
    }

    // The first row of the book with a voucher number, or 0.
    int voucher_row(const Window& w) {
        const Window now = s->window(w);
        const int rows = now.find(QStringLiteral("账页表格"))->raw["rows"].toInt();
        for (int r = 5; r <= std::min(rows, 20); ++r)
            if (!s->cell(now, QStringLiteral("账页表格"), r, 4).text.isEmpty()) return r;
        return 0;
    }

    // A double click on a voucher line opens 凭证窗口 in front; it takes
    // input, and closing it returns to the journal.
    void open_voucher_and_return(const Window& journal) {
        s->step("a double click on a voucher line opens its voucher in front");
        const int row = voucher_row(journal);
        const QString number = s->cell(journal, QStringLiteral("账页表格"), row, 4).text;
        std::optional<Window> voucher;
        for (int attempt = 0; attempt < 3 && !voucher; ++attempt) {
            s->double_click_cell(journal, QStringLiteral("账页表格"), row, 4);
            try {
                voucher = s->wait_window(QStringLiteral("凭证窗口"), 5s);
            } catch (const session::StepFailed&) {
            }
        }
        if (!voucher) s->fail("no voucher window after a double click on a voucher line");
        s->expect_front(*voucher);
        s->wait_text(*voucher, QStringLiteral("月编号编辑框"), number);
        s->step("the voucher takes a click: 下一张 shows the next voucher");
        s->click(*voucher, QStringLiteral("翻到下张"));
        s->wait_until("another voucher shown", [&] {
            return s->window(*voucher).find(QStringLiteral("月编号编辑框"))->text != number;
        });
        s->step("closing the voucher returns to the journal");
        s->click(*voucher, QStringLiteral("按钮2"));
        s->wait_window_gone(*voucher);
        s->expect_front(journal);
    }

    // At the window's default width every column of the journal shows, the
    // balance on the right whole inside the table's view.
    void expect_every_column_shown(const Window& journal) {
        s->step("the journal's columns show whole, the balance column too");
        const Window now = s->window(journal);
        const session::Control* table = now.find(QStringLiteral("账页表格"));
        ASSERT_NE(table, nullptr);
        const QJsonObject v = table->raw["viewport"].toObject();
        const QRect viewport(v["x"].toInt(), v["y"].toInt(), v["w"].toInt(), v["h"].toInt());
        const int columns = table->raw["columns"].toInt();
        const int row = voucher_row(journal);
        const session::Cell balance = s->cell(now, QStringLiteral("账页表格"), row, columns);
        EXPECT_FALSE(balance.text.isEmpty());
        EXPECT_TRUE(viewport.contains(balance.rect))
            << "the balance cell " << balance.rect.x() << "+" << balance.rect.width() << " beyond the view's right edge "
            << viewport.right();
    }

    void close_journal(const Window& journal) {
        s->step("the journal closes");
        s->click(journal, QStringLiteral("关闭"));
        s->wait_window_gone(journal);
    }

    std::unique_ptr<Session> s;
    QString set_name, bank1, bank2;
};

TEST_F(BooksSession, JournalsVoucherInFrontAndLabelledGeneralLedger) {
    const Window main = log_in();

    s->step("the journal from the menu");
    s->menu(main, {QStringLiteral("查 帐"), QStringLiteral("日记账")});
    const Window menu_journal = s->wait_window(QStringLiteral("日记账窗口"));
    s->expect_front(menu_journal);
    EXPECT_TRUE(menu_journal.modal);
    pick_bank_and_list(menu_journal, bank1);
    expect_every_column_shown(menu_journal);
    open_voucher_and_return(menu_journal);
    close_journal(menu_journal);

    s->step("the journal from the sidebar");
    s->click(s->window(main), QStringLiteral("图形按钮4"));
    const Window side_journal = s->wait_window(QStringLiteral("日记账窗口"));
    s->expect_front(side_journal);
    pick_bank_and_list(side_journal, bank2);
    open_voucher_and_return(side_journal);
    close_journal(side_journal);

    s->step("the general ledger of 银行存款");
    s->click(s->window(main), QStringLiteral("图形按钮2"));
    const Window general = s->wait_window(QStringLiteral("总账窗口"));
    s->expect_front(general);
    s->click(general, QStringLiteral("选择科目编辑框"));
    const Window chart = s->wait_modal();
    s->double_click_item(chart, QStringLiteral("资产类树型框"), QStringLiteral("银行存款"));
    s->wait_window_gone(chart);
    s->wait_text(general, QStringLiteral("选择科目编辑框"), QStringLiteral("银行存款"));
    s->click(general, QStringLiteral("列出"));
    int total_row = 0;
    s->wait_until("a 本月合计 row in the general ledger", [&] {
        for (int r = 5; r <= 12 && !total_row; ++r)
            if (s->cell(s->window(general), QStringLiteral("账页表格"), r, 5).text == QStringLiteral("本月合计"))
                total_row = r;
        return total_row > 0;
    });

    s->step("the 本月合计 label shows on the page");
    const Window now = s->window(general);
    const session::Cell cell = s->cell(now, QStringLiteral("账页表格"), total_row, 5);
    ASSERT_TRUE(cell.shown);
    const QString file = s->output_dir() + "/general-ledger.png";
    int status = -1;
    s->x_command({"sh", "-c",
                  QStringLiteral("xwd -silent -id %1 | xwdtopnm 2>/dev/null | pnmtopng > '%2'").arg(now.id).arg(file)},
                 20s, &status);
    const QImage image(file);
    ASSERT_FALSE(image.isNull()) << "no capture of the general ledger";
    // The cell inside its ruling, in the window's own coordinates.
    const QRect inside = cell.rect.translated(-now.rect.topLeft()).adjusted(3, 3, -3, -3);
    const QColor page = image.pixelColor(inside.topLeft());
    EXPECT_GT(page.lightness(), 200) << "the page is not light: " << page.name().toStdString();
    // The label's strokes: pixels far from the page in the totals colour
    // (dark red unless the user set another).
    int strokes = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (page.lightness() - c.lightness() > 60 && c.red() > c.green() + 40 && c.red() > c.blue() + 40)
                ++strokes;
        }
    image.copy(inside).save(s->output_dir() + "/total-label.png");
    // Four characters give well over a hundred such pixels; white on white none.
    EXPECT_GT(strokes, 40) << "the 本月合计 label does not show on the page";
    close_journal(general);
}

// The general ledger's date boxes typed by the keyboard alone: a whole date
// typed into the start date is that date and Tab goes on to the end date; a
// date that could be two days is refused in a box in front, and the end
// date stays what it was.
TEST_F(BooksSession, TypedDatesAreTakenWholeOrRefusedInFront) {
    const Window main = log_in();
    s->click(s->window(main), QStringLiteral("图形按钮2"));
    const Window general = s->wait_window(QStringLiteral("总账窗口"));
    s->expect_front(general);
    const QString end = general.find(QStringLiteral("截至日期框"))->text;
    const QString year = general.find(QStringLiteral("起始日期框"))->text.left(4);

    s->step("a whole date typed into the start date, then Tab");
    s->click(general, QStringLiteral("起始日期框"));
    s->type(year + "0201");
    s->key("Tab");
    s->wait_text(general, QStringLiteral("起始日期框"), year + QStringLiteral("年2月1日"));
    s->wait_until("the end date has the focus",
                  [&] { return s->window(general).find(QStringLiteral("截至日期框"))->focus; });

    s->step("a date that could be two days, then Tab: refused in front, the end date kept");
    s->type(year + "121");
    s->key("Tab");
    s->answer_box(QStringLiteral("确定"), QStringLiteral("不是一个确定的日期"));
    s->wait_text(general, QStringLiteral("截至日期框"), end);
    EXPECT_TRUE(s->window(general).find(QStringLiteral("截至日期框"))->focus);
    close_journal(general);
}

}  // namespace
