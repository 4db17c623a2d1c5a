/*
 * Drives the phrase picker 摘要窗口 and the auxiliary-item window 辅助核算 the way a user would. The
 * helpers find each window's tree "<noun>树型框", its text box "<noun>文本框" and its buttons by name.
 * Script queues typed inputs and button answers and records message boxes and prompts. The picker
 * reports its choice through g_summary_picked and g_picked_summary. SetUp fills the summary table
 * with two categories, 差旅 and 采购, and three phrases under them.
 */
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "accounts/windows/aux_window.h"
#include "../chart_fixture.h"
#include "platform/ui/script.h"

namespace accounts {
namespace {

using platform::ui::Answer;
using platform::ui::Script;

// A phrase window driven as a person would, on the data set of the fixture.
class PhraseWindowTest : public charttest::ChartTest {
protected:
    void SetUp() override {
        ChartTest::SetUp();
        const PhraseTable t = summary_table();
        // An empty category marks a top-level category; otherwise it names the category the phrase
        // belongs to.
        for (const auto& [name, category] : {std::pair{"差旅", ""}, {"报销差旅费", "差旅"}, {"借支差旅费", "差旅"},
                                             {"采购", ""}, {"购入材料", "采购"}})
            add_phrase(db_, t, name, category);
    }

    static QTreeWidget* tree(QDialog& w, const QString& noun = "摘要") {
        // 辅助核算 passes "项目", so the same helpers reach its "项目树型框" and "项目文本框".
        return w.findChild<QTreeWidget*>(noun + "树型框");
    }
    static QLineEdit* box(QDialog& w, const QString& noun = "摘要") { return w.findChild<QLineEdit*>(noun + "文本框"); }
    static void click(QDialog& w, const QString& button) { w.findChild<QPushButton*>(button)->click(); }
    // Selects the first item of that text.
    static QTreeWidgetItem* select(QDialog& w, const QString& text, const QString& noun = "摘要") {
        const auto found = tree(w, noun)->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        // This is EXPECT, not ASSERT, because gtest's ASSERT cannot return from a function that
        // returns a value; the caller gets nullptr instead.
        EXPECT_FALSE(found.isEmpty()) << text.toStdString();
        if (found.isEmpty()) return nullptr;
        tree(w, noun)->setCurrentItem(found.front());
        return found.front();
    }
    // The tree as "text" for top-level items and "  text" for their children.
    static QStringList shown(QDialog& w, const QString& noun = "摘要") {
        QStringList out;
        // The iterator visits every item depth-first, including the children of collapsed
        // categories.
        for (QTreeWidgetItemIterator it(tree(w, noun)); *it; ++it)
            out << ((*it)->parent() ? "  " : "") + (*it)->text(0);
        return out;
    }
    static QStringList messages(const Script& ui) {
        QStringList out;
        for (const auto& b : ui.boxes()) out << b.text;
        return out;
    }
};

TEST_F(PhraseWindowTest, OpensWithNothingSelectedAndTheFirstCategoryExpanded) {
    g_summary_picked = 1;
    g_picked_summary = "旧";
    摘要窗口 w;
    EXPECT_EQ(shown(w), QStringList({"差旅", "  报销差旅费", "  借支差旅费", "采购", "  购入材料"}));
    EXPECT_EQ(tree(w)->currentItem(), nullptr);
    EXPECT_TRUE(tree(w)->topLevelItem(0)->isExpanded());
    EXPECT_FALSE(tree(w)->topLevelItem(1)->isExpanded());
    // Opening the window resets the pick globals to 0 and "".
    EXPECT_EQ(g_summary_picked, 0);
    EXPECT_EQ(g_picked_summary, "");

    select(w, "借支差旅费");
    EXPECT_EQ(g_picked_summary, "借支差旅费");
    // Selecting a phrase also puts its text in the box and records its category.
    EXPECT_EQ(g_summary_selected_category, "差旅");
    EXPECT_EQ(box(w)->text(), "借支差旅费");
}

TEST_F(PhraseWindowTest, CategoriesAndPhrasesAreAddedRenamedAndDeleted) {
    Script ui;
    摘要窗口 w;
    // The inputs are used in order, once for each prompt the window actually raises.
    ui.input("工资").input("发放'10%'工资");
    click(w, "新建分类");
    // With nothing selected this is refused without asking, so the second input goes to the next
    // add.
    click(w, "增加摘要");  // nothing selected after the reload
    select(w, "工资");
    click(w, "增加摘要");
    EXPECT_EQ(shown(w).mid(5), QStringList({"工资", "  发放'10%'工资"}));
    EXPECT_EQ(tree(w)->currentItem(), nullptr);

    select(w, "发放'10%'工资");
    // A selected phrase gets the same refusal as no selection.
    click(w, "增加摘要");  // a phrase is no category

    ui.input("出差");  // renaming a category carries its phrases
    select(w, "差旅");
    click(w, "修改当前");
    EXPECT_EQ(shown(w).mid(0, 3), QStringList({"出差", "  报销差旅费", "  借支差旅费"}));
    EXPECT_EQ(phrase_category(db_, summary_table(), "报销差旅费"), "出差");

    select(w, "出差");
    // Yes answers the delete question, and ok closes the refusal that follows.
    ui.answer(Answer::yes).answer(Answer::ok);
    click(w, "删除当前");  // refused: it has phrases
    select(w, "发放'10%'工资");
    ui.answer(Answer::yes);
    click(w, "删除当前");
    EXPECT_EQ(shown(w).mid(5), QStringList({"工资"}));
    // The delete leaves nothing selected, so 修改当前 and 删除当前 are both refused.
    click(w, "修改当前");
    click(w, "删除当前");

    EXPECT_EQ(messages(ui), QStringList({"请先为新摘要选择分类！", "请先为新摘要选择分类！", "是否要删除  出差",
                                         "出差  ，无法删除！（需先删除其下级科目）", "是否要删除  发放'10%'工资",
                                         "请选侧要修改的摘要！", "请选侧要删除的摘要！"}));
    // Only the three actions that passed their checks asked for text, and renaming offered the
    // current name.
    ASSERT_EQ(ui.asked().size(), 3u);
    EXPECT_EQ(ui.asked()[0].prompt, "输入新摘要...");
    EXPECT_EQ(ui.asked()[1].prompt, "输入要增设的摘要...");
    EXPECT_EQ(ui.asked()[2].prompt, "修改当前选定...");
    EXPECT_EQ(ui.asked()[2].initial, "差旅");
    EXPECT_EQ(g_last_message, "请选侧要删除的摘要！");
}

TEST_F(PhraseWindowTest, CancelledInputAndRefusedDeleteChangeNothing) {
    Script ui;
    摘要窗口 w;
    // An empty input cancels the new category, and no refuses the delete.
    ui.input("").answer(Answer::no);
    click(w, "新建分类");
    select(w, "购入材料");
    click(w, "删除当前");
    EXPECT_EQ(shown(w), QStringList({"差旅", "  报销差旅费", "  借支差旅费", "采购", "  购入材料"}));
}

TEST_F(PhraseWindowTest, PickerReturnsHowTheWindowWasClosed) {
    struct Case {
        const char* how;
        std::function<void(摘要窗口&)> close;
        int picked;
        QString text;
        int result;
    };
    const auto double_click = [](摘要窗口& w) {
        QTreeWidgetItem* item = select(w, "采购");
        // Double-clicking a category accepts it as the pick just as it would a phrase.
        QTest::mouseDClick(tree(w)->viewport(), Qt::LeftButton, {}, tree(w)->visualItemRect(item).center());
    };
    const Case cases[] = {
        {"double-click a category", double_click, 1, "采购", QDialog::Accepted},
        {"insert a typed text",
         [](摘要窗口& w) {
             select(w, "购入材料");
             box(w)->setText("收到货款");
             click(w, "将当前摘要插入到");
         },
         1, "收到货款", QDialog::Accepted},
        {"insert a blank",
         [](摘要窗口& w) {
             select(w, "购入材料");
             click(w, "插入空白");
         },
         1, "", QDialog::Accepted},
        {"close box after a selection",
         [](摘要窗口& w) {
             select(w, "购入材料");
             w.close();
         },
         0, "购入材料", QDialog::Rejected},
    };
    // Each case gets a fresh, shown window so that closing it sets result().
    for (const Case& c : cases) {
        摘要窗口 w;
        w.show();
        c.close(w);
        EXPECT_EQ(g_summary_picked, c.picked) << c.how;
        EXPECT_EQ(g_picked_summary, c.text) << c.how;
        // The close box keeps the selected text in g_picked_summary but leaves g_summary_picked at
        // 0.
        EXPECT_EQ(w.result(), c.result) << c.how;
    }
}

TEST_F(PhraseWindowTest, InsertingAnEmptyBoxIsRefusedAndKeepsTheWindowOpen) {
    Script ui;
    摘要窗口 w;
    w.show();
    click(w, "将当前摘要插入到");
    EXPECT_EQ(messages(ui), QStringList{"请输入或选择摘要！"});
    // The refusal keeps the window shown, and closing it afterwards picks nothing.
    EXPECT_TRUE(w.isVisible());
    w.close();
    EXPECT_EQ(g_summary_picked, 0);
}

TEST_F(PhraseWindowTest, AuxiliaryItemsKeepTheirOwnTableAndTexts) {
    const PhraseTable t = aux_table();
    add_phrase(db_, t, "部门", {});
    add_phrase(db_, t, "销售部", "部门");
    Script ui;
    辅助核算 w;
    w.show();
    EXPECT_EQ(shown(w, "项目"), QStringList({"部门", "  销售部"}));
    select(w, "销售部", "项目");
    // A selected item is refused before any prompt, so the queued "部门甲" goes to the rename.
    click(w, "增加项目");
    ui.input("部门甲");
    select(w, "部门", "项目");
    click(w, "修改当前");
    // The renamed category keeps its children.
    EXPECT_EQ(shown(w, "项目"), QStringList({"部门甲", "  销售部"}));
    ASSERT_EQ(ui.asked().size(), 1u);
    EXPECT_EQ(ui.asked()[0].initial, "");  // renaming offers an empty box
    EXPECT_EQ(messages(ui), QStringList{"请先为新项目选择分类！"});

    select(w, "销售部", "项目");
    click(w, "将当前项目插入到");
    EXPECT_EQ(w.result(), QDialog::Accepted);
    // Inserting accepts the window but writes nothing to the pick globals.
    EXPECT_EQ(g_summary_picked, 0);  // nobody reads a choice from it
    EXPECT_EQ(g_picked_summary, "");
}

}  // namespace
}  // namespace accounts
