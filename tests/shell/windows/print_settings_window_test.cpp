/*
 * Drives the 打印设置 dialog on a run-folder fixture, with a Script recording boxes and dialogs.
 * g_print_settings_section, and for reports g_report_name, are set before each window is built,
 * because they pick the settings section it reads on opening and writes when 按钮1 confirms. Tests
 * check which controls each section shows, how stored values appear on opening, the exact texts
 * written on confirm, and that closing or a failed write leaves the dialog without success. One
 * test reads the written voucher section back through print_values_from_section and
 * page_setup_from_print_values.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include "platform/grid/data_source.h"
#include "platform/ui/script.h"
#include "shell/globals.h"
#include "shell/settings.h"
#include "shell/windows/print_settings_window.h"
#include "shell/windows/print_setup.h"
#include "shell/windows/window_openers.h"
#include "support/test_env.h"

using namespace shell;
using platform::ui::Script;

namespace {

class PrintSettingsWindowTest : public testsupport::RunDirTest {
protected:
    Script ui;
};

QString selected_paper(const 打印设置& w) {
    const auto items = w.所有纸张类型列表框->selectedItems();
    return items.isEmpty() ? QStringLiteral("<none>") : items.front()->text();
}

// Selects a paper by its exact list text; a failed ASSERT here returns from this helper only, not
// from the calling test.
void choose_paper(打印设置& w, const QString& item) {
    const auto found = w.所有纸张类型列表框->findItems(item, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << item.toStdString();
    w.所有纸张类型列表框->setCurrentItem(found.front());
}

}  // namespace

// Nothing is stored for 凭证, so no paper is selected, the margins are empty, the scale shows 100
// and the voucher-only boxes are shown. Confirming without a paper gives an information box,
// leaves result 0 and writes no scale.
TEST_F(PrintSettingsWindowTest, WithoutASectionNothingIsChosenAndConfirmingAsksForAPaper) {
    g_print_settings_section = "凭证";
    打印设置 w;
    EXPECT_EQ(w.objectName(), "打印设置");
    EXPECT_EQ(w.所有纸张类型列表框->count(), 130);
    EXPECT_EQ(selected_paper(w), "<none>");
    for (QLineEdit* box : {w.编辑框1, w.编辑框2, w.编辑框3, w.编辑框4}) EXPECT_EQ(box->text(), "");
    EXPECT_EQ(w.编辑框5->text(), "100");
    EXPECT_FALSE(w.单选框1->isChecked());
    EXPECT_FALSE(w.单选框2->isChecked());
    for (QCheckBox* box : {w.裁剪线选择框, w.不预览选择框, w.打印期末日期选择框, w.A4一纸两号打印选择框}) {
        EXPECT_FALSE(box->isChecked()) << box->objectName().toStdString();
        EXPECT_FALSE(box->isHidden()) << box->objectName().toStdString();
    }
    EXPECT_FALSE(w.标签16->isHidden());
    EXPECT_EQ(w.geometry().size(), QSize(326, 545));
    EXPECT_EQ(w.编辑框4->geometry(), QRect(78, 207, 51, 21));
    EXPECT_TRUE(w.windowFlags() & Qt::WindowStaysOnTopHint);

    w.按钮1->click();
    ASSERT_EQ(ui.boxes().size(), 1u);
    EXPECT_EQ(ui.boxes()[0].text, "请选择纸张类型！");
    EXPECT_EQ(ui.boxes()[0].caption, "信息");
    EXPECT_EQ(ui.boxes()[0].icon, platform::ui::Icon::information);
    EXPECT_EQ(g_last_message, "请选择纸张类型！");
    EXPECT_EQ(w.result(), 0);
    EXPECT_EQ(read_setting("凭证", "打印缩放比", "<missing>"), "<missing>");
    EXPECT_TRUE(w.按钮1->isEnabled());
}

// Each case stores a paper, a direction and a left margin before opening. A paper is selected only
// when its stored text matches a list item exactly, and a direction ticks a radio only in its #
// form; the margin is shown as stored, even abc.
TEST_F(PrintSettingsWindowTest, OpensOnTheStoredSection) {
    struct Case {
        const char* what;
        QString paper, direction, margin;
        QString selected;
        bool portrait, landscape;
    };
    const std::vector<Case> cases = {
        {"the last paper of the list", "1117: 458x324", "#横向", "15.5", "1117: 458x324", false, true},
        {"A4 portrait", "2: #A4纸: (210x297毫米)", "#纵向", "0", "2: #A4纸: (210x297毫米)", true, false},
        {"a paper edited by hand", "2: A4", "纵向", "abc", "<none>", false, false},
    };
    for (const Case& c : cases) {
        write_setting("凭证", "纸张", c.paper);
        write_setting("凭证", "方向", c.direction);
        write_setting("凭证", "左边距", c.margin);
        write_setting("凭证", "裁剪线", "1");
        write_setting("凭证", "打印期末日期而非实际日期", "真");
        g_print_settings_section = "凭证";
        打印设置 w;
        EXPECT_EQ(selected_paper(w), c.selected) << c.what;
        EXPECT_EQ(w.单选框1->isChecked(), c.portrait) << c.what;
        EXPECT_EQ(w.单选框2->isChecked(), c.landscape) << c.what;
        EXPECT_EQ(w.编辑框4->text(), c.margin) << c.what;
        EXPECT_EQ(w.编辑框1->text(), "") << c.what;
        EXPECT_TRUE(w.裁剪线选择框->isChecked());
        EXPECT_FALSE(w.打印期末日期选择框->isChecked());  // only "1" ticks
        // Opening copies the stored paper into g_print_paper, whether or not it matched a list
        // item.
        EXPECT_EQ(g_print_paper, c.paper);
    }
}

// The direction is stored as #横向 and no radio is ticked, so confirming keeps it. Margin and scale
// texts are written trimmed but otherwise as typed: ' 15.5 ' becomes 15.5, while abc and the empty
// text stay as they are.
TEST_F(PrintSettingsWindowTest, ConfirmingWritesTheVoucherSectionAsTyped) {
    write_setting("凭证", "方向", "#横向");
    g_print_settings_section = "凭证";
    打印设置 w;
    choose_paper(w, "1113: 230x120");
    w.编辑框1->setText(" 15.5 ");
    w.编辑框2->setText("abc");
    w.编辑框4->setText("");
    w.编辑框3->setText("7");
    w.编辑框5->setText("90");
    w.裁剪线选择框->setChecked(true);
    w.A4一纸两号打印选择框->setChecked(true);
    w.按钮1->click();
    EXPECT_EQ(w.result(), QDialog::Accepted);
    ASSERT_EQ(ui.boxes().size(), 1u);
    EXPECT_EQ(ui.boxes()[0].text, "设置完成！");
    EXPECT_EQ(ui.boxes()[0].caption, "信息");

    const std::vector<std::pair<const char*, const char*>> stored = {
        {"纸张", "1113: 230x120"}, {"上边距", "15.5"}, {"下边距", "abc"}, {"左边距", ""}, {"右边距", "7"},
        {"打印缩放比", "90"}, {"裁剪线", "1"}, {"不预览直接打印", "0"}, {"打印期末日期而非实际日期", "0"},
        {"A4一纸可两号打印", "1"}, {"方向", "#横向"}};  // neither radio ticked: left as it was
    for (const auto& [key, value] : stored) EXPECT_EQ(read_setting("凭证", key, "<missing>"), value) << key;

    // The next print reads what was typed: 15.5 mm as 155 tenths, words as 0.
    print_values_from_section("凭证", kPrintCutLine);
    const platform::grid::PageSetup s = page_setup_from_print_values();
    EXPECT_EQ(s.paper, 1113);
    EXPECT_EQ(s.margin_top, 155);
    EXPECT_EQ(s.margin_bottom, 0);
    // The right margin typed as 7 reads back as 70 tenths.
    EXPECT_EQ(s.margin_right, 70);
    EXPECT_EQ(s.scale, 90);
}

// Each case clears all four sections, stores a scale of 80 and the no-preview flag in the section
// the window should pick, then sets the target and the report name. With 3.科目余额表 the 报表 target
// uses its own 科目余额表 section, while 1.资产负债表 stays in 报表.
TEST_F(PrintSettingsWindowTest, EachTargetEditsItsOwnSection) {
    struct Case {
        const char* target;
        const char* report;
        const char* section;
    };
    const std::vector<Case> cases = {
        {"账页", "", "账页"},
        {"报表", "1.资产负债表", "报表"},
        {"报表", "3.科目余额表", "科目余额表"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(delete_setting_section("账页") && delete_setting_section("报表") &&
                    delete_setting_section("科目余额表") && delete_setting_section("凭证"));
        write_setting(c.section, "打印缩放比", "80");
        write_setting(c.section, "不预览直接打印", "1");
        g_print_settings_section = c.target;
        g_report_name = c.report;
        打印设置 w;
        EXPECT_EQ(w.section(), c.section);
        EXPECT_EQ(w.编辑框5->text(), "80") << c.section;
        EXPECT_TRUE(w.不预览选择框->isChecked()) << c.section;
        EXPECT_FALSE(w.不预览选择框->isHidden());
        // The voucher-only boxes and labels are hidden for every non-voucher section.
        for (QWidget* v : std::initializer_list<QWidget*>{w.裁剪线选择框, w.打印期末日期选择框, w.A4一纸两号打印选择框,
                                                          w.标签16, w.标签17})
            EXPECT_TRUE(v->isHidden()) << c.section << " " << v->objectName().toStdString();
        choose_paper(w, "0: #默认纸");
        // Ticking 单选框1 is written as #纵向.
        w.单选框1->setChecked(true);
        w.按钮1->click();
        EXPECT_EQ(read_setting(c.section, "纸张"), "0: #默认纸") << c.section;
        EXPECT_EQ(read_setting(c.section, "方向"), "#纵向") << c.section;
        // These sections get no 裁剪线 key, and no other section gets a paper.
        EXPECT_EQ(read_setting(c.section, "裁剪线", "<missing>"), "<missing>") << c.section;
        for (const char* other : {"账页", "报表", "科目余额表", "凭证"})
            if (QString(other) != c.section)
                EXPECT_EQ(read_setting(other, "纸张", "<missing>"), "<missing>") << c.section << " wrote " << other;
    }
}

// install_window_openers runs before open_window finds the window by name. The scripted handler
// runs when the dialog opens modally: it selects a paper and clicks 按钮2, which closes the window
// without writing the paper.
TEST_F(PrintSettingsWindowTest, OpenedByNameModallyAndClosedWithoutWriting) {
    install_window_openers();
    g_print_settings_section = "账页";
    bool seen = false;
    ui.dialog([&](QDialog& d) {
        auto& w = dynamic_cast<打印设置&>(d);
        seen = true;
        choose_paper(w, "2: #A4纸: (210x297毫米)");
        w.按钮2->click();
    });
    EXPECT_TRUE(open_window("打印设置", nullptr));
    EXPECT_TRUE(seen);
    EXPECT_EQ(ui.dialogs(), QStringList{"打印设置"});
    EXPECT_EQ(read_setting("账页", "纸张", "<missing>"), "<missing>");
    EXPECT_TRUE(ui.boxes().empty());
}

// A failed save shows one box and leaves the window open with result 0 and both buttons enabled.
TEST_F(PrintSettingsWindowTest, ASettingsFileThatCannotBeWrittenIsReportedAndTheWindowStays) {
    // A folder where the settings file should be: nothing can be written.
    ASSERT_TRUE(QDir().mkpath(settings_file_path()));
    g_print_settings_section = "凭证";
    打印设置 w;
    choose_paper(w, "2: #A4纸: (210x297毫米)");
    w.按钮1->click();
    ASSERT_EQ(ui.boxes().size(), 1u);
    EXPECT_EQ(ui.boxes()[0].text, "打印设置保存失败！");
    EXPECT_EQ(w.result(), 0);
    EXPECT_TRUE(w.按钮1->isEnabled() && w.按钮2->isEnabled());
}
