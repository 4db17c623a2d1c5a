// The posting window and its menu items after the year end: the closed
// December takes no posting, carry-forward or closing, whichever way the
// window is reached, and both years stay as they were.
#include <QAction>
#include <QPushButton>

#include "closing/windows/posting_window.h"
#include "closing/windows/window_openers.h"
#include "closing/year_end_support.h"
#include "platform/ui/script.h"
#include "shell/carried_forward.h"
#include "shell/windows/main_window.h"
#include "shell/windows/window_openers.h"

namespace {

using platform::ui::Script;

class CarriedForwardWindows : public yearend::YearBooks {
protected:
    void SetUp() override {
        YearBooks::SetUp();
        closing::install_window_openers();
    }
    void TearDown() override {
        shell::set_window_opener("凭证记账、结转损益、月末结账窗口", nullptr);
        YearBooks::TearDown();
    }
    QStringList both_years() { return dump() + next_query("select * from 明细账 order by 编号"); }
    Script ui;
};

TEST_F(CarriedForwardWindows, PostingCarryingForwardAndClosingAreRefused) {
    ASSERT_NO_FATAL_FAILURE(close_first_year());
    // An audited voucher behind the carry-over, as an older program let in.
    store_raw_page(12, 31, 3, {{"付款", "管理费用\\办公费", 500, 0, 0}, {"付款", "库存现金", 0, 500, 0}});
    const QStringList before = both_years();
    g_logged_in = 0;
    ui.dialog([](QDialog&) {});
    shell::主窗口 main;
    g_logged_in = 1;
    g_user_role = 1;
    g_set_folder = "测试(2015)";
    ASSERT_TRUE(main.connect_main_connection());
    const int dialogs = ui.dialogs().size();

    for (const char* item : {"凭证记账", "结转损益", "期末结账"}) {
        const size_t boxes = ui.boxes().size();
        main.menu_item(QString::fromUtf8(item))->trigger();
        ASSERT_EQ(ui.boxes().size(), boxes + 1) << item;
        EXPECT_EQ(ui.boxes().back().text, shell::kYearCarriedForwardMessage) << item;
    }
    EXPECT_EQ(ui.dialogs().size(), dialogs) << "no posting window opened";

    // A window opened before the year end, or by any other way, has nothing
    // to press, and its commands refuse.
    for (const char* mode : {"凭证登帐", "结转损益"}) {
        g_posting_window_mode = QString::fromUtf8(mode);
        closing::凭证记账窗口 w;
        EXPECT_FALSE(w.将已审核凭证按编号登账->isEnabled()) << mode;
        EXPECT_FALSE(w.结转损益->isEnabled()) << mode;
        EXPECT_FALSE(w.期末结账->isEnabled()) << mode;
        const size_t boxes = ui.boxes().size();
        if (g_posting_window_mode == "凭证登帐") w.post_audited_vouchers();
        else w.carry_forward();
        ASSERT_EQ(ui.boxes().size(), boxes + 1) << mode;
        EXPECT_EQ(ui.boxes().back().text, shell::kYearCarriedForwardMessage) << mode;
    }
    EXPECT_EQ(both_years(), before);
}

}  // namespace
