#include "shell/windows/params_window.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>

#include "platform/text/numbers.h"
#include "platform/ui/ui.h"
#include "shell/account_sets.h"
#include "shell/windows/controls.h"
#include "shell/db_access.h"
#include "shell/windows/folder_edit.h"
#include "shell/globals.h"
#include "shell/windows/main_window.h"
#include "shell/windows/messages.h"
#include "shell/settings.h"

namespace shell {

namespace {

const QString kVoucher = QStringLiteral("凭证");
const QString kLedger = QStringLiteral("账页");
const QString kPaperKey = QStringLiteral("纸张");
const QString kLimitKey = QStringLiteral("多栏账允许查询最多科目数");
const QString kExportKey = QStringLiteral("默认导出位置");
const QString kMovingAverage = QStringLiteral("移动加权");
const QString kMonthEndAverage = QStringLiteral("月末一次加权");

// The whole number a text begins with, kept within the range of int.
int whole_number(const QString& text) {
    return static_cast<int>(std::clamp(platform::text::leading_number(text), double(INT_MIN), double(INT_MAX)));
}

QString option_text(const char* utf8) { return QString::fromUtf8(utf8); }

// A pair of options of which exactly one is ticked.
QWidget* option_pair(const QString& label, QRadioButton* first, QRadioButton* second, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(label, row));
    auto* group = new QButtonGroup(row);
    for (QRadioButton* b : {first, second}) {
        b->setParent(row);
        group->addButton(b);
        layout->addWidget(b);
    }
    layout->addStretch();
    return row;
}

}  // namespace

QString default_voucher_export_folder() { return QDir::homePath() + u'/'; }

ParameterForm load_parameter_form(platform::db::Connection& c) {
    ParameterForm f;
    const SetParameters p = read_set_parameters(c);
    f.company_name = p.company;
    f.decimals = {QString::number(p.amount_decimals), QString::number(p.quantity_decimals),
                  QString::number(p.unit_price_decimals)};
    f.moving_average = p.costing_method == kMovingAverage;

    f.a4_paper = read_setting(kVoucher, kPaperKey) == kA4PaperSetting;
    f.multi_column_limit = read_setting(kLedger, kLimitKey, QStringLiteral("25"));
    f.export_folder = read_setting(kVoucher, kExportKey, default_voucher_export_folder());
    for (size_t i = 0; i < kOptionBoxes.size(); ++i)
        f.options[i] =
            read_setting_bool(option_text(kOptionBoxes[i].section), option_text(kOptionBoxes[i].key), true);
    return f;
}

QString parameter_form_problem(const ParameterForm& form) {
    if (form.company_name.isEmpty()) return QStringLiteral("单位名称不能为空！");
    for (const QString& text : form.decimals)
        if (platform::text::leading_number(text) < kMinDecimalPlaces - platform::text::kAmountTolerance)
            return QStringLiteral("小数位数不能小于 2 位！");
    for (const QString& text : form.decimals)
        if (!decimal_places(text)) return kDecimalPlacesRefusal;
    return {};
}

bool save_parameter_form(platform::db::Connection& c, const ParameterForm& form) {
    if (!parameter_form_problem(form).isEmpty()) return false;
    const QString name = form.company_name.trimmed();
    const QString method = form.moving_average ? kMovingAverage : kMonthEndAverage;
    std::array<int, 3> places{};
    for (size_t i = 0; i < places.size(); ++i) places[i] = *decimal_places(form.decimals[i]);
    if (!c.execute(QStringLiteral("update 基本信息 set 单位名称=?,金额小数位数=?,数量小数位数=?,单价小数位数=?,"
                                  "存货出库计价=?"),
                   {name, places[0], places[1], places[2], method}))
        return false;

    write_setting(kVoucher, kPaperKey, form.a4_paper ? kA4PaperSetting : kVoucherPaperSetting);
    write_setting(kLedger, kLimitKey, form.multi_column_limit.trimmed());
    for (size_t i = 0; i < kOptionBoxes.size(); ++i)
        write_setting_bool(option_text(kOptionBoxes[i].section), option_text(kOptionBoxes[i].key), form.options[i]);
    write_setting(kVoucher, kExportKey, form.export_folder);

    g_company_name = name;
    g_amount_decimals = places[0];
    g_quantity_decimals = places[1];
    g_unit_price_decimals = places[2];
    g_costing_method = method;
    g_multi_column_limit = whole_number(form.multi_column_limit);
    g_carry_forward_two_vouchers = form.options[kTwoVouchersOption] ? 1 : 0;
    return true;
}

套账参数设置::套账参数设置(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("套账参数设置"));
    setWindowTitle(QStringLiteral("套账参数设置"));

    单位名称编辑框 = named(new QLineEdit(this), QStringLiteral("单位名称编辑框"));
    编辑框2 = named(new QLineEdit(this), QStringLiteral("编辑框2"));
    编辑框3 = named(new QLineEdit(this), QStringLiteral("编辑框3"));
    编辑框4 = named(new QLineEdit(this), QStringLiteral("编辑框4"));
    编辑框1 = named(new QLineEdit(this), QStringLiteral("编辑框1"));
    编辑框5 = named(new FolderEdit(this), QStringLiteral("编辑框5"));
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

    connect_data_set(数据库连接1, g_set_folder);
    show_form(load_parameter_form(数据库连接1));
}

套账参数设置::~套账参数设置() {
    数据库连接1.close();
}

void 套账参数设置::show_form(const ParameterForm& f) {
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
    f.decimals = {编辑框2->text(), 编辑框3->text(), 编辑框4->text()};
    f.moving_average = 单选框3->isChecked();
    f.a4_paper = 单选框1->isChecked();
    f.multi_column_limit = 编辑框1->text();
    f.export_folder = 编辑框5->text();
    for (size_t i = 0; i < option_boxes.size(); ++i) f.options[i] = option_boxes[i]->isChecked();
    return f;
}

void 套账参数设置::confirm() {
    const ParameterForm f = form();
    if (const QString problem = parameter_form_problem(f); !problem.isEmpty()) {
        store_and_inform(this, problem);
        return;
    }
    if (!save_parameter_form(数据库连接1, f)) return;
    if (主窗口* main = 主窗口::instance()) {
        if (QAction* stock_out = main->toolbar_button(QStringLiteral("出库单")))
            stock_out->setVisible(!f.moving_average);
        main->set_status_part(1, QStringLiteral("  ") + g_company_name);
    }
    store_and_inform(this, QStringLiteral("设置成功！"));
    accept();
}

void show_params_window(QWidget* owner) {
    套账参数设置 window(owner);
    platform::ui::exec_dialog(window);
}

}  // namespace shell
