// The main window's commands that open the windows of the later subsystems:
// each refuses without a login, otherwise sets the values its window reads at
// creation and opens the window by name. A subsystem only installs an opener.
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QApplication>
#include <QMouseEvent>
#include <QToolButton>

#include <functional>
#include <optional>

#include "../books_fixture.h"
#include "shell/windows/main_window.h"
#include "platform/ui/script.h"
#include "shell/windows/window_openers.h"

using namespace shell;
using platform::ui::Script;

#pragma GCC diagnostic ignored "-Wmissing-field-initializers"  // the cases name only the fields they check

namespace {

// What an opener saw when it ran.
struct Opened {
    // Name the opener was registered under, so a command that opens the wrong window shows up here
    // even when every other field matches.
    QString window;
    // True only when the owner handed to the opener is this main window; the two 结转损益 cases expect
    // false, the other cases true.
    bool owned_by_main_window = false;
    // Modality the command asked for, read through requested_modality() while the opener runs, so
    // menu 日记账 (modal) and sidebar 图形按钮4 (modeless) can differ for the same window.
    Modality how = Modality::as_designed;
    // Whether an override cursor was set while the opener ran. In the cases, button, toolbar and
    // sidebar commands differ from menu commands: toolbar buttons such as 编制凭证按钮 expect true, and
    // menu items and sidebar buttons expect false.
    bool wait_cursor = false;
    // Defaults to true so that expectations which never name it still build. It is only compared
    // for cases with compare_enter_button set.
    bool enter_button_enabled = true;
    // This field and the ones below copy globals at the moment of opening. The -1 and empty
    // defaults only fill expectations; a group is compared only when its compare_ flag is set.
    int new_entry_mode = -1;
    int unaudited_only = -1;
    QString audit_action;
    int window_hidden = -1;
    QString posting_mode;
    QString ledger_mode;
    int card_edit_mode = -1;
};

// Fixture that collects every opener call into opened, while ui captures message boxes in place of
// showing them.
class MainWindowCommandsTest : public testsupport::BooksTest {
protected:
    // Installs a recording opener for every window the main window opens.
    void install_recorders(主窗口& w) {
        for (const char* name :
             {"凭证窗口", "查阅凭证", "凭证记账、结转损益、月末结账窗口", "明细账窗口", "财务分析", "资产负债表",
              "说明：为简化核算，发生日为凭证日期", "卡片", "计提固定资产折旧", "出库",
              "反记账(撤销本月明细账并删除自动结转损益的凭证)", "反结账(撤销本月总账并将会计期间返回到上月)",
              "本月凭证按日期重新编号"}) {
            const QString window = QString::fromUtf8(name);
            // The lambda keeps references to w and to the fixture, so it may only fire while both
            // still exist.
            set_window_opener(window, [this, &w, window](QWidget* owner) {
                // The snapshot is taken inside the opener, so it shows the state during the
                // command. The test then checks that the cursor and the 编制凭证按钮 are back to normal
                // afterwards.
                opened.push_back({window, owner == &w, requested_modality(), QApplication::overrideCursor() != nullptr,
                                  w.编制凭证按钮->isEnabled(), g_voucher_new_entry_mode, g_voucher_unaudited_only,
                                  g_audit_action, g_voucher_window_hidden, g_posting_window_mode, g_ledger_mode,
                                  g_card_edit_mode});
            });
        }
    }
    // Values a command must set, given a value the command must change.
    void plant_stale_values() {
        // Each planted value differs from what some command must set. For example, 编制凭证 must turn
        // 7 into 1, and 审核凭证 must turn 0 into 1, so a command that skips an assignment fails.
        g_voucher_new_entry_mode = 7;
        g_voucher_unaudited_only = 0;
        g_audit_action = QStringLiteral("旧");
        // The voucher-window cases require 0 here, so they must clear this planted 1.
        g_voucher_window_hidden = 1;
        g_posting_window_mode = QStringLiteral("旧");
        // Cleared rather than made stale. 总分类账 must set 总账, while 明细分类账 is expected to leave it
        // empty.
        g_ledger_mode.clear();
        // Only the 卡片 case compares this field, and it expects 0 in place of this 1.
        g_card_edit_mode = 1;
    }

