// The day dialogs of the voucher window and of the stock-out window closed
// every way a person closes them (确定, 取消, Esc, the title bar's close
// button) in February, after an earlier dialog left a day February does not
// have: the date each window then shows, and the date it stores.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include "platform/grid/entry_grid.h"
#include "platform/ui/script.h"
#include "shell/db_access.h"
#include "stock_assets/windows/stock_out_window.h"
#include "vouchers/voucher_texts.h"
#include "vouchers/windows/voucher_window.h"
#include "../stock_out_fixture.h"

namespace {

using platform::ui::Script;

enum class Closer { ok, cancel, escape, close_button };

const char* name(Closer c) {
    switch (c) {
    case Closer::ok: return "确定";
    case Closer::cancel: return "取消";
    case Closer::escape: return "Esc";
    case Closer::close_button: return "close button";
    }
    return "";
}

// Answers the next day dialog: types `day` (nothing when empty), then closes it.
void answer_day_dialog(Script& ui, const QString& day, Closer closer) {
    ui.dialog([day, closer](QDialog& d) {
        auto* box = d.findChild<QDateEdit*>("日期输入框");
        ASSERT_TRUE(box);
        if (!day.isEmpty()) QTest::keyClicks(box, day);
        switch (closer) {
        case Closer::ok: d.findChild<QPushButton*>("确定")->click(); break;
        case Closer::cancel: d.findChild<QPushButton*>("取消")->click(); break;
        // The key reaches the box that has the focus and goes on to the dialog.
        case Closer::escape: QTest::keyClick(box, Qt::Key_Escape); break;
        // What the window manager's close button sends.
        case Closer::close_button: d.close(); break;
        }
        EXPECT_FALSE(d.isVisible());
    });
}

class DayDialogClosersTest : public stocktest::StockOutBooks {
protected:
    void SetUp() override {
        StockOutBooks::SetUp();
        set_period(2);
        month_ = stock_assets::stock_month(g_current_period);
        prepare_windows();
    }
    void TearDown() override {
        delete voucher_window.data();
        delete note_window.data();
        shell::current_connection().close();
        StockOutBooks::TearDown();
    }

    // 新建凭证 in a window opened for new vouchers; the date shown.
    QString new_voucher(Script& ui, Closer closer) {
        g_voucher_new_entry_mode = 1;
        voucher_window = new vouchers::凭证窗口(nullptr);
        answer_day_dialog(ui, {}, closer);
        voucher_window->新建凭证->click();
        return voucher_window->日期编辑框->text();
    }
    // The stored voucher 1 of 2月20日 shown, its day changed to 9 through the date box.
    QString voucher_date_box(Script& ui, Closer closer) {
        add_page(2, 20, 1, {{"取现", "库存现金", 50}, {"取现", "银行存款", 0, 50}}, 1, 1, false);
        g_voucher_new_entry_mode = 0;
        voucher_window = new vouchers::凭证窗口(nullptr);
        EXPECT_EQ(voucher_window->日期编辑框->text(), "2015年2月20日");
        answer_day_dialog(ui, "9", closer);
        QTest::mouseClick(voucher_window->日期编辑框, Qt::LeftButton);
        return voucher_window->日期编辑框->text();
    }
    // Saves the voucher shown (two lines typed on a new one); the stored date, or "-".
    QString save_voucher() {
        vouchers::凭证窗口& w = *voucher_window;
        if (w.科目[0]->text().isEmpty()) {
            for (int i : {0, 1}) w.摘要[i]->setText("提现");
            w.科目[0]->setText("库存现金");
            w.借方金额[0]->setText("30");
            w.科目[1]->setText("银行存款");
            w.贷方金额[1]->setText("30");
        }
        if (!w.保存->isEnabled()) return "-";
        w.保存->click();
        EXPECT_EQ(g_last_message, vouchers::kSavedMessage);
        const QStringList dates = query("select 日期 from 凭证库 where 月编号=?", {w.月编号编辑框->text().toInt()});
        return dates.isEmpty() ? "-" : dates.join(',');
    }

