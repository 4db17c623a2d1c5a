// The main menu's 反记账 and 反结账 headless: their refusals, questions,
// messages, the period label and status bar, and the workflow buttons of a
// closed year and after its December is taken back.
#include <QEvent>
#include <QTest>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include <optional>

#include "closing/windows/posting_window.h"
#include "closing/windows/undo_commands.h"
#include "closing/windows/window_openers.h"
#include "closing/undo.h"
#include "closing/year_end_support.h"
#include "platform/db/failure_words.h"
#include "platform/ui/script.h"
#include "shell/windows/flow_refresh.h"
#include "shell/windows/main_window.h"
#include "shell/windows/window_openers.h"
#include "support/refused_writes.h"

namespace {

using platform::ui::Answer;
using platform::ui::Script;

// These titles serve both to find the menu items through menu_item and as opener keys that
// TearDown resets.
constexpr const char* kUndoPosting = "反记账(撤销本月明细账并删除自动结转损益的凭证)";
constexpr const char* kUndoClosing = "反结账(撤销本月总账并将会计期间返回到上月)";

class UndoCommands : public yearend::YearBooks {
protected:
    void SetUp() override {
        YearBooks::SetUp();
        closing::install_window_openers();
    }
    // Each opener key is set back to nullptr so that no opener installed in SetUp outlives the
    // test.
    void TearDown() override {
        for (const char* opener : {"凭证记账、结转损益、月末结账窗口", kUndoPosting, kUndoClosing})
            shell::set_window_opener(QString::fromUtf8(opener), nullptr);
        YearBooks::TearDown();
    }
    // The window is built with g_logged_in at 0 and a dialog callback that does nothing. The login
    // globals are set only afterwards, and only then are the main connection opened and the period
    // shown.
    std::unique_ptr<shell::主窗口> main_window() {
        g_logged_in = 0;
        ui.dialog([](QDialog&) {});
        auto main = std::make_unique<shell::主窗口>();
        g_logged_in = 1;
        g_user_role = 1;
        g_set_folder = "测试(2015)";
        g_operator_name = fixturebooks::kOperator;
        g_company_name = "测试公司";
        g_accounting_system_name = "小企业会计准则";
        EXPECT_TRUE(main->connect_main_connection());
        main->show_period(g_current_period);
        return main;
    }
    // Caption and text are joined with "|", so a single list comparison checks both.
    QStringList texts() const {
        QStringList out;
        for (const auto& b : ui.boxes()) out << b.caption + "|" + b.text;
        return out;
    }
    // Adding the stored 会计期间 to dump() means a changed period counts as changed books.
    QStringList books() { return dump() + query("select 会计期间 from 基本信息"); }
    Script ui;
};

TEST_F(UndoCommands, MenuItemsTakeTheMonthBack) {
    open_books(1, 1, small_openings());
    add_page(1, 5, 1, {{"销售", "库存现金", 100, 0, 0}, {"销售", "主营业务收入", 0, 100, 0}});
    // January is put through its cycle; February is then only posted, so it has posted vouchers
    // and no close.
    ASSERT_NO_FATAL_FAILURE(cycle());
    add_page(2, 5, 1, {{"办公", "管理费用\\办公费", 30, 0, 0}, {"办公", "库存现金", 0, 30, 0}});
    post();
    auto main = main_window();
    const QStringList posted = books();

    // Posted vouchers: 反结账 refuses before asking.
    main->menu_item(kUndoClosing)->trigger();
    EXPECT_EQ(texts(), QStringList{"信息|撤销结账前，应先撤销当前月记账！"});
    // 反记账 answered No (the default) changes nothing.
    main->menu_item(kUndoPosting)->trigger();
    ASSERT_EQ(ui.boxes().size(), 2u);
    EXPECT_EQ(ui.boxes()[1].caption, "询问");
    EXPECT_EQ(ui.boxes()[1].text, "是否真的要进行撤销本月记账操作？");
    EXPECT_EQ(ui.boxes()[1].icon, platform::ui::Icon::question);
    EXPECT_EQ(ui.boxes()[1].default_answer, Answer::no);
    EXPECT_EQ(books(), posted);

    // The next question is answered Yes instead of the default No.
    ui.answer(Answer::yes);
    main->menu_item(kUndoPosting)->trigger();
    EXPECT_EQ(texts().mid(2), (QStringList{"询问|是否真的要进行撤销本月记账操作？", "信息|本月凭证记账均已撤销！"}));
    EXPECT_EQ(g_last_message, "本月凭证记账均已撤销！");
    // Undoing the posting puts the February vouchers' 登账 back to "-".
    EXPECT_EQ(query("select 登账 from 凭证库 where month(日期)=2"), QStringList{"-"});
    // The workflow offers posting again.
    const shell::FlowButtons offered = main->flow_buttons();
    // Of audit, post, carry and close, only post is on again.
    EXPECT_EQ((std::array{offered.audit, offered.post, offered.carry, offered.close}),
              (std::array{false, true, false, false}));

    // An ordinary user's 反结账 changes nothing, however it is reached.
    g_user_role = 0;
    const QStringList unposted = books();
    // With role 0, neither the direct call nor the menu item shows a box (the count stays at 4) or
    // changes the books.
    closing::undo_period_close(main.get(), shell::current_connection());
    main->menu_item(kUndoClosing)->trigger();
    EXPECT_EQ(ui.boxes().size(), 4u);
    EXPECT_EQ(books(), unposted);
    g_user_role = 1;

    ui.answer(Answer::yes);
    main->menu_item(kUndoClosing)->trigger();
    // Boxes 4 and 5 are the question and the result. The period returns from February 2015 to
    // January 2015.
    EXPECT_EQ(texts().mid(4), (QStringList{"询问|是否进行撤销结账操作？", "信息|结账已撤销，当前会计期间：2015年1月"}));
    EXPECT_EQ(ui.boxes()[4].default_answer, Answer::no);
    EXPECT_EQ(platform::text::ole_to_iso(g_current_period), "2015-01-01");
    // The stored period reads "2015-1-1", while the global is an OLE date converted to ISO form.
    EXPECT_EQ(query("select 会计期间 from 基本信息"), QStringList{"2015-1-1"});
    EXPECT_EQ(main->透明标签6->text(), "会计期间〔2015年1月〕");
    EXPECT_EQ(main->status_part(1), "  测试公司");
    EXPECT_EQ(main->status_part(2), "  操作员：王记账");
    EXPECT_EQ(main->status_part(3), "  小企业会计准则");
    EXPECT_EQ(main->status_part(4), "") << "the accounting system is named once";

    // The start month is reached: refused before the question.
    main->menu_item(kUndoClosing)->trigger();
    // January is the start month here, so the refusal comes with no question: only one box is
    // added, making 7.
    EXPECT_EQ(texts().mid(6), QStringList{"信息|已到启用日期，无法再撤销结账！如有需要，可以执行重新初始化！"});

    // January of a set started the year before: asked, then refused.
    exec("update 基本信息 set 启用日期=#2014-12-1#");
    exec("update 凭证库 set 登账='-'");
    ui.answer(Answer::yes);
    const QStringList january = books();
    main->menu_item(kUndoClosing)->trigger();
    ASSERT_EQ(ui.boxes().size(), 9u);
    EXPECT_EQ(ui.boxes()[8].text, "已到一月份了！");
    EXPECT_EQ(ui.boxes()[8].caption, "信息：");
    EXPECT_EQ(ui.boxes()[8].icon, platform::ui::Icon::none);
    EXPECT_EQ(books(), january);

    // Nobody logged in.
    g_logged_in = 0;
    // With nobody logged in, both entry points give the same refusal and the books stay untouched.
    closing::undo_month_posting(main.get(), shell::current_connection());
    closing::undo_period_close(main.get(), shell::current_connection());
    EXPECT_EQ(texts().mid(9), (QStringList{"信息|请先选择套账并登陆！", "信息|请先选择套账并登陆！"}));
    EXPECT_EQ(books(), january);
}

// 反记账 whose writes into the year are refused (the hold lost to another
// program, a read-only folder, a full disk) says why in its box and leaves
// the books as they were.
TEST_F(UndoCommands, ARefusedUndoOfPostingSaysWhy) {
    using testsupport::RefusedCause;
    // The set is opened in February, and February's voucher is posted so that 反记账 has something to
    // undo.
    open_books(1, 2, small_openings());
    add_page(2, 5, 1, {{"办公", "管理费用\\办公费", 30, 0, 0}, {"办公", "库存现金", 0, 30, 0}});
    post();
    for (const RefusedCause cause : testsupport::kRefusedCauses) {
        SCOPED_TRACE(testsupport::cause_name(cause));
        std::optional<testsupport::RefusedWrites> refused;
        // A file system under the folder is there before the main window connects.
        if (cause != RefusedCause::hold_lost) refused.emplace(cause, QStringLiteral("测试(2015)"));
        auto main = main_window();
        if (cause == RefusedCause::hold_lost) refused.emplace(cause, QStringLiteral("测试(2015)"));
        if (!refused->ok()) GTEST_SKIP() << refused->problem().toStdString();
        const QByteArray before = refused->books();
        // The box count before this cause, so only this cause's boxes are compared.
        const size_t shown = ui.boxes().size();
        ui.answer(Answer::yes);
        main->menu_item(kUndoPosting)->trigger();
        EXPECT_EQ(texts().mid(int(shown)),
                  (QStringList{"询问|是否真的要进行撤销本月记账操作？",
                               "信息|" + platform::db::with_failure_words(closing::kUndoFailed, refused->words())}));
        EXPECT_TRUE(testsupport::error_box_shows_refusal(refused->words()));
        EXPECT_EQ(refused->books(), before);
    }
    // After every cause the voucher's 登账 still holds the operator, so no refused run unposted it.
    EXPECT_EQ(query("select 登账 from 凭证库"), QStringList{fixturebooks::kOperator});
}

// While 反结账 runs, the status bar's last part shows each step as the main
// window paints it, in order, and is empty again afterwards.
TEST_F(UndoCommands, UndoingAClosingShowsItsSteps) {
    open_books(1, 1, small_openings());
    add_page(1, 5, 1, {{"销售", "库存现金", 100, 0, 0}, {"销售", "主营业务收入", 0, 100, 0}});
    ASSERT_NO_FATAL_FAILURE(cycle());
    auto main = main_window();
    main->show();
    // The window must be shown and exposed, or no Paint events reach the status label.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
    auto* part = main->findChild<QLabel*>("状态条1_4");
    ASSERT_TRUE(part);
    // The filter records the label's text at each Paint, skipping repeats of the last recorded
    // text. It returns false so painting still happens.
    struct Painted : QObject {
        QStringList texts;
        bool eventFilter(QObject* o, QEvent* e) override {
            const QString text = static_cast<QLabel*>(o)->text();
            if (e->type() == QEvent::Paint && (texts.isEmpty() || texts.last() != text)) texts << text;
            return false;
        }
    } painted;
    part->installEventFilter(&painted);
    ui.answer(Answer::yes);
    main->menu_item(kUndoClosing)->trigger();
    part->removeEventFilter(&painted);
    // indexOf drops anything painted before the first step. The list must end with "", which
    // proves the part is cleared afterwards.
    EXPECT_EQ(painted.texts.mid(painted.texts.indexOf("正在删除明细帐中的本月合计、本年累计.......")),
              (QStringList{"正在删除明细帐中的本月合计、本年累计.......", "正在删除总分类帐中的本月合计、本年累计.......",
                           "重新生成科目余额表.......", ""}));
}

TEST_F(UndoCommands, ClosedYearDisablesTheWorkflowUntilDecemberIsTakenBack) {
    ASSERT_NO_FATAL_FAILURE(close_first_year());
    auto main = main_window();
    const bool depreciation = main->固定资产折旧按钮->isEnabled();
    // All five buttons are forced on first. The refresh is then what turns every one of them off
    // for the carried-forward year, while the depreciation button keeps its earlier state.
    main->set_flow_buttons({true, true, true, true, true});
    shell::refresh_flow_buttons();
    EXPECT_EQ(main->flow_buttons(), (shell::FlowButtons{false, false, false, false, false}));
    EXPECT_EQ(g_year_carried_forward, 1);
    EXPECT_EQ(main->固定资产折旧按钮->isEnabled(), depreciation);
    {
        g_posting_window_mode = "期末结账";
        closing::凭证记账窗口 w;
        // In the carried-forward year the window in 期末结账 mode also keeps closing off.
        EXPECT_FALSE(w.期末结账->isEnabled());
    }

    ui.answer(Answer::yes);
    // Undoing December's posting clears g_year_carried_forward. Audit and carry come back on, and
    // the period stays at December 2015.
    main->menu_item(kUndoPosting)->trigger();
    EXPECT_EQ(texts().back(), "信息|本月凭证记账均已撤销！");
    EXPECT_EQ(g_year_carried_forward, 0);
    EXPECT_EQ(main->flow_buttons(), (shell::FlowButtons{true, false, true, false, false}));
    // Only two nonzero balances remain: 库存现金 2000 on the debit side and 实收资本 2000 on the credit
    // side.
    EXPECT_EQ(query("select 科目,余额,方向 from 科目余额表 where 余额<>0 order by 科目"),
              (QStringList{"库存现金|2000|借", "实收资本|2000|贷"}));
    EXPECT_EQ(platform::text::ole_to_iso(g_current_period), "2015-12-01");
}

}  // namespace