    Script ui;
    std::vector<Opened> opened;
};

// Finds the action by its visible caption and fires it as if the user chose it.
void trigger_menu(主窗口& w, const char* caption) { w.menu_item(QString::fromUtf8(caption))->trigger(); }
void click(QToolButton* b) { b->click(); }
// Sends only a left-button press at (2,2) inside the label, with no release, so the label has to
// act on the press itself.
void press_label(QWidget* label) {
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), label->mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(label, &press);
}

// Expectations are written positionally in Opened's field order, which is why missing-field
// warnings are switched off above.
struct Case {
    const char* command;                 // what the user does
    std::function<void(主窗口&)> run;
    Opened expected;                     // only the fields named below are compared
    // Each flag turns on the comparison of one group of snapshot fields. window, owner, modality
    // and wait cursor are always compared.
    bool compare_entry = false, compare_audit = false, compare_posting = false, compare_ledger = false,
         compare_card = false, compare_enter_button = false;
};

TEST_F(MainWindowCommandsTest, EachCommandSetsItsValuesThenOpensItsWindowByName) {
    using M = Modality;
    // Reading one case, button 编制凭证按钮 expects 凭证窗口, owned, modeless, a wait cursor, the button
    // disabled, entry mode 1, unaudited-only 0 and hidden 0.
    const std::vector<Case> cases = {
        {"menu 编制凭证", [](主窗口& w) { trigger_menu(w, "编制凭证"); },
         {"凭证窗口", true, M::modeless, false, false, 1, 0, "旧", 0}, true, false, false, false, false, true},
        {"button 编制凭证按钮", [](主窗口& w) { click(w.编制凭证按钮); },
         {"凭证窗口", true, M::modeless, true, false, 1, 0, "旧", 0}, true, false, false, false, false, true},
        {"menu 审核凭证", [](主窗口& w) { trigger_menu(w, "审核凭证"); },
         {"凭证窗口", true, M::modeless, false, true, 0, 1, "审核", 0}, true, true},
        {"button 审核凭证按钮", [](主窗口& w) { click(w.审核凭证按钮); },
         {"凭证窗口", true, M::modeless, true, true, 0, 1, "审核", 0}, true, true},
        {"menu 撤销审核", [](主窗口& w) { trigger_menu(w, "撤销审核"); },
         {"凭证窗口", true, M::modeless, false, true, 0, 0, "撤销", 0}, true, true},
        {"menu 查阅凭证", [](主窗口& w) { trigger_menu(w, "查阅凭证"); }, {"查阅凭证", true, M::modeless}},
        {"sidebar 图形按钮1", [](主窗口& w) { click(w.图形按钮[0]); }, {"查阅凭证", true, M::modeless}},
        {"menu 凭证记账", [](主窗口& w) { trigger_menu(w, "凭证记账"); },
         {"凭证记账、结转损益、月末结账窗口", true, M::modal, false, true, -1, -1, {}, -1, "凭证登帐"}, false, false, true},
        {"button 凭证登账按钮", [](主窗口& w) { click(w.凭证登账按钮); },
         {"凭证记账、结转损益、月末结账窗口", true, M::modal, true, true, -1, -1, {}, -1, "凭证登帐"}, false, false, true},
        {"menu 结转损益 (no owner)", [](主窗口& w) { trigger_menu(w, "结转损益"); },
         {"凭证记账、结转损益、月末结账窗口", false, M::modal, false, true, -1, -1, {}, -1, "结转损益"}, false, false, true},
        {"button 结转损益按钮 (no owner)", [](主窗口& w) { click(w.结转损益按钮); },
         {"凭证记账、结转损益、月末结账窗口", false, M::modal, true, true, -1, -1, {}, -1, "结转损益"}, false, false, true},
        {"menu 期末结账", [](主窗口& w) { trigger_menu(w, "期末结账"); },
         {"凭证记账、结转损益、月末结账窗口", true, M::modal, false, true, -1, -1, {}, -1, "期末结账"}, false, false, true},
        {"button 期末结账按钮", [](主窗口& w) { click(w.期末结账按钮); },
         {"凭证记账、结转损益、月末结账窗口", true, M::modal, true, true, -1, -1, {}, -1, "期末结账"}, false, false, true},
        {"menu 总分类账", [](主窗口& w) { trigger_menu(w, "总分类账"); },
         {"明细账窗口", true, M::modeless, false, true, -1, -1, {}, -1, {}, "总账"}, false, false, false, true},
        {"menu 明细分类账 keeps the empty mode", [](主窗口& w) { trigger_menu(w, "明细分类账"); },
         {"明细账窗口", true, M::modeless, false, true, -1, -1, {}, -1, {}, ""}, false, false, false, true},
        {"menu 日记账 (modal)", [](主窗口& w) { trigger_menu(w, "日记账"); },
         {"明细账窗口", true, M::modal, false, true, -1, -1, {}, -1, {}, "日记账"}, false, false, false, true},
        {"sidebar 图形按钮2", [](主窗口& w) { click(w.图形按钮[1]); },
         {"明细账窗口", true, M::modeless, false, true, -1, -1, {}, -1, {}, "总账"}, false, false, false, true},
        {"sidebar 图形按钮3", [](主窗口& w) { click(w.图形按钮[2]); },
         {"明细账窗口", true, M::modeless, false, true, -1, -1, {}, -1, {}, ""}, false, false, false, true},
        {"sidebar 图形按钮4 (journal, not modal)", [](主窗口& w) { click(w.图形按钮[3]); },
         {"明细账窗口", true, M::modeless, false, true, -1, -1, {}, -1, {}, "日记账"}, false, false, false, true},
        {"sidebar 图形按钮5", [](主窗口& w) { click(w.图形按钮[4]); }, {"资产负债表", true, M::modeless}},
        {"sidebar 图形按钮6", [](主窗口& w) { click(w.图形按钮[5]); },
         {"说明：为简化核算，发生日为凭证日期", true, M::modeless}},
        {"sidebar 图形按钮7", [](主窗口& w) { click(w.图形按钮[6]); },
         {"明细账窗口", true, M::modeless, false, true, -1, -1, {}, -1, {}, "收发存"}, false, false, false, true},
        {"sidebar 图形按钮8", [](主窗口& w) { click(w.图形按钮[7]); },
         {"卡片", true, M::modal, false, true, -1, -1, {}, -1, {}, {}, 0}, false, false, false, false, true},
        {"sidebar 图形按钮9", [](主窗口& w) { click(w.图形按钮[8]); }, {"财务分析", true, M::modeless}},
        {"menu 财务分析", [](主窗口& w) { trigger_menu(w, "财务分析"); }, {"财务分析", true, M::modeless}},
        {"button 固定资产折旧按钮", [](主窗口& w) { click(w.固定资产折旧按钮); },
         {"计提固定资产折旧", true, M::modeless}},
        {"toolbar 出库单", [](主窗口& w) { w.toolbar_button("出库单")->trigger(); }, {"出库", true, M::modeless}},
        {"label 透明标签7", [](主窗口& w) { press_label(w.透明标签7); }, {"出库", true, M::modeless}},
        {"menu 反记账", [](主窗口& w) { trigger_menu(w, "反记账(撤销本月明细账并删除自动结转损益的凭证)"); },
         {"反记账(撤销本月明细账并删除自动结转损益的凭证)", true}},
        {"menu 反结账", [](主窗口& w) { trigger_menu(w, "反结账(撤销本月总账并将会计期间返回到上月)"); },
         {"反结账(撤销本月总账并将会计期间返回到上月)", true}},
        {"menu 本月凭证按日期重新编号", [](主窗口& w) { trigger_menu(w, "本月凭证按日期重新编号"); },
         {"本月凭证按日期重新编号", true}},
    };

    // A login for 2015-03 lets every command get past its login check.
    make_year_folder();
    log_in(2015, 3);
    主窗口 w;
    w.apply_user_role();
    // QAbstractButton::click does nothing on a disabled button, so the flow buttons are enabled
    // before they are clicked.
    w.set_all_flow_buttons_enabled(true);
    install_recorders(w);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // Resetting both each time means each case sees only its own opening and fresh stale
        // values.
        opened.clear();
        plant_stale_values();
        c.run(w);
        // Exactly one call, so a command that opens nothing or opens twice fails here.
        ASSERT_EQ(opened.size(), 1u);
        const Opened& o = opened[0];
        const Opened& e = c.expected;
        EXPECT_EQ(o.window, e.window);
        EXPECT_EQ(o.owned_by_main_window, e.owned_by_main_window);
        EXPECT_EQ(o.how, e.how);
        EXPECT_EQ(o.wait_cursor, e.wait_cursor);
        // The wait cursor, if any, must be popped once the opener returns.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the wait cursor outlived the command";
        if (c.compare_enter_button) {
            EXPECT_FALSE(o.enter_button_enabled) << "编制凭证按钮 stays disabled while the window opens";
            // After being disabled during opening, the button must be enabled again afterwards.
            EXPECT_TRUE(w.编制凭证按钮->isEnabled());
        }
        if (c.compare_entry) {
            EXPECT_EQ(o.new_entry_mode, e.new_entry_mode);
            // Hidden must be 0 for every voucher-entry case, whatever the expectation's field
            // holds.
            EXPECT_EQ(o.window_hidden, 0);
        }
        if (c.compare_audit) {
            EXPECT_EQ(o.unaudited_only, e.unaudited_only);
            EXPECT_EQ(o.audit_action, e.audit_action);
        }
        if (c.compare_posting) { EXPECT_EQ(o.posting_mode, e.posting_mode); }
        if (c.compare_ledger) { EXPECT_EQ(o.ledger_mode, e.ledger_mode); }
        if (c.compare_card) { EXPECT_EQ(o.card_edit_mode, e.card_edit_mode); }
    }
    EXPECT_TRUE(ui.boxes().empty());
}

