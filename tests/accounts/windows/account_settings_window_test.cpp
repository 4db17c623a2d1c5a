/*
 * Tests for 科目设置窗口, which adds or changes one account. open() sets the shared globals for mode,
 * picked account, parent, level and class, then builds the window, which reads them. The tests
 * look through the window's named controls at the proposed code groups, the name split, the
 * direction and the mirror boxes. Clicking 确定 or 添加下一个 then checks the order of validation,
 * refusals and what reaches 会计科目. Script collects the message boxes and runs the dialogs.
 */
#include "accounts/windows/account_settings_window.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>

#include "accounts/account_add.h"
#include "accounts/windows/chart_window.h"
#include "../chart_fixture.h"
#include "platform/ui/script.h"
#include "support/refused_writes.h"

namespace accounts {
namespace {

using platform::ui::Script;

class AccountSettingsTest : public charttest::ChartTest {
protected:
    // The globals must be set before construction, because the window reads them when it is built.
    // Assigning w_ destroys any window from an earlier call.
    void open(const QString& mode, const QString& picked, const QString& parent, int level, const QString& klass) {
        g_account_setup_mode = mode;
        g_picked_account = picked;
        g_selected_account_parent = parent;
        g_selected_account_level = level;
        g_selected_account_class = klass;
        w_ = std::make_unique<科目设置窗口>();
        w_->show();
    }
    template <class W>
    W* find(const QString& name) {
        W* w = w_->findChild<W*>(name);
        EXPECT_NE(w, nullptr) << name.toStdString();
        return w;
    }
    // i runs from 0 to kCodeBoxCount - 1, one box per code group.
    QLineEdit* code_box(int i) { return find<QLineEdit>(QStringLiteral("科目代码编辑框%1").arg(i)); }
    // The code boxes: "1001|[010]|-|-", highlighted in brackets, disabled with "-".
    std::string code_boxes() {
        QStringList out;
        for (int i = 0; i < kCodeBoxCount; ++i) {
            QString t = code_box(i)->text();
            if (!code_box(i)->isEnabled()) t = "-" + t;
            // The box whose stylesheet names "white" is the editable group the window proposes.
            if (code_box(i)->styleSheet().contains("white")) t = "[" + t + "]";
            out << t;
        }
        return out.join('|').toStdString();
    }
    QString text_of(const QString& label) { return find<QLabel>(label)->text(); }
    void type_name(const QString& name) { find<QLineEdit>("科目名称编辑框")->setText(name); }
    void click(const QString& name) { find<QAbstractButton>(name)->click(); }
    bool mirrors_shown() { return find<QCheckBox>("选择框1")->isVisible() && find<QCheckBox>("选择框2")->isVisible(); }