    // 新建 in the stock-out window; the date shown.
    QString new_note(Script& ui, Closer closer) {
        note_window = new stock_assets::出库();
        answer_day_dialog(ui, {}, closer);
        note_window->新增按钮->click();
        auto* g = note_window->高级表格1;
        for (const auto& [column, text] : std::vector<std::pair<int, QString>>{
                 {1, "领用"}, {2, "库存商品"}, {3, "2"}, {4, "主营业务成本"}})
            g->set_text(1, column, text);
        return note_window->日期编辑框->text();
    }
    // The stored note 1 of 2月20日 shown, its day changed to 9 through the date box.
    QString note_date_box(Script& ui, Closer closer) {
        exec("insert into 出库单(月编号,日期,摘要,存货科目,对应科目,数量,编制,序号,单据,已生成凭证,科目方向,对应方向) "
             "values(1,'2015-02-20','领用','库存商品','主营业务成本',2,'赵出库',1,0,false,'贷','借')");
        note_window = new stock_assets::出库();
        note_window->列表框1->setCurrentRow(0);
        note_window->stock_out_note_selected();
        EXPECT_EQ(note_window->日期编辑框->text(), "2015年2月20日");
        answer_day_dialog(ui, "9", closer);
        QTest::mouseClick(note_window->日期编辑框, Qt::LeftButton);
        return note_window->日期编辑框->text();
    }
    QString save_note() {
        note_window->保存按钮->click();
        const QStringList dates = query("select distinct 日期 from 出库单");
        return dates.join(',');
    }

    QPointer<vouchers::凭证窗口> voucher_window;
    QPointer<stock_assets::出库> note_window;
};

TEST_F(DayDialogClosersTest, EveryWayOutGivesTheDayShownOrCancels) {
    enum Flow { voucher_new, voucher_date_box_flow, note_new, note_date_box_flow };
    struct Case {
        Flow flow;
        Closer closer;
        QString shown, stored;  // stored "-": nothing stored
    };
    const QString feb28 = "2015年2月28日", feb9 = "2015年2月9日";
    const std::vector<Case> cases = {
        // A new voucher: only 确定 dates it; every other way gives it up.
        {voucher_new, Closer::ok, feb28, "2015-2-28"},
        {voucher_new, Closer::cancel, "", "-"},
        {voucher_new, Closer::escape, "", "-"},
        {voucher_new, Closer::close_button, "", "-"},
        // The date box of a stored voucher takes the day shown whichever way.
        {voucher_date_box_flow, Closer::ok, feb9, "2015-2-9"},
        {voucher_date_box_flow, Closer::cancel, feb9, "2015-2-9"},
        {voucher_date_box_flow, Closer::escape, feb9, "2015-2-9"},
        {voucher_date_box_flow, Closer::close_button, feb9, "2015-2-9"},
        // A stock-out note takes the day shown whichever way, new or stored.
        {note_new, Closer::ok, feb28, "2015-2-28"},
        {note_new, Closer::cancel, feb28, "2015-2-28"},
        {note_new, Closer::escape, feb28, "2015-2-28"},
        {note_new, Closer::close_button, feb28, "2015-2-28"},
        {note_date_box_flow, Closer::ok, feb9, "2015-2-9"},
        {note_date_box_flow, Closer::cancel, feb9, "2015-2-9"},
        {note_date_box_flow, Closer::escape, feb9, "2015-2-9"},
        {note_date_box_flow, Closer::close_button, feb9, "2015-2-9"},
    };
    for (const int left : {31, 0}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "flow " << c.flow << ", " << name(c.closer) << ", left " << left);
            exec("delete from 凭证库");
            exec("delete from 出库单");
            // What an earlier dialog left behind.
            g_picked_day = left;
            g_day_dialog_cancelled = 0;
            Script ui;
            QString shown, stored;
            switch (c.flow) {
            case voucher_new:
                shown = new_voucher(ui, c.closer);
                stored = save_voucher();
                break;
            case voucher_date_box_flow:
                shown = voucher_date_box(ui, c.closer);
                stored = save_voucher();
                break;
            case note_new:
                shown = new_note(ui, c.closer);
                stored = save_note();
                break;
            case note_date_box_flow:
                shown = note_date_box(ui, c.closer);
                stored = save_note();
                break;
            }
            EXPECT_EQ(shown, c.shown);
            EXPECT_EQ(stored, c.stored);
            EXPECT_TRUE(ui.dialogs().value(0).endsWith("日期窗口"));
            delete voucher_window.data();
            delete note_window.data();
        }
    }
}

// A note whose date box names no day of the open month is refused before
// anything is written, whatever put that text there.
TEST_F(DayDialogClosersTest, ANoteDatedOutsideTheOpenMonthIsRefused) {
    Script ui;
    for (const QString& date : {QString("2015年2月31日"), QString("2015年2月0日"), QString("2015年3月2日"), QString()}) {
        SCOPED_TRACE(date.toStdString());
        new_note(ui, Closer::ok);
        note_window->日期编辑框->setText(date);
        note_window->保存按钮->click();
        EXPECT_EQ(ui.boxes().back().text, "出库单日期不在当前会计期间【2015年2月】内，不能保存出库单！");
        EXPECT_TRUE(query("select * from 出库单").isEmpty());
        delete note_window.data();
    }
}

}  // namespace
