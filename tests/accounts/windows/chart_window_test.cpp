// 会计科目窗口 headless on the template chart: the class tabs and their
// trees, the picker's results, search, the account list and its export,
// deleting, confirming and the depth setting.
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "accounts/chart.h"
#include "accounts/windows/chart_export.h"
#include "accounts/windows/chart_window.h"
#include "../chart_fixture.h"
#include "platform/ui/script.h"
#include "platform/zip/zip.h"
#include "shell/settings.h"

using namespace accounts;
using platform::ui::Answer;

namespace {

// Helpers that address 会计科目窗口 by object name. A class number n counts from 1 and maps to tab index
// n - 1 of 选择夹.
class ChartWindowTest : public charttest::ChartTest {
protected:
    // A missing child is reported as a test failure and returned as null.
    template <class T = QWidget>
    static T* find(QWidget& w, const char* name) {
        T* c = w.findChild<T*>(QString::fromUtf8(name));
        EXPECT_TRUE(c) << name;
        return c;
    }
    static void click(QWidget& w, const char* button) { find<QPushButton>(w, button)->click(); }
    static QTreeWidget* tree(QWidget& w, int n) {
        return static_cast<QTreeWidget*>(find<QTabWidget>(w, "选择夹")->widget(n - 1));
    }
    // The item showing a full name, anywhere in a tree.
    static QTreeWidgetItem* item(QTreeWidget* t, const QString& name) {
        const auto found = t->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }
    static void select(QWidget& w, int class_number, const QString& name) {
        find<QTabWidget>(w, "选择夹")->setCurrentIndex(class_number - 1);
        QTreeWidgetItem* it = item(tree(w, class_number), name);
        ASSERT_TRUE(it) << name.toStdString();
        tree(w, class_number)->setCurrentItem(it);
    }
    static QStringList texts(const QTreeWidgetItem* it, int columns) {
        QStringList out;
        for (int c = 0; c < columns; ++c) out.append(it->text(c));
        return out;
    }
};

TEST_F(ChartWindowTest, OpeningShowsFiveClassTreesWithTheFirstLoaded) {
    // These globals are set to non-default values so the test can see which ones construction
    // resets. It resets the picked and blank flags and the picked name, but keeps the parent.
    g_account_picked = 1;
    g_account_pick_blank = 1;
    g_selected_account_parent = QStringLiteral("应交税费");
    会计科目窗口 w;
    auto* tabs = find<QTabWidget>(w, "选择夹");
    ASSERT_EQ(tabs->count(), 5);
    const char* names[] = {"资产类树型框", "负债类树型框", "权益类树型框", "成本类树型框", "损益类树型框"};
    const char* captions[] = {"资产类", "负债类", "权益类", "成本类", "损益类"};
    for (int n = 1; n <= 5; ++n) {
        EXPECT_EQ(tabs->widget(n - 1)->objectName(), QString::fromUtf8(names[n - 1]));
        EXPECT_EQ(tabs->tabText(n - 1), QString::fromUtf8(captions[n - 1]));
        EXPECT_EQ(g_account_class_trees[n - 1], tabs->widget(n - 1));
    }
    // Only the first class's tree is filled at opening. The other four stay empty until their tab
    // is shown.
    EXPECT_EQ(tree(w, 1)->topLevelItemCount(),
              number(QStringLiteral("select count(*) as n from 会计科目 where 科目分类='资产类'")));
    EXPECT_EQ(tree(w, 1)->topLevelItem(0)->text(0), QStringLiteral("库存现金"));
    for (int n = 2; n <= 5; ++n) EXPECT_EQ(tree(w, n)->topLevelItemCount(), 0) << n;

    EXPECT_EQ(g_account_picked, 0);
    EXPECT_EQ(g_account_pick_blank, 0);
    EXPECT_EQ(g_selected_account_parent, QStringLiteral("应交税费")) << "never emptied";
    EXPECT_TRUE(g_picked_account.isEmpty());
    EXPECT_EQ(g_account_class_index, 1);
    EXPECT_EQ(g_selected_account_class, QStringLiteral("资产类"));
    EXPECT_EQ(find<QLineEdit>(w, "调节器编辑框")->text(), QStringLiteral("1"));
    for (const char* hidden : {"按钮3", "编辑框1", "科目列表框", "图片框3", "按钮5", "按钮6"})
        EXPECT_TRUE(find(w, hidden)->isHidden()) << hidden;
    for (const char* button : {"插入空白", "将选定科目插入到", "增加同级科目", "增加下级科目", "删除当前选定",
                               "修改当前选定1", "按钮1", "按钮2", "按钮4", "帮助"})
        EXPECT_TRUE(find<QPushButton>(w, button)) << button;
    EXPECT_TRUE(find(w, "调节器1"));
    EXPECT_EQ(w.size(), QSize(918, 491));
}

// System code 9 renames the captions of tabs 3 to 5, but the tree object names stay. With
// g_opening_window_open set, 按钮3 is shown. Showing tab 3 makes 净资产类 the selected class and loads
// 事业基金.
TEST_F(ChartWindowTest, SchoolAndInstitutionSystemsNameTheirOwnClasses) {
    g_accounting_system_code = 9;
    g_opening_window_open = 1;
    add_account(QStringLiteral("3001"), QStringLiteral("事业基金"), {}, QStringLiteral("净资产类"), 0);
    会计科目窗口 w;
    auto* tabs = find<QTabWidget>(w, "选择夹");
    EXPECT_EQ(tabs->tabText(2), QStringLiteral("净资产类"));
    EXPECT_EQ(tabs->tabText(3), QStringLiteral("收入类"));
    EXPECT_EQ(tabs->tabText(4), QStringLiteral("支出类"));
    EXPECT_EQ(tabs->widget(2)->objectName(), QStringLiteral("权益类树型框"));
    EXPECT_FALSE(find(w, "按钮3")->isHidden());
    tabs->setCurrentIndex(2);
    EXPECT_EQ(g_selected_account_class, QStringLiteral("净资产类"));
    ASSERT_EQ(tree(w, 3)->topLevelItemCount(), 1);
    EXPECT_EQ(tree(w, 3)->topLevelItem(0)->text(0), QStringLiteral("事业基金"));
}

// A tab change clears the selection and sets the 1-based class index. With depth 1 it loads two
// levels: the 13 children of 应交税费 arrive without their own children.
TEST_F(ChartWindowTest, ATabLoadsItsTreeOnceAndClearsTheSelection) {
    会计科目窗口 w;
    select(w, 1, QStringLiteral("库存现金"));
    EXPECT_EQ(g_picked_account, QStringLiteral("库存现金"));
    QTreeWidgetItem* first = tree(w, 1)->topLevelItem(0);

    find<QTabWidget>(w, "选择夹")->setCurrentIndex(1);
    EXPECT_TRUE(g_picked_account.isEmpty());
    EXPECT_EQ(g_selected_account_level, 0);
    EXPECT_EQ(g_account_class_index, 2);
    EXPECT_EQ(g_selected_account_class, QStringLiteral("负债类"));
    QTreeWidgetItem* tax = item(tree(w, 2), QStringLiteral("应交税费"));
    ASSERT_TRUE(tax);
    EXPECT_EQ(tax->childCount(), 13) << "depth 1: the level below the top comes with it";
    EXPECT_EQ(tax->child(0)->text(0), QStringLiteral("应交税费\\应交增值税"));
    EXPECT_EQ(tax->child(0)->childCount(), 0);

    // Going back to a loaded tab reuses its items, checked by pointer, but leaves no item current.
    find<QTabWidget>(w, "选择夹")->setCurrentIndex(0);
    EXPECT_EQ(tree(w, 1)->topLevelItem(0), first) << "a loaded tree keeps its items";
    EXPECT_EQ(tree(w, 1)->currentItem(), nullptr);
}

// Selecting an account fetches its children in the order of child_accounts, expands it, and sets
// the parent and level from its full name. 按钮1 and 按钮2 then collapse and expand every item that
// has children in the current tree.
TEST_F(ChartWindowTest, SelectingAnAccountFetchesItsChildrenInNameOrder) {
    会计科目窗口 w;
    select(w, 2, QStringLiteral("应交税费\\应交增值税"));
    EXPECT_EQ(g_selected_account_parent, QStringLiteral("应交税费"));
    EXPECT_EQ(g_selected_account_level, 1);
    QTreeWidgetItem* vat = tree(w, 2)->currentItem();
    ASSERT_EQ(vat->childCount(), 8);
    EXPECT_TRUE(vat->isExpanded());
    EXPECT_EQ(QStringList(child_accounts(db_, vat->text(0))), [&] {
        QStringList shown;
        for (int i = 0; i < vat->childCount(); ++i) shown.append(vat->child(i)->text(0));
        return shown;
    }());
    tree(w, 2)->setCurrentItem(vat->child(0));
    EXPECT_EQ(g_selected_account_level, 2);
    EXPECT_EQ(vat->child(0)->childCount(), 0);

    // ↑ collapses and ↓ expands every item with children of the current class.
    click(w, "按钮1");
    EXPECT_FALSE(vat->isExpanded());
    EXPECT_FALSE(item(tree(w, 2), QStringLiteral("应交税费"))->isExpanded());
    click(w, "按钮2");
    EXPECT_TRUE(vat->isExpanded());
    EXPECT_TRUE(item(tree(w, 2), QStringLiteral("应交税费"))->isExpanded());
}

// With the stored depth "2", the grandchildren of 应交税费 load at opening, in code order.
TEST_F(ChartWindowTest, TheDepthSettingDecidesWhatATreeLoads) {
    shell::write_setting(QStringLiteral("科目树"), QStringLiteral("级别"), QStringLiteral("2"));
    {
        会计科目窗口 w;
        find<QTabWidget>(w, "选择夹")->setCurrentIndex(1);
        QTreeWidgetItem* vat = item(tree(w, 2), QStringLiteral("应交税费\\应交增值税"));
        ASSERT_EQ(vat->childCount(), 8);
        EXPECT_EQ(vat->child(0)->text(0), QStringLiteral("应交税费\\应交增值税\\进项税额")) << "code order";
        EXPECT_EQ(g_account_tree_depth, QStringLiteral("2"));

        // The adjuster steps within the accepted depths and stores the text.
        const auto arrows = find(w, "调节器1")->findChildren<QToolButton*>();
        ASSERT_EQ(arrows.size(), 2);
        // The first arrow raises the depth to 3 and writes it to the setting straight away. The
        // second arrow stores the typed text trimmed, spaces removed but otherwise as typed.
        // g_account_tree_depth keeps the depth read at opening.
        arrows[0]->click();
        EXPECT_EQ(find<QLineEdit>(w, "调节器编辑框")->text(), QStringLiteral("3"));
        EXPECT_EQ(shell::read_setting(QStringLiteral("科目树"), QStringLiteral("级别")), QStringLiteral("3"));
        find<QLineEdit>(w, "调节器编辑框")->setText(QStringLiteral(" 1 or 1=1 "));
        arrows[1]->click();
        EXPECT_EQ(shell::read_setting(QStringLiteral("科目树"), QStringLiteral("级别")), QStringLiteral("1 or 1=1"));
        EXPECT_EQ(g_account_tree_depth, QStringLiteral("2")) << "applies from the next opening";
    }
    // Opened with that stored text, the window shows depth 1.
    会计科目窗口 w;
    EXPECT_EQ(find<QLineEdit>(w, "调节器编辑框")->text(), QStringLiteral("1"));
}

// Each case gives the dialog result, g_account_picked, g_account_pick_blank and the expected
// picked name. 插入空白 after a tab change yields an empty name, because the tab change cleared it.
// Closing rejects the dialog but leaves the selected name in place.
TEST_F(ChartWindowTest, ThePickerReturnsTheChoice) {
    struct Case {
        const char* title;
        std::function<void(会计科目窗口&)> act;
        int result, picked, blank;
        const char* account;
    };
    const QString cash = QStringLiteral("库存现金");
    const std::vector<Case> cases = {
        {"插入选定", [&](会计科目窗口& w) { select(w, 1, cash); click(w, "将选定科目插入到"); }, QDialog::Accepted, 1, 0,
         "库存现金"},
        {"插入空白 after a selection", [&](会计科目窗口& w) { select(w, 1, cash); click(w, "插入空白"); },
         QDialog::Accepted, 1, 1, "库存现金"},
        {"插入空白 after a tab change",
         [&](会计科目窗口& w) {
             select(w, 1, cash);
             find<QTabWidget>(w, "选择夹")->setCurrentIndex(3);
             click(w, "插入空白");
         },
         QDialog::Accepted, 1, 1, ""},
        {"double-click in a tree",
         [&](会计科目窗口& w) {
             select(w, 1, cash);
             QTest::mouseDClick(tree(w, 1)->viewport(), Qt::LeftButton, {},
                                tree(w, 1)->visualItemRect(tree(w, 1)->currentItem()).center());
         },
         QDialog::Accepted, 1, 0, "库存现金"},
        {"double-click on no item",
         [&](会计科目窗口& w) {
             // Tab 4 is empty on the template chart, so the double-click lands on no item and
             // still accepts with an empty name.
             find<QTabWidget>(w, "选择夹")->setCurrentIndex(3);
             QWidget* viewport = tree(w, 4)->viewport();
             QTest::mouseDClick(viewport, Qt::LeftButton, {}, QPoint(5, viewport->height() - 3));
         },
         QDialog::Accepted, 1, 0, ""},
        {"close box", [&](会计科目窗口& w) { select(w, 1, cash); w.close(); }, QDialog::Rejected, 0, 0, "库存现金"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        会计科目窗口 w;
        w.show();
        c.act(w);
        EXPECT_EQ(w.result(), c.result);
        EXPECT_FALSE(w.isVisible());
        EXPECT_EQ(g_account_picked, c.picked);
        EXPECT_EQ(g_account_pick_blank, c.blank);
        EXPECT_EQ(g_picked_account, QString::fromUtf8(c.account));
        // Every way of closing empties the parent and resets the level, whatever was selected.
        EXPECT_EQ(g_selected_account_parent, QString());
        EXPECT_EQ(g_selected_account_level, 0);
    }
}

// open_chart_window runs the dialog modally, and Script runs this lambda inside it. The search
// ignores the leading space and matches by 记忆码, and the label counts 2 hits. A path of mnemonics
// separated by backslashes narrows the search to 3 hits. Double-clicking the first hit picks it
// and sets the parent and level 2 from its name.
TEST_F(ChartWindowTest, SearchListsHitsAndADoubleClickChoosesOne) {
    platform::ui::Script ui;
    ui.dialog([&](QDialog& d) {
        find<QLineEdit>(d, "编辑框2")->setText(QStringLiteral(" yszk"));
        EXPECT_EQ(find<QLabel>(d, "透明标签1")->text(), QStringLiteral("2"));
        auto* hits = find<QTreeWidget>(d, "查找科目超级列表框");
        EXPECT_EQ(hits->headerItem()->text(0), QString(16, u' ') + QStringLiteral("会计科目名称"));
        EXPECT_EQ(hits->headerItem()->text(1), QString(5, u' ') + QStringLiteral("记忆码"));
        ASSERT_EQ(hits->topLevelItemCount(), 2);
        EXPECT_EQ(texts(hits->topLevelItem(0), 2), (QStringList{"应收账款", "yszk"}));
        EXPECT_EQ(texts(hits->topLevelItem(1), 2), (QStringList{"预收账款", "yszk"}));

        find<QLineEdit>(d, "编辑框2")->setText(QStringLiteral("yjsf\\yjzzs\\j"));
        ASSERT_EQ(hits->topLevelItemCount(), 3);
        QTreeWidgetItem* hit = hits->topLevelItem(0);
        hits->setCurrentItem(hit);
        QTest::mouseDClick(hits->viewport(), Qt::LeftButton, {}, hits->visualItemRect(hit).center());
    });
    open_chart_window(nullptr);
    EXPECT_EQ(ui.dialogs(), QStringList{"会计科目窗口"});
    EXPECT_EQ(g_account_picked, 1);
    EXPECT_EQ(g_account_pick_blank, 0);
    EXPECT_EQ(g_picked_account, QStringLiteral("应交税费\\应交增值税\\进项税额"));
    EXPECT_EQ(g_selected_account_parent, QStringLiteral("应交税费\\应交增值税"));
    EXPECT_EQ(g_selected_account_level, 2);
}

// 数量=1 puts a √ in the quantity column. The 末级 column marks accounts with no children, such as 原材料
// but not 应交税费. The stored 行背景 value 65535 becomes the row colour.
TEST_F(ChartWindowTest, TheAccountListShowsTheChartWithMarksAndColours) {
    exec(QStringLiteral("update 会计科目 set 数量=1 where 科目名称='原材料'"));
    shell::write_setting(QStringLiteral("列表框颜色"), QStringLiteral("行背景"), QStringLiteral("65535"));  // yellow
    会计科目窗口 w;
    w.show();
    click(w, "按钮4");
    auto* list = find<QTreeWidget>(w, "科目列表框");
    for (const char* shown : {"科目列表框", "按钮5", "按钮6"}) EXPECT_TRUE(find(w, shown)->isVisible()) << shown;
    EXPECT_FALSE(find(w, "图片框3")->isVisible());
    EXPECT_EQ(texts(list->headerItem(), 6),
              (QStringList{" 科目代码", QString(17, u' ') + "科        目", "", "数量", "末级", " 类别"}));
    ASSERT_EQ(list->topLevelItemCount(), number(QStringLiteral("select count(*) as n from 会计科目")));
    const auto row = [&](const QString& name) { return list->findItems(name, Qt::MatchExactly, 1).value(0); };
    EXPECT_EQ(texts(row(QStringLiteral("原材料")), 6), (QStringList{"1403", "原材料", "借", "√", "√", "资产类"}));
    EXPECT_EQ(texts(row(QStringLiteral("应交税费")), 6), (QStringList{"2221", "应交税费", "贷", "", "", "负债类"}));
    EXPECT_EQ(g_list_text_colour, 8388608);
    EXPECT_EQ(g_list_row_colour, 65535);

    // Only the quantity account's row has the row colour.
    const QImage image = list->viewport()->grab().toImage();
    // Only 原材料 has 数量=1, so only its row is painted in the row colour. The pixel is read 2 pixels
    // inside column 2, at the row's vertical centre.
    const auto background = [&](const QString& name) {
        const QRect r = list->visualItemRect(row(name));
        return image.pixelColor(list->columnViewportPosition(2) + 2, r.center().y());
    };
    EXPECT_EQ(background(QStringLiteral("原材料")), QColor(Qt::yellow));
    EXPECT_NE(background(QStringLiteral("库存商品")), QColor(Qt::yellow));

    // Hiding the list keeps its rows.
    click(w, "按钮6");
    for (const char* hidden : {"科目列表框", "按钮5", "按钮6"}) EXPECT_FALSE(find(w, hidden)->isVisible()) << hidden;
    EXPECT_EQ(list->topLevelItemCount(), number(QStringLiteral("select count(*) as n from 会计科目")));
}

// The export copies the list as built, so the 库存现金 row deleted from the table afterwards is still
// exported. The export has one header row plus one row per item, with five columns, and the class
// column is left out.
TEST_F(ChartWindowTest, TheExportWritesTheListAsShown) {
    会计科目窗口 w;
    click(w, "按钮4");
    auto* list = find<QTreeWidget>(w, "科目列表框");
    exec(QStringLiteral("delete from 会计科目 where 科目名称='库存现金'"));  // the list is not refreshed
    const std::vector<QStringList> cells = chart_export_cells(*list);
    ASSERT_EQ(static_cast<int>(cells.size()), list->topLevelItemCount() + 1);
    EXPECT_EQ(cells[0], (QStringList{" 科目代码", QString(17, u' ') + "科        目", "", "数量", "末级"}));
    EXPECT_EQ(cells[1], (QStringList{"1001", "库存现金", "借", "", "√"}));

    platform::ui::Script ui;
    // Script records the file the window opens instead of opening it. The .xlsx is unzipped and
    // its shared strings are searched for the header, a deep name and the √ mark.
    click(w, "按钮5");
    ASSERT_EQ(ui.documents().size(), 1u);
    const QString file = ui.documents()[0].toLocalFile();
    EXPECT_TRUE(file.endsWith(".xlsx"));
    const QString scratch = run_dir_.path() + "xlsx";
    std::string error;
    ASSERT_TRUE(platform::zip::extract_to_folder(file.toStdString(), scratch.toStdString(), &error)) << error;
    QFile strings(scratch + "/xl/sharedStrings.xml");
    ASSERT_TRUE(strings.open(QIODevice::ReadOnly));
    const QString xml = QString::fromUtf8(strings.readAll());
    for (const QString& text : {cells[0][1], QStringLiteral("应交税费\\应交增值税\\进项税额"), QStringLiteral("√")})
        EXPECT_TRUE(xml.contains(text)) << text.toStdString();
    EXPECT_FALSE(xml.contains(QStringLiteral("资产类"))) << "the class column stays out";
    QFile::remove(file);
    EXPECT_TRUE(ui.boxes().empty());

    // When no program can open the file, one information box starts with 已导出到： and the written
    // file's path in native separators.
    ui.fail_external_programs();
    click(w, "按钮5");
    ASSERT_EQ(ui.boxes().size(), 1u);
    // No program opened it: the message names the file written.
    EXPECT_TRUE(ui.boxes().back().text.startsWith("已导出到：" + QDir::toNativeSeparators(ui.documents().back().toLocalFile())))
        << ui.boxes().back().text.toStdString();
    EXPECT_EQ(ui.boxes()[0].caption, QStringLiteral("信息"));
    QFile::remove(ui.documents().back().toLocalFile());
}

TEST_F(ChartWindowTest, DeletingAsksThenGuardsOrDeletesAndReloads) {
    // 预付账款 is planted in 凭证库.科目3, which is enough to refuse its deletion.
    exec(QStringLiteral("insert into 凭证库 (科目3) values ('预付账款')"));
    会计科目窗口 w;
    platform::ui::Script ui;
    click(w, "删除当前选定");
    ASSERT_EQ(ui.boxes().size(), 1u);
    EXPECT_EQ(ui.boxes()[0].text, QStringLiteral("请选择要操作的科目！"));

    // Answering No shows only the question. Answering Yes on a used account shows the question and
    // then the refusal, so the box count goes from 2 to 4, and the account stays.
    select(w, 1, QStringLiteral("预付账款"));
    ui.answer(Answer::no);
    click(w, "删除当前选定");
    ASSERT_EQ(ui.boxes().size(), 2u);
    EXPECT_EQ(ui.boxes()[1].text, QStringLiteral("是否要删除 预付账款 科目?"));
    EXPECT_EQ(ui.boxes()[1].caption, QStringLiteral("询问"));

    ui.answer(Answer::yes);
    click(w, "删除当前选定");
    ASSERT_EQ(ui.boxes().size(), 4u);
    EXPECT_EQ(ui.boxes()[3].text, QStringLiteral("预付账款科目本月有凭证发生额！无法删除！"));
    EXPECT_EQ(accounts_named(QStringLiteral("预付账款")), 1);

    // A successful delete repeats its message in g_last_message, reloads the tree without the
    // account and clears the picked name.
    select(w, 1, QStringLiteral("短期投资"));
    ui.answer(Answer::yes);
    click(w, "删除当前选定");
    ASSERT_EQ(ui.boxes().size(), 6u);
    EXPECT_EQ(ui.boxes()[5].text, QStringLiteral("已经成功删除 短期投资科目！"));
    EXPECT_EQ(g_last_message, ui.boxes()[5].text);
    EXPECT_EQ(accounts_named(QStringLiteral("短期投资")), 0);
    EXPECT_FALSE(item(tree(w, 1), QStringLiteral("短期投资")));
    EXPECT_TRUE(g_picked_account.isEmpty());
    EXPECT_EQ(ui.unscripted(), 3);  // the three information boxes
}

// Every action without a selection gives the same box and sets no mode.
TEST_F(ChartWindowTest, AddingAndChangingCheckTheSelectedAccount) {
    exec(QStringLiteral("insert into 科目余额表 (科目,年初余额) values ('库存现金',10)"));
    exec(QStringLiteral("update 会计科目 set 是否启用=1 where 科目名称='银行存款'"));
    会计科目窗口 w;
    platform::ui::Script ui;
    for (const char* button : {"增加同级科目", "增加下级科目", "修改当前选定1"}) click(w, button);
    ASSERT_EQ(ui.boxes().size(), 3u);
    for (const auto& box : ui.boxes()) EXPECT_EQ(box.text, QStringLiteral("请选择，要操作的科目！"));
    EXPECT_TRUE(g_account_setup_mode.isEmpty());

    // A non-zero 年初余额 in 科目余额表 blocks adding a child to 库存现金.
    select(w, 1, QStringLiteral("库存现金"));
    click(w, "增加下级科目");
    EXPECT_EQ(ui.boxes().back().text, QStringLiteral("库存现金 科目上已经有非 0 数据！无法增加下级科目！"));

    // An account with 是否启用=1 asks before a change. After No, the mode still holds 增加下级科目 from the
    // refused add above, and g_account_setup_ok_allowed stays 0.
    select(w, 1, QStringLiteral("银行存款"));
    ui.answer(Answer::no);
    click(w, "修改当前选定1");
    EXPECT_EQ(ui.boxes().back().text,
              QStringLiteral("【 银行存款 】科目已经被记账！你真的要修改吗?你的修改将涉及到已记账的所有凭证和账簿!"));
    EXPECT_EQ(g_account_setup_mode, QStringLiteral("增加下级科目"));
    EXPECT_EQ(g_account_setup_ok_allowed, 0);

    // A permitted sibling add sets the mode, allows 确定 and then rebuilds the asset tree from the
    // table, which empties g_picked_account.
    select(w, 1, QStringLiteral("银行存款"));
    click(w, "增加同级科目");
    EXPECT_EQ(g_account_setup_mode, QStringLiteral("增加同级科目"));
    EXPECT_EQ(g_account_setup_ok_allowed, 1);
    EXPECT_TRUE(g_picked_account.isEmpty()) << "the tree is read afresh";
    EXPECT_EQ(tree(w, 1)->topLevelItemCount(),
              number(QStringLiteral("select count(*) as n from 会计科目 where 科目分类='资产类'")));
}

// 基本信息 is left with a single row with 科目确认=0. No leaves it at 0 after one question of three
// paragraphs separated by \r\n.
TEST_F(ChartWindowTest, ConfirmingTheChartAsksRecordsAndCloses) {
    exec(QStringLiteral("delete from 基本信息"));
    exec(QStringLiteral("insert into 基本信息 (科目确认) values (0)"));
    g_opening_window_open = 1;
    int reloads = 0;
    会计科目窗口 w;
    w.set_on_chart_confirmed([&] { ++reloads; });
    w.show();
    platform::ui::Script ui;
    ui.answer(Answer::no);
    click(w, "按钮3");
    EXPECT_EQ(number(QStringLiteral("select 科目确认 as n from 基本信息")), 0);
    ASSERT_EQ(ui.boxes().size(), 1u);
    const QStringList paragraphs = ui.boxes()[0].text.split(QStringLiteral("\r\n"));
    ASSERT_EQ(paragraphs.size(), 3);
    EXPECT_TRUE(paragraphs[0].startsWith(QStringLiteral("  确认科目一般是在")));
    EXPECT_EQ(paragraphs[2], QStringLiteral("  请问是否现在就要确认科目吗？"));

    // Yes stores 1, shows the question and then the confirmation, sets g_accounts_confirmed, hides
    // the window, resets the picked flag and calls the confirmed callback exactly once.
    ui.answer(Answer::yes);
    click(w, "按钮3");
    EXPECT_EQ(number(QStringLiteral("select 科目确认 as n from 基本信息")), 1);
    ASSERT_EQ(ui.boxes().size(), 3u);
    EXPECT_EQ(ui.boxes()[2].text, QStringLiteral("科目已确认,现在可以录入初始化数据了!"));
    EXPECT_EQ(g_accounts_confirmed, 1);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(g_account_picked, 0);
    EXPECT_EQ(reloads, 1);
}

TEST_F(ChartWindowTest, HelpShowsOverTheFirstPageWithoutChangingTheClass) {
    会计科目窗口 w;
    w.show();
    // The window is on tab 3 before 帮助 is entered, so the check can show that help switches to the
    // first page while g_account_class_index still says 3.
    find<QTabWidget>(w, "选择夹")->setCurrentIndex(2);
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(find(w, "帮助"), &enter);
    auto* help = find<QPlainTextEdit>(w, "编辑框1");
    EXPECT_TRUE(help->isVisible());
    EXPECT_TRUE(help->toPlainText().startsWith(QStringLiteral("    启用套账前就应将科目设置完整")));
    EXPECT_EQ(find<QTabWidget>(w, "选择夹")->currentIndex(), 0);
    EXPECT_EQ(g_account_class_index, 3);
    // A mouse move over the window, away from 帮助, hides the help text again.
    QMouseEvent move(QEvent::MouseMove, QPointF(900, 485), QPointF(900, 485), Qt::NoButton, Qt::NoButton, {});
    QApplication::sendEvent(&w, &move);
    EXPECT_FALSE(help->isVisible());
}

TEST_F(ChartWindowTest, ClosingGivesMissingParentsTheEmptyParent) {
    // On rejecting, the window writes an empty parent into any 上级科目 that is null.
    exec(QStringLiteral("update 会计科目 set 上级科目=null where 科目名称='库存现金'"));
    {
        会计科目窗口 w;
        w.reject();
    }
    EXPECT_EQ(number(QStringLiteral("select count(*) as n from 会计科目 where 上级科目 is null")), 0);
}

// Return in the tree or in the search box neither accepts nor closes. Nothing is picked, and the
// earlier selection of 库存现金 remains.
TEST_F(ChartWindowTest, EnterInTheSearchBoxOrATreeChoosesNothing) {
    会计科目窗口 w;
    w.show();
    select(w, 1, QStringLiteral("库存现金"));
    tree(w, 1)->setFocus();
    QTest::keyClick(tree(w, 1), Qt::Key_Return);
    auto* search = find<QLineEdit>(w, "编辑框2");
    search->setFocus();
    QTest::keyClicks(search, QStringLiteral("yszk"));
    QTest::keyClick(search, Qt::Key_Return);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(g_account_picked, 0);
    EXPECT_EQ(g_account_pick_blank, 0);
    EXPECT_EQ(g_picked_account, QStringLiteral("库存现金"));
}

}  // namespace
