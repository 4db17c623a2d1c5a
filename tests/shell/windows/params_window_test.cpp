/*
 * Drives the 套账参数设置 dialog on a books fixture whose SetUp stores one 基本信息 row and logs in, so
 * every window opens on known values. Tests change the edits, radio buttons and option boxes,
 * click 确定, then check the three places the dialog writes: the row read back by stored(), the
 * settings file through read_setting, and the g_ login globals. Refusals and a failed update must
 * leave all three unchanged. One test also checks that a parent main window follows the new
 * costing method and company name.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <sqlite3.h>
#include <string>

#include "../books_fixture.h"
#include "shell/windows/main_window.h"
#include "platform/db/recordset.h"
#include "platform/db/sql_error_box.h"
#include "platform/ui/script.h"
#include "shell/windows/folder_edit.h"
#include "shell/windows/params_window.h"
#include "shell/account_sets.h"
#include "shell/settings.h"

using namespace shell;
using platform::ui::Script;

namespace {

class ParamsWindowTest : public testsupport::BooksTest {
protected:
    // The year folder must exist before the insert, and log_in runs last, so the login globals
    // match the inserted row. The costing method is stored empty so tests can see how the dialog
    // treats a missing method.
    void SetUp() override {
        make_year_folder();
        exec(QStringLiteral("insert into 基本信息 (单位名称, 金额小数位数, 数量小数位数, 单价小数位数, 存货出库计价) "
                            "values ('测试公司', 2, 3, 4, '')"));
        log_in(2015, 3);
    }

    // Snapshot of the 基本信息 row, with fields defaulting to 0 and empty text.
    struct Stored {
        QString name;
        int amount = 0, quantity = 0, unit_price = 0;
        QString costing;
    };
    // Opens a new recordset on each call, so values written by the dialog on confirm are seen; a
    // failed open is reported and the defaults are returned.
    Stored stored() {
        platform::db::Recordset rs(books);
        EXPECT_TRUE(rs.open(QStringLiteral("select * from 基本信息")));
        Stored s;
        rs.read_text(QStringLiteral("单位名称"), s.name);
        rs.read_int(QStringLiteral("金额小数位数"), s.amount);
        rs.read_int(QStringLiteral("数量小数位数"), s.quantity);
        rs.read_int(QStringLiteral("单价小数位数"), s.unit_price);
        rs.read_text(QStringLiteral("存货出库计价"), s.costing);
        return s;
    }

    Script ui;
};

// Finds an option check box by object name and reports the name if none is found.
QCheckBox* box(套账参数设置& w, const char* name) {
    auto* b = w.findChild<QCheckBox*>(QString::fromUtf8(name));
    EXPECT_NE(b, nullptr) << name;
    return b;
}

TEST_F(ParamsWindowTest, OpensOnTheStoredParametersAndTheSettingsDefaults) {
    套账参数设置 w;
    EXPECT_EQ(w.objectName(), "套账参数设置");
    EXPECT_EQ(w.单位名称编辑框->text(), "测试公司");
    EXPECT_EQ(w.编辑框2->text(), "2");
    EXPECT_EQ(w.编辑框3->text(), "3");
    EXPECT_EQ(w.编辑框4->text(), "4");
    // An empty costing method shows the month-end average (the login context reads it as the moving one).
    EXPECT_TRUE(w.单选框4->isChecked());
    EXPECT_FALSE(w.单选框3->isChecked());
    // A fresh settings file: voucher paper, 25 columns, the home folder, every option ticked.
    EXPECT_TRUE(w.单选框2->isChecked());
    EXPECT_FALSE(w.单选框1->isChecked());
    EXPECT_EQ(w.编辑框1->text(), "25");
    EXPECT_EQ(w.编辑框5->text(), QDir::homePath() + "/");
    for (const OptionBox& o : kOptionBoxes) EXPECT_TRUE(box(w, o.control)->isChecked()) << o.control;
    EXPECT_EQ(w.帮助1->text(), "关闭");

    // The paper needs exactly the A4 text; a stored month-end method shows as such.
    write_setting("凭证", "纸张", kA4PaperSetting);
    write_setting_bool("账页", "不显示无内容月份", false);
    exec(QStringLiteral("update 基本信息 set 存货出库计价='移动加权'"));
    // A second window reads the changed setting and row when it is built.
    套账参数设置 again;
    EXPECT_TRUE(again.单选框1->isChecked());
    EXPECT_TRUE(again.单选框3->isChecked());
    EXPECT_FALSE(box(again, "无数据不显示")->isChecked());

    // Ticking one option of a pair unticks its partner only.
    again.单选框4->click();
    EXPECT_FALSE(again.单选框3->isChecked());
    // 单选框1 belongs to the other pair and stays ticked.
    EXPECT_TRUE(again.单选框1->isChecked());
}

// Inputs are padded, full-width or quoted to show what confirm trims and converts: names and
// decimal places are trimmed, ８ reads as 8, and the quote in O'Neil survives the update.
TEST_F(ParamsWindowTest, ConfirmWritesTheBooksTheSettingsAndTheLoginContext) {
    套账参数设置 w;
    w.单位名称编辑框->setText("  O'Neil 贸易公司 ");
    w.编辑框2->setText("3");
    w.编辑框3->setText(" 6 ");
    w.编辑框4->setText("８");  // full-width
    w.单选框3->click();
    w.单选框1->click();
    w.编辑框1->setText(" 30 ");
    // The export folder is the one field stored untrimmed, as the expected ' /导出/ ' shows.
    w.编辑框5->setText(" /导出/ ");
    box(w, "多栏账合计栏分3行")->setChecked(false);
    box(w, "结转损益只生成两张凭证选择框")->setChecked(false);
    box(w, "对账单不显示结平以前的记录")->setChecked(false);
    w.确定->click();

    ASSERT_EQ(ui.boxes().size(), 1u);
    EXPECT_EQ(ui.boxes()[0].text, "设置成功！");
    EXPECT_EQ(ui.boxes()[0].caption, "信息");
    EXPECT_EQ(g_last_message, "设置成功！");
    EXPECT_EQ(w.result(), QDialog::Accepted);

    const Stored s = stored();
    EXPECT_EQ(s.name, "O'Neil 贸易公司");
    EXPECT_EQ(s.amount, 3);
    EXPECT_EQ(s.quantity, 6);
    EXPECT_EQ(s.unit_price, 8);
    EXPECT_EQ(s.costing, "移动加权");

    // Each row holds section, key and expected text. Flags are stored as 真 or 假, and the option
    // boxes left ticked stay 真.
    const char* const written[][3] = {
        {"凭证", "纸张", "2: #A4纸: (210x297毫米)"},
        {"账页", "多栏账允许查询最多科目数", "30"},
        {"凭证", "默认导出位置", " /导出/ "},
        {"账页", "多栏账合计栏分3行", "假"},
        {"账页", "不显示无内容月份", "真"},
        {"凭证", "自动结转凭证自动记账", "真"},
        {"凭证", "结转损益只生成两张凭证", "假"},
        {"凭证", "删除一张凭证后自动重新编号", "真"},
        {"凭证", "删除出库凭证后自动删除对应出库单", "真"},
        {"凭证", "删除出库单后自动删除对应凭证", "真"},
        {"凭证", "出库单窗口月末生成出库凭证后自动按日期重排本月凭证号", "真"},
        {"账龄分析科目", "对账单不显示结平以前的记录", "假"},
    };
    for (const auto& [section, key, value] : written) EXPECT_EQ(read_setting(section, key, "<none>"), value) << key;

    // The login globals take the new values at once, with no further log_in.
    EXPECT_EQ(g_company_name, "O'Neil 贸易公司");
    EXPECT_EQ(g_amount_decimals, 3);
    EXPECT_EQ(g_quantity_decimals, 6);
    EXPECT_EQ(g_unit_price_decimals, 8);
    EXPECT_EQ(g_costing_method, "移动加权");
    EXPECT_EQ(g_multi_column_limit, 30);
    // The unticked two-voucher box gives 0 here; ticking it in the second window gives 1.
    EXPECT_EQ(g_carry_forward_two_vouchers, 0);

    // Voucher paper, blanks for a name, and the month-end average next time.
    套账参数设置 again;
    // A name of blanks only is accepted and stored as empty text.
    again.单位名称编辑框->setText("   ");
    again.单选框2->click();
    again.单选框4->click();
    box(again, "结转损益只生成两张凭证选择框")->setChecked(true);
    again.确定->click();
    EXPECT_EQ(again.result(), QDialog::Accepted);
    EXPECT_EQ(stored().name, "");
    EXPECT_EQ(stored().costing, "月末一次加权");
    // 单选框2 selects the voucher paper, written as its own list text.
    EXPECT_EQ(read_setting("凭证", "纸张"), "1113: 230x120");
    EXPECT_EQ(g_costing_method, "月末一次加权");
    EXPECT_EQ(g_carry_forward_two_vouchers, 1);
}

// Each pass opens the dialog with the main window as parent, so confirming updates that window:
// the 出库单 action follows the costing method, and status part 1 shows the new name. Running true,
// false, true checks both directions.
TEST_F(ParamsWindowTest, TheCostingMethodShowsOrHidesTheStockOutButtonAndTheStatusBarFollows) {
    主窗口 main;  // its creation runs the (cancelled) selection
    // log_in runs after the window is built, so the login is in place when each dialog opens.
    log_in(2015, 3);
    QAction* stock_out = main.toolbar_button("出库单");
    ASSERT_NE(stock_out, nullptr);
    for (bool month_end : {true, false, true}) {
        套账参数设置 w(&main);
        w.单位名称编辑框->setText(month_end ? "甲公司" : "乙公司");
        (month_end ? w.单选框4 : w.单选框3)->click();
        w.确定->click();
        EXPECT_EQ(stock_out->isVisible(), month_end);
        EXPECT_EQ(main.status_part(1), month_end ? "  甲公司" : "  乙公司");
    }
}

// Each case gets its own Script and window, so exactly one refusal box is counted per case. Empty
// or non-numeric decimal text is refused as fewer than 2 places, while 2.5, 9, 3x and 3,0 are
// refused as not being whole numbers from 2 to 8.
TEST_F(ParamsWindowTest, RefusesAnEmptyNameAndDecimalPlacesOutsideTwoToEight) {
    const struct {
        const char* name;
        const char* amount;
        const char* quantity;
        const char* unit_price;
        const char* message;
    } cases[] = {
        {"", "2", "2", "2", "单位名称不能为空！"},
        {"甲", "1", "2", "2", "小数位数不能小于 2 位！"},
        {"甲", "2", "1", "2", "小数位数不能小于 2 位！"},
        {"甲", "2", "2", "", "小数位数不能小于 2 位！"},
        {"甲", "abc", "2", "2", "小数位数不能小于 2 位！"},
        {"甲", "2.5", "2", "2", "小数位数只能是 2 到 8 之间的整数！"},
        {"甲", "2", "9", "2", "小数位数只能是 2 到 8 之间的整数！"},
        {"甲", "2", "2", "3x", "小数位数只能是 2 到 8 之间的整数！"},
        {"甲", "2", "2", "3,0", "小数位数只能是 2 到 8 之间的整数！"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.amount) + "/" + c.quantity + "/" + c.unit_price);
        Script refusals;
        套账参数设置 w;
        w.单位名称编辑框->setText(c.name);
        w.编辑框2->setText(c.amount);
        w.编辑框3->setText(c.quantity);
        w.编辑框4->setText(c.unit_price);
        // A costing change is made as well, so the final checks show that a refused confirm stores
        // neither the method nor the name.
        w.单选框3->click();
        w.确定->click();
        ASSERT_EQ(refusals.boxes().size(), 1u);
        EXPECT_EQ(refusals.boxes()[0].text, c.message);
        EXPECT_EQ(g_last_message, c.message);
        EXPECT_NE(w.result(), QDialog::Accepted);
    }
    // After every refusal the row and the globals are as SetUp left them, and no settings file was
    // ever created.
    const Stored s = stored();
    EXPECT_EQ(s.name, "测试公司");
    EXPECT_EQ(s.quantity, 3);
    EXPECT_EQ(s.costing, "");
    EXPECT_FALSE(QFile::exists(settings_file_path()));
    EXPECT_EQ(g_company_name, "测试公司");
}

// A new company name may be as long as a printed voucher shows whole; one
// stored longer before keeps working until it is changed.
TEST_F(ParamsWindowTest, ANewCompanyNameLongerThanTheVouchersShowIsRefused) {
    // longest is exactly kMaxCompanyNameLength characters; stored_long is five longer and is put
    // in straight through SQL.
    const QString longest = QString(kMaxCompanyNameLength, u'账');
    const QString stored_long = QString(kMaxCompanyNameLength + 5, u'旧');
    exec("update 基本信息 set 单位名称='" + stored_long + "'");
    const struct {
        QString typed;
        bool saved;
    } cases[] = {
        {longest + u'账', false},
        {stored_long + u'x', false},
        {stored_long, true},                // as stored
        {" " + stored_long + "\u3000", true},  // blanks around it count for nothing
        {" " + longest + " ", true},
    };
    // The cases run in order on the same row. The two too-long entries are refused and leave
    // stored_long; stored_long itself, with or without blanks around it, is saved as it is; the
    // last case stores longest, which the final checks read.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        Script boxes;
        套账参数设置 w;
        // Each window opens on whatever the previous case left.
        EXPECT_EQ(w.单位名称编辑框->text(), stored().name);
        w.单位名称编辑框->setText(c.typed);
        w.确定->click();
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].text, c.saved ? "设置成功！" : "单位名称不能超过 40 个字，请重新填写！");
        EXPECT_EQ(w.result() == QDialog::Accepted, c.saved);
        if (!c.saved) EXPECT_EQ(stored().name, stored_long);
    }
    EXPECT_EQ(stored().name, longest);
    EXPECT_EQ(g_company_name, longest);
}

TEST_F(ParamsWindowTest, AFailedUpdateChangesNothingElseAndReportsNoSuccess) {
    套账参数设置 w;
    // The table disappears under the window's connection.
    ASSERT_EQ(sqlite3_exec(books.handle(), "alter table 基本信息 rename to 旧基本信息", nullptr, nullptr, nullptr),
              SQLITE_OK);
    // Cleared first, so the non-empty check below can only come from this confirm.
    platform::db::clear_sql_error_text();
    w.单位名称编辑框->setText("新名称");
    w.单选框3->click();
    w.确定->click();
    ASSERT_EQ(ui.boxes().size(), 1u);
    EXPECT_EQ(ui.boxes()[0].text, "设置没有保存，套账参数未作改动！");
    EXPECT_FALSE(platform::db::last_sql_error_text().isEmpty());
    // The failed update leaves the dialog open, the globals unchanged and no settings file
    // written.
    EXPECT_NE(w.result(), QDialog::Accepted);
    EXPECT_EQ(g_company_name, "测试公司");
    EXPECT_TRUE(g_costing_method.isEmpty());
    EXPECT_FALSE(QFile::exists(settings_file_path()));
}

// The folder browser is scripted with two answers, a folder and then an empty one. Each
// left-button release on 编辑框5 opens the browser, and the empty answer from the second release
// leaves the field as it was.
TEST_F(ParamsWindowTest, TheExportFolderComesFromTheFolderBrowser) {
    套账参数设置 w;
    ui.folder("/数据/导出").folder("");
    for (int i = 0; i < 2; ++i) {
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(w.编辑框5, &release);
    }
    ASSERT_EQ(ui.asked().size(), 2u);
    EXPECT_EQ(ui.asked()[0].caption, "默认保存目录");
    EXPECT_EQ(w.编辑框5->text(), "/数据/导出") << "a cancelled browser keeps the chosen folder";
}

}  // namespace