    std::unique_ptr<科目设置窗口> w_;
};

TEST_F(AccountSettingsTest, ProposesCodesBesideAndUnderTheSelectedAccount) {
    add_account("1001", "甲", "", "测试类", 0);
    add_account("1002", "乙", "", "测试类", 0);
    add_account("1001001", "甲\\一", "甲", "测试类", 1);
    add_account("1001009", "甲\\九", "甲", "测试类", 1);
    add_account("1001001001001", "甲\\一\\a\\b", "甲\\一\\a", "测试类", 3);
    struct Case {
        const char* mode;
        const char* picked;
        const char* parent;
        const char* boxes;
    };
    // A sibling proposal is the largest existing sibling plus one, not the first gap. Under 甲,
    // with 1001001 and 1001009, it proposes 010. A first child gets 001, as under 乙. The parent's
    // groups show disabled.
    const Case cases[] = {
        {"增加同级科目", "乙", "", "[1003]|-|-|-"},
        {"增加同级科目", "甲\\一", "甲", "1001|[010]|-|-"},
        {"增加下级科目", "乙", "", "-1002|[001]|-|-"},
        {"增加下级科目", "甲", "", "-1001|[010]|-|-"},
    };
    for (const Case& c : cases) {
        open(c.mode, c.picked, c.parent, 0, "测试类");
        EXPECT_EQ(code_boxes(), c.boxes) << c.mode << c.picked;
        EXPECT_EQ(w_->windowTitle(), QString("科目设置窗口  ") + c.mode);
        EXPECT_TRUE(find<QPushButton>("添加下一个")->isVisible());
        // Adding never preselects a balance direction.
        EXPECT_FALSE(find<QRadioButton>("借方单选框")->isChecked() || find<QRadioButton>("贷方单选框")->isChecked());
    }
    // A first child under a 13-digit code has no group left.
    Script ui;
    // 1001001001001 already fills all four groups (4-3-3-3), so no child group remains. Every box
    // is left empty and one information box gives the limit.
    open("增加下级科目", "甲\\一\\a\\b", "甲\\一\\a", 3, "测试类");
    EXPECT_EQ(code_boxes(), "|||");
    ASSERT_EQ(ui.boxes().size(), 1u);
    EXPECT_EQ(ui.boxes()[0].text, "超出科目代码长度范围，科目代码最大长度为：4-3-3-3 ！");
    EXPECT_EQ(ui.boxes()[0].caption, "信息");
    EXPECT_EQ(text_of("标签1"), "甲\\一\\a\\b\\");
    EXPECT_EQ(text_of("标签2"), "");
}

TEST_F(AccountSettingsTest, ChangeModeShowsTheAccountAndSavesTheChange) {
    add_account("1002001", "银行存款\\工商银行", "银行存款", "资产类", 1);
    open("修改科目辅助", "银行存款\\工商银行", "银行存款", 1, "资产类");
    EXPECT_EQ(text_of("标签1"), "银行存款\\");
    EXPECT_EQ(find<QLineEdit>("科目名称编辑框")->text(), "工商银行");
    EXPECT_EQ(code_boxes(), "1002|[001]|-|-");
    // The stored account's direction comes back checked, and it is also copied into
    // g_account_setup_direction.
    EXPECT_TRUE(find<QRadioButton>("借方单选框")->isChecked());
    EXPECT_EQ(g_account_setup_direction, "借");
    EXPECT_FALSE(find<QPushButton>("添加下一个")->isVisible());
    EXPECT_FALSE(mirrors_shown());
    type_name("农业银行");
    click("确定");
    EXPECT_FALSE(w_->isVisible());
    EXPECT_EQ(accounts_named("银行存款\\工商银行"), 0);
    EXPECT_EQ(accounts_named("银行存款\\农业银行"), 1);

    // A change adds no mirror, even under a parent that has them.
    add_account("5001001", "主营业务收入\\甲", "主营业务收入", "损益类", 1);
    open("修改科目辅助", "主营业务收入\\甲", "主营业务收入", 1, "损益类");
    EXPECT_EQ(text_of("标签1"), "主营业务收入\\");
    EXPECT_FALSE(find<QCheckBox>("选择框1")->isVisible());
    EXPECT_FALSE(find<QCheckBox>("选择框2")->isVisible());

    // The stored 余额方向 of 主营业务收入 is blanked, yet the window still checks 贷 and sets the global to
    // 贷.
    exec("update 会计科目 set 余额方向='' where 科目名称='主营业务收入'");
    open("修改科目辅助", "主营业务收入", "", 0, "损益类");
    EXPECT_EQ(text_of("标签1"), "");
    EXPECT_EQ(find<QLineEdit>("科目名称编辑框")->text(), "主营业务收入");
    EXPECT_TRUE(find<QRadioButton>("贷方单选框")->isChecked());
    EXPECT_EQ(g_account_setup_direction, "贷");
}

// The checks run in order. A name of only an ideographic space and a space counts as empty. A
// missing direction comes next. Only then is a duplicate found, which is 银行存款\工商银行, planted after
// the direction is chosen. Each refusal keeps the window open and writes nothing.
TEST_F(AccountSettingsTest, SaveChecksNameDirectionAndDuplicateInThatOrder) {
    Script ui;
    open("增加下级科目", "银行存款", "", 0, "资产类");
    type_name("\u3000 ");
    click("确定");
    type_name("工商银行");
    click("确定");
    click("借方单选框");
    EXPECT_EQ(g_account_setup_direction, "借");
    add_account("1002009", "银行存款\\工商银行", "银行存款", "资产类", 1);
    click("确定");
    ASSERT_EQ(ui.boxes().size(), 3u);
    EXPECT_EQ(ui.boxes()[0].text, "请输入科目名称 ！");
    EXPECT_EQ(ui.boxes()[1].text, "请选择余额方向 ！");
    EXPECT_EQ(ui.boxes()[2].text, "输入的科目名称和已有科目相同 ！请更改");
    EXPECT_TRUE(w_->isVisible());
    EXPECT_EQ(accounts_named("银行存款\\工商银行"), 1);
}

// A new account or a change the books refuse for a cause outside the program
// (the year's hold lost to another program, a read-only folder, a full disk)
// is told with its cause and the window stays open: the account is never
// taken for added or changed, and the chart stays as it was.
TEST_F(AccountSettingsTest, ARefusedSaveIsToldWithItsCauseAndKeepsTheWindowOpen) {
    using testsupport::RefusedCause;
    add_account("1002001", "银行存款\\工商银行", "银行存款", "资产类", 1);
    const struct {
        const char* mode;
        const char* picked;
        const char* parent;
        int level;
        QString message;
    } rows[] = {
        {"增加下级科目", "银行存款", "", 0, kAddFailedMessage},
        {"修改科目辅助", "银行存款\\工商银行", "银行存款", 1, kChangeFailedMessage},
    };
    // This runs once for every refusal cause and for both modes. RefusedWrites sets up the cause
    // on the test folder, and the test is skipped where it cannot. The books are read as bytes
    // before the click, so the check after it proves nothing at all was written.
    for (const RefusedCause cause : testsupport::kRefusedCauses) {
        for (const auto& row : rows) {
            SCOPED_TRACE(std::string(testsupport::cause_name(cause)) + ", " + row.mode);
            testsupport::RefusedWrites refused(cause, charttest::kFolder);
            if (!refused.ok()) GTEST_SKIP() << refused.problem().toStdString();
            const QByteArray before = refused.books();
            platform::db::clear_sql_error_text();
            Script ui;
            open(row.mode, row.picked, row.parent, row.level, "资产类");
            type_name("农业银行");
            click("借方单选框");
            click("确定");
            ASSERT_EQ(ui.boxes().size(), 1u);
            // The box text is the mode's failure message combined with the words that describe the
            // refusal.
            EXPECT_EQ(ui.boxes()[0].text, platform::db::with_failure_words(row.message, refused.words()));
            EXPECT_TRUE(testsupport::error_box_shows_refusal(refused.words()));
            EXPECT_TRUE(w_->isVisible());
            EXPECT_EQ(refused.books(), before);
            // The window is destroyed inside the iteration, while `refused` still exists, so the
            // next round builds a fresh one.
            w_.reset();
        }
    }
}

// The three expected boxes come from 确定 and 添加下一个 in add mode, both with "办公费\x" still typed, and
// from 确定 in change mode. None adds or renames an account.
TEST_F(AccountSettingsTest, ABackslashTypedInTheNameIsRefusedInWordsAndAStoredOneStaysChangeable) {
    add_account("5602001", "管理费用\\办公费", "管理费用", "损益类", 1);
    add_account("5602002", "管理费用\\打印费", "管理费用", "损益类", 1);
    add_account("5602003", "管理费用\\差旅\\市内", "管理费用", "损益类", 1);  // stored by an earlier version
    const int accounts = number("select count(*) as n from 会计科目");
    Script ui;
    open("增加下级科目", "管理费用", "", 0, "损益类");
    type_name("办公费\\x");
    click("借方单选框");
    click("确定");
    click("添加下一个");
    EXPECT_TRUE(w_->isVisible());
    open("修改科目辅助", "管理费用\\打印费", "管理费用", 1, "损益类");
    type_name("办公费\\x");
    click("确定");
    EXPECT_TRUE(w_->isVisible());
    ASSERT_EQ(ui.boxes().size(), 3u);
    for (const auto& box : ui.boxes()) EXPECT_EQ(box.text, kBackslashInNameRefusal);
    EXPECT_EQ(number("select count(*) as n from 会计科目"), accounts);
    EXPECT_EQ(accounts_named("管理费用\\打印费"), 1);

    // The window shows a stored name with "\" split at its last one, and saves
    // a change of anything else as before.
    open("修改科目辅助", "管理费用\\差旅\\市内", "管理费用", 1, "损益类");
    EXPECT_EQ(text_of("标签1"), "管理费用\\差旅\\");
    EXPECT_EQ(find<QLineEdit>("科目名称编辑框")->text(), "市内");
    click("贷方单选框");
    click("确定");
    EXPECT_FALSE(w_->isVisible());
    EXPECT_EQ(ui.boxes().size(), 3u);
    EXPECT_EQ(number("select count(*) as n from 会计科目 where 科目名称='管理费用\\差旅\\市内' and 余额方向='贷'"), 1);
}

// After 001 the proposal is 002. 添加下一个 saves 农业银行 as 1002002, then proposes 003, empties the name
// and keeps the direction. The final count shows the quantity box also stays checked, since both
// rows have 数量 true.
TEST_F(AccountSettingsTest, SaveAndNextProposesTheFollowingCodeAndKeepsTheDirection) {
    add_account("1002001", "银行存款\\工商银行", "银行存款", "资产类", 1);
    open("增加同级科目", "银行存款\\工商银行", "银行存款", 1, "资产类");
    EXPECT_EQ(code_boxes(), "1002|[002]|-|-");
    click("贷方单选框");
    find<QCheckBox>("数量核算选择框")->setChecked(true);
    type_name("农业银行");
    click("添加下一个");
    EXPECT_EQ(code_boxes(), "1002|[003]|-|-");
    EXPECT_EQ(find<QLineEdit>("科目名称编辑框")->text(), "");
    EXPECT_TRUE(find<QRadioButton>("贷方单选框")->isChecked());
    type_name("建设银行");
    click("确定");
    EXPECT_FALSE(w_->isVisible());
    EXPECT_EQ(number("select count(*) as n from 会计科目 where 上级科目='银行存款' and 科目级别=1 and 余额方向='贷' "
                     "and 数量=true and 科目代码 in ('1002002','1002003')"),
              2);
}

// The mirror boxes appear only when adding under 主营业务收入. A mirror takes its own top code plus the
// new last group: 5401 + 001 and 1405 + 001.
TEST_F(AccountSettingsTest, MirrorBoxesUnderRevenueWriteTheMirroredAccounts) {
    open("增加同级科目", "银行存款", "", 0, "资产类");
    EXPECT_FALSE(mirrors_shown());
    open("增加下级科目", "主营业务收入", "", 0, "损益类");
    EXPECT_TRUE(mirrors_shown());
    EXPECT_EQ(code_boxes(), "-5001|[001]|-|-");
    type_name("甲产品");
    click("贷方单选框");
    find<QCheckBox>("选择框1")->setChecked(true);
    find<QCheckBox>("选择框2")->setChecked(true);
    click("确定");
    EXPECT_EQ(g_account_setup_mirror, 1);
    EXPECT_EQ(accounts_named("主营业务收入\\甲产品"), 1);
    EXPECT_EQ(number("select count(*) as n from 会计科目 where 科目名称='主营业务成本\\甲产品' and 科目代码='5401001'"),
              1);
    EXPECT_EQ(number("select count(*) as n from 会计科目 where 科目名称='库存商品\\甲产品' and 科目代码='1405001'"), 1);

    // A mirror that exists already is named and not made again.
    Script ui;
    // 库存商品\乙产品 is inserted straight into the table first. With 选择框2 checked, one box names the
    // existing mirror, no second row is made, and the revenue account is still added.
    open("增加同级科目", "主营业务收入\\甲产品", "主营业务收入", 1, "损益类");
    exec("insert into 会计科目 (科目名称) values ('库存商品\\乙产品')");
    type_name("乙产品");
    click("借方单选框");
    find<QCheckBox>("选择框2")->setChecked(true);
    click("确定");
    ASSERT_EQ(ui.boxes().size(), 1u);
    EXPECT_TRUE(ui.boxes()[0].text.contains("库存商品\\乙产品"));
    EXPECT_EQ(accounts_named("库存商品\\乙产品"), 1);
    EXPECT_EQ(accounts_named("主营业务收入\\乙产品"), 1);
}

// The chart window opens the settings dialog modally. Script runs the lambda while it is open, so
// the add completes inside the click on 增加下级科目. The stored row shows the proposed code 1002001,
// the parent, the class and level 1.
TEST_F(AccountSettingsTest, ChartWindowAddsThroughTheSettingsWindow) {
    会计科目窗口 chart;
    auto* assets = static_cast<QTreeWidget*>(chart.findChild<QTabWidget*>("选择夹")->widget(0));
    const auto found = assets->findItems("银行存款", Qt::MatchExactly);
    ASSERT_FALSE(found.isEmpty());
    assets->setCurrentItem(found.front());
    Script ui;
    ui.dialog([](QDialog& d) {
        EXPECT_EQ(d.findChild<QLabel*>("标签1")->text(), "银行存款\\");
        d.findChild<QLineEdit*>("科目名称编辑框")->setText("工商银行");
        d.findChild<QRadioButton*>("借方单选框")->click();
        d.findChild<QPushButton*>("确定")->click();
    });
    chart.findChild<QPushButton*>("增加下级科目")->click();
    EXPECT_EQ(ui.dialogs(), QStringList{"科目设置窗口"});
    EXPECT_EQ(number("select count(*) as n from 会计科目 where 科目名称='银行存款\\工商银行' and 上级科目='银行存款' "
                     "and 科目代码='1002001' and 科目分类='资产类' and 科目级别=1"),
              1);
}

}  // namespace
}  // namespace accounts
