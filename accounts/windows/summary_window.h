#pragma once
// The windows of the two-level phrase trees (accounts/summaries.h): 摘要窗口
// keeps the stored summary phrases (摘要库), 辅助核算 the auxiliary items
// (辅助, aux_window.h).
//
// 摘要窗口 is also the summary picker. The opener runs it modally
// (platform::ui::exec_dialog) and, when it returns, reads
//   g_summary_picked  1 when it closed with a choice (double-click in the
//                     tree, 插入当前 with a text, 插入空白), else 0
//   g_picked_summary  the chosen text (empty for 插入空白); after the close
//                     box, the item selected last or empty
// Opening sets both to 0 and empty.
#include <QDialog>
#include <QString>

#include "accounts/summaries.h"
#include "platform/db/connection.h"

class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;

namespace accounts {

// What tells 摘要窗口 and 辅助核算 apart.
struct PhraseWindowSetup {
    QString caption;  // also the objectName
    int width = 0;
    int height = 0;
    PhraseTable table;
    QString noun;                          // "摘要" or "项目": in control names, prompts and messages
    bool rename_offers_selection = false;  // 修改当前 starts from the selected text (else empty)
    QString* selected = nullptr;           // text of the selected item
    QString* selected_category = nullptr;  // 所在分类 of the selected item
    int* picked = nullptr;                 // the picker's chosen flag; null: choosing only closes
};

// The window both are: the tree, the text box and six buttons.
class PhraseTreeWindow : public QDialog {
public:
    // Rebuilds the tree from the table; nothing is selected afterwards. A
    // failure to connect ends the program.
    void load_tree();

protected:
    PhraseTreeWindow(QWidget* owner, PhraseWindowSetup setup);
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build_controls();
    void on_current_item_changed(QTreeWidgetItem* item);
    void new_category_clicked();
    void add_clicked();
    void rename_clicked();
    void delete_clicked();
    void insert_current_clicked();
    void insert_blank_clicked();
    void choose(const QString& text);
    QString ask(const QString& prompt, const QString& initial = {});

    PhraseWindowSetup setup_;
    Connection connection_;  // 数据库连接1
    QTreeWidget* tree_ = nullptr;
    QLineEdit* box_ = nullptr;
};

class 摘要窗口 : public PhraseTreeWindow {
public:
    explicit 摘要窗口(QWidget* owner = nullptr);
};

}  // namespace accounts
