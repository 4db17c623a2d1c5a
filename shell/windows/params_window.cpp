/*
 * Runs the parameter dialog for the open year data set. The constructor lays out the controls,
 * opens 数据库连接1 on g_set_folder and fills the controls from load_parameter_form. form() reads them
 * back into a ParameterForm. confirm checks that form with parameter_form_problem, saves it with
 * save_parameter_form, then updates the main window's 出库单 toolbar action and status bar. The
 * connection lives as long as the window and is closed in the destructor, and stored_company_name_
 * carries the loaded value through to the saved form.
 */
#include "shell/windows/params_window.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "platform/db/failure_words.h"
#include "platform/db/sql_error_box.h"
#include "platform/ui/ui.h"
#include "shell/windows/controls.h"
#include "shell/db_access.h"
#include "shell/windows/folder_edit.h"
#include "shell/globals.h"
#include "shell/windows/main_window.h"
#include "shell/windows/messages.h"

namespace shell {

namespace {

// Turns the UTF-8 captions and control names of kOptionBoxes into QString.
QString option_text(const char* utf8) { return QString::fromUtf8(utf8); }

// A pair of options of which exactly one is ticked.
QWidget* option_pair(const QString& label, QRadioButton* first, QRadioButton* second, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(label, row));
    // The group is owned by the row, so each pair excludes only its own two buttons, not the
    // buttons of the other pair.
    auto* group = new QButtonGroup(row);
    for (QRadioButton* b : {first, second}) {
        // The radio buttons are created without a parent, so the row becomes their owner here and
        // deletes them with itself.
        b->setParent(row);
        group->addButton(b);
        layout->addWidget(b);
    }
    layout->addStretch();
    return row;
}

}  // namespace