// No log_in here, so each command below must stop at the login check.
TEST_F(MainWindowCommandsTest, WithoutALoginNothingOpensAndTheAuditButtonStillAsksForUnauditedVouchers) {
    主窗口 w;
    w.set_all_flow_buttons_enabled(true);
    install_recorders(w);
    const std::vector<std::pair<const char*, std::function<void()>>> commands = {
        {"编制凭证", [&] { trigger_menu(w, "编制凭证"); }},   {"凭证记账", [&] { trigger_menu(w, "凭证记账"); }},
        {"日记账", [&] { trigger_menu(w, "日记账"); }},       {"编制凭证按钮", [&] { click(w.编制凭证按钮); }},
        {"期末结账按钮", [&] { click(w.期末结账按钮); }},     {"固定资产折旧按钮", [&] { click(w.固定资产折旧按钮); }},
        {"图形按钮5", [&] { click(w.图形按钮[4]); }},         {"图形按钮8", [&] { click(w.图形按钮[7]); }},
        {"透明标签7", [&] { press_label(w.透明标签7); }},
    };
    for (const auto& [name, run] : commands) {
        SCOPED_TRACE(name);
        // Counted per command, so each must add exactly one box with the refusal text.
        const size_t boxes = ui.boxes().size();
        run();
        ASSERT_EQ(ui.boxes().size(), boxes + 1);
        EXPECT_EQ(ui.boxes().back().text, "请先选择套账并登陆！");
    }
    EXPECT_TRUE(opened.empty());

    // The audit button is not in the refused list. It still sets the unaudited-only filter to 1
    // but opens nothing.
    g_voucher_unaudited_only = 0;
    click(w.审核凭证按钮);
    EXPECT_EQ(g_voucher_unaudited_only, 1);
    EXPECT_TRUE(opened.empty());
}

TEST_F(MainWindowCommandsTest, InstallingAnOpenerIsAllItTakes) {
    make_year_folder();
    log_in(2015, 3);
    主窗口 w;
    // Without an opener the command does nothing beyond its values.
    trigger_menu(w, "期末结账");
    // With no opener installed, the posting mode is still set and no box is raised.
    EXPECT_EQ(g_posting_window_mode, "期末结账");
    EXPECT_TRUE(ui.boxes().empty());

    int runs = 0;
    // Registering under the exact window name is enough for the next trigger to run the opener
    // once.
    set_window_opener(QStringLiteral("凭证记账、结转损益、月末结账窗口"), [&](QWidget*) { ++runs; });
    trigger_menu(w, "期末结账");
    EXPECT_EQ(runs, 1);
}

}  // namespace