套账参数设置::套账参数设置(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("套账参数设置"));
    setWindowTitle(QStringLiteral("套账参数设置"));

    单位名称编辑框 = named(new QLineEdit(this), QStringLiteral("单位名称编辑框"));
    编辑框2 = named(new QLineEdit(this), QStringLiteral("编辑框2"));
    编辑框3 = named(new QLineEdit(this), QStringLiteral("编辑框3"));
    编辑框4 = named(new QLineEdit(this), QStringLiteral("编辑框4"));
    编辑框1 = named(new QLineEdit(this), QStringLiteral("编辑框1"));
    编辑框5 = named(new FolderEdit(this), QStringLiteral("编辑框5"));
    // Created without a parent; option_pair later places them in their row and gives them an
    // owner.
    单选框1 = named(new QRadioButton(QStringLiteral("A4纸【一张A4纸打两页凭证】")), QStringLiteral("单选框1"));
    单选框2 = named(new QRadioButton(QStringLiteral("凭证专用纸【还需要你到编制凭证窗口根据具体凭证纸尺寸进行打印设置】")), QStringLiteral("单选框2"));
    单选框3 = named(new QRadioButton(QStringLiteral("移动加权平均法")), QStringLiteral("单选框3"));
    单选框4 = named(new QRadioButton(QStringLiteral("月末一次加权平均法")), QStringLiteral("单选框4"));

    auto* layout = new QVBoxLayout(this);
    auto* name_row = new QHBoxLayout;
    name_row->addWidget(new QLabel(QStringLiteral("单位名称："), this));
    name_row->addWidget(单位名称编辑框);
    layout->addLayout(name_row);

    auto* precision = new QGroupBox(QStringLiteral("小数精度"), this);
    auto* places = new QHBoxLayout(precision);
    // The order is amount, quantity, unit price, the same order as decimals[0..2] in show_form and
    // form().
    for (auto [label, edit] : {std::pair{QStringLiteral("金额小数位数："), 编辑框2},
                               std::pair{QStringLiteral("数量小数位数："), 编辑框3},
                               std::pair{QStringLiteral("单价小数位数："), 编辑框4}}) {
        places->addWidget(new QLabel(label, precision));
        places->addWidget(edit);
    }
    layout->addWidget(precision);

    layout->addWidget(option_pair(QStringLiteral("出库计价："), 单选框3, 单选框4, this));
    layout->addWidget(new QLabel(QStringLiteral("说明：计价方式一经选用后一年内不得变更"), this));
    layout->addWidget(option_pair(QStringLiteral("凭证用纸："), 单选框1, 单选框2, this));

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("多栏账最多查询明细栏目数："), this), 0, 0);
    grid->addWidget(编辑框1, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("凭证默认导出位置："), this), 1, 0);
    grid->addWidget(编辑框5, 1, 1);
    layout->addLayout(grid);

    // Makes one check box per kOptionBoxes entry, named after its control, so index i here matches
    // f.options[i] in show_form and form().
    for (size_t i = 0; i < kOptionBoxes.size(); ++i) {
        option_boxes[i] = new QCheckBox(option_text(kOptionBoxes[i].caption), this);
        option_boxes[i]->setObjectName(option_text(kOptionBoxes[i].control));
        layout->addWidget(option_boxes[i]);
    }

    确定 = new QPushButton(QStringLiteral("确定"), this);
    确定->setObjectName(QStringLiteral("确定"));
    帮助1 = new QPushButton(QStringLiteral("关闭"), this);
    帮助1->setObjectName(QStringLiteral("帮助1"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(确定);
    buttons->addWidget(帮助1);
    layout->addLayout(buttons);
    connect(确定, &QPushButton::clicked, this, &套账参数设置::confirm);
    connect(帮助1, &QPushButton::clicked, this, &QDialog::reject);

    // The connection must be open before load_parameter_form reads from it, and confirm later
    // saves through the same connection.
    connect_data_set(数据库连接1, g_set_folder);
    show_form(load_parameter_form(数据库连接1));
}

// Closes the connection opened in the constructor; a window closed by 关闭 therefore writes nothing.
套账参数设置::~套账参数设置() {
    数据库连接1.close();
}

void 套账参数设置::show_form(const ParameterForm& f) {
    // The loaded value is kept apart from the edit box so that form() hands both the stored name
    // and the typed name to the check and the save.
    stored_company_name_ = f.stored_company_name;
    单位名称编辑框->setText(f.company_name);
    编辑框2->setText(f.decimals[0]);
    编辑框3->setText(f.decimals[1]);
    编辑框4->setText(f.decimals[2]);
    (f.moving_average ? 单选框3 : 单选框4)->setChecked(true);
    (f.a4_paper ? 单选框1 : 单选框2)->setChecked(true);
    编辑框1->setText(f.multi_column_limit);
    编辑框5->setText(f.export_folder);
    for (size_t i = 0; i < option_boxes.size(); ++i) option_boxes[i]->setChecked(f.options[i]);
}

ParameterForm 套账参数设置::form() const {
    ParameterForm f;
    f.company_name = 单位名称编辑框->text();
    f.stored_company_name = stored_company_name_;
    f.decimals = {编辑框2->text(), 编辑框3->text(), 编辑框4->text()};
    // Only 单选框3 is read: the pair is exclusive and show_form always ticks one of them, so unticked
    // means 月末一次加权平均法.
    f.moving_average = 单选框3->isChecked();
    f.a4_paper = 单选框1->isChecked();
    f.multi_column_limit = 编辑框1->text();
    f.export_folder = 编辑框5->text();
    for (size_t i = 0; i < option_boxes.size(); ++i) f.options[i] = option_boxes[i]->isChecked();
    return f;
}

void 套账参数设置::confirm() {
    const ParameterForm f = form();
    // A refused form is shown and the window stays open with nothing written.
    if (const QString problem = parameter_form_problem(f); !problem.isEmpty()) {
        store_and_inform(this, problem);
        return;
    }
    // Clearing first means with_last_failure_words reports only the words left by this save.
    platform::db::clear_sql_failure_words();
    if (!save_parameter_form(数据库连接1, f)) {
        store_and_inform(this, platform::db::with_last_failure_words(QStringLiteral("设置没有保存，套账参数未作改动！")));
        return;
    }
    // With no main window there is nothing to update, and only the success message follows.
    if (主窗口* main = 主窗口::instance()) {
        // The 出库单 action is hidden under 移动加权平均法 and shown under 月末一次加权平均法.
        if (QAction* stock_out = main->toolbar_button(QStringLiteral("出库单")))
            stock_out->setVisible(!f.moving_average);
        main->set_status_part(1, QStringLiteral("  ") + g_company_name);
    }
    store_and_inform(this, QStringLiteral("设置成功！"));
    accept();
}

void show_params_window(QWidget* owner) {
    // The dialog lives on the stack, so returning from exec_dialog destroys it and closes its
    // connection.
    套账参数设置 window(owner);
    platform::ui::exec_dialog(window);
}

}  // namespace shell
