/*
 * Dialog that creates a new account set. The constructor lays out a fixed-size form with a help
 * text and sets the start date to the current month's first day. entries() reads the form into a
 * NewSetInput. ok_clicked() checks it with new_set_refusal(), hands it to create_account_set(),
 * and turns each result into a stored message. open_new_set_window() runs the dialog modally;
 * after a successful creation it closes the open set and opens the set selection window.
 */
#include "shell/windows/new_set_window.h"
#include "shell/windows/external_programs.h"

#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "platform/db/failure_words.h"
#include "platform/db/sql_error_box.h"
#include "platform/text/clock.h"
#include "platform/ui/ui.h"
#include "shell/db_access.h"
#include "shell/windows/controls.h"
#include "shell/windows/date_box.h"
#include "shell/globals.h"
#include "shell/windows/hover_help.h"
#include "shell/windows/login_window.h"
#include "shell/windows/set_select_window.h"
#include "shell/windows/small_windows.h"

namespace shell {
namespace {

// The combo box index becomes NewSetInput::accounting_system, so each item's two-digit prefix
// equals its index (00 at index 0 … 10 at index 10); reordering or inserting items changes the
// stored system.
const char* const kAccountingSystemItems[] = {
    "00 小企业会计准则(2013年1月1日实施)",
    "01 企业会计制度(所有行业适用,推荐)",
    "02 工业企业会计制度(旧制度)",
    "03 商业企业会计制度(旧制度)",
    "04 施工企业会计制度(财会[2003]27号)",
    "05 房地产开发企业会计制度",
    "06 旅游饮食服务企业会计制度(旧制度)",
    "07 新会计准则2007年1月1日实施,所有行业适用(推荐)",
    "08 会计师/税务师事务所/资产评估机构会计制度(2002年起)",
    "09 中学小学等学校专用会计制度",
    "10 行政事业单位专用会计制度",
};

// Three paragraphs, each indented by three spaces, shown in the read-only 编辑框1.
QString help_text() {
    const QString indent = QStringLiteral("   ");
    return indent + QStringLiteral("首次使用时要为核算单位建立一个套账。增加第二个核算单位时依此类推。\n") + indent +
           QStringLiteral("套账名称填写单位名称，会计制度目前选用小企业会计准则。如需使用其他会计制度，请与为您提供本软件的"
                          "技术支持联系添加。\n") +
           indent +
           QStringLiteral(
               "启用日期你可根据实际情况选在年初也可在年度中间任一月份，如你在年初启用，你需准备上年12月31日各账面明细（末级的）"
               "科目的余额数字 （没有填0）；如在中途比如5月份启用，除需要准备上年12月31日各账面明细（末级的）科目的余额数字作为"
               "上年结转数外（新办企业无上年数填0），还需准备4月30日各账面明细（末级的）科目的借方和贷方发生额数字作为本年借方累"
               "计发生额和本年贷方累计发生额。这样你的电脑账和已有的手工账数字才会一模一样。");
}

// Shows a refusal or failure: stored first, then shown under the message
// box's default caption.
void store_and_show(QWidget* owner, const QString& text, platform::ui::Icon icon) {
    // Stored before the box opens so that 信息 can show the text later; unlike store_and_inform, the
    // icon may be none.
    g_last_message = text;
    platform::ui::Box box;
    box.text = text;
    box.icon = icon;
    platform::ui::message_box(owner, box);
}

}  // namespace

新建套账::新建套账(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("新建套账"));
    setWindowTitle(QStringLiteral("新建套账"));
    // Every child below is placed at absolute coordinates inside this 470×330 area.
    setFixedSize(470, 330);

    place_label(this, QStringLiteral("单位名称："), {20, 20, 90, 24});
    单位名称编辑框 = place<QLineEdit>(this, "单位名称编辑框", {110, 20, 340, 24});
    place_label(this, QStringLiteral("套账名称："), {20, 52, 90, 24});
    套账名称编辑框 = place<QLineEdit>(this, "套账名称编辑框", {110, 52, 340, 24});
    place_label(this, QStringLiteral("会计制度："), {20, 84, 90, 24});
    会计制度组合框 = place<QComboBox>(this, "会计制度组合框", {110, 84, 340, 24});
    for (const char* item : kAccountingSystemItems) 会计制度组合框->addItem(QString::fromUtf8(item));
    会计制度组合框->setCurrentIndex(0);
    place_label(this, QStringLiteral("会计主管："), {20, 116, 90, 24});
    管理员名编辑框 = place<QLineEdit>(this, "管理员名编辑框", {110, 116, 130, 24});
    place_label(this, QStringLiteral("套账密码："), {20, 148, 90, 24});
    管理密码编辑框 = place_password_box(this, "管理密码编辑框", {110, 148, 130, 24});
    place_label(this, QStringLiteral("密码重复："), {20, 180, 90, 24});
    密码效验编辑框 = place_password_box(this, "密码效验编辑框", {110, 180, 130, 24});
    place_label(this, QStringLiteral("启用日期："), {20, 212, 90, 24});
    启用日期框 = place<DateBox>(this, "启用日期框", {110, 212, 130, 24});
    // A start on 1 March 2015 shows as "2015/3/1".
    启用日期框->setDisplayFormat(QStringLiteral("yyyy/M/d"));
    place_label(this, QStringLiteral("(某月1日)"), {245, 212, 80, 24});

    // Rows are 22 pixels apart from y 20, so row 2 (单价) sits at y 64 in the group.
    auto* decimals = new QGroupBox(QStringLiteral("小数位数"), this);
    decimals->setGeometry(270, 116, 180, 90);
    const auto decimal_box = [decimals](const char* name, const QString& caption, int row, const QString& value) {
        place_label(decimals, caption, {10, 20 + row * 22, 60, 20});
        auto* box = place<QLineEdit>(decimals, name, {70, 20 + row * 22, 90, 20});
        box->setText(value);
        return box;
    };
    // The defaults 2, 3 and 6 stay text; entries() passes them on unconverted.
    编辑框2 = decimal_box("编辑框2", QStringLiteral("金额："), 0, QStringLiteral("2"));
    编辑框3 = decimal_box("编辑框3", QStringLiteral("数量："), 1, QStringLiteral("3"));
    编辑框4 = decimal_box("编辑框4", QStringLiteral("单价："), 2, QStringLiteral("6"));

    确定 = place_button(this, "确定", QStringLiteral("确定"), {60, 270, 90, 30});
    确定->setDefault(true);
    帮助1 = place_button(this, "帮助1", QStringLiteral("关闭"), {190, 270, 90, 30});
    帮助 = place_button(this, "帮助", QStringLiteral("帮助"), {320, 270, 90, 30});
    // Created after the form fields, so this 450×250 box lies over them wherever it is shown.
    编辑框1 = place<QPlainTextEdit>(this, "编辑框1", {10, 10, 450, 250});
    编辑框1->setReadOnly(true);
    编辑框1->setPlainText(help_text());
    install_hover_help(this, 帮助, 编辑框1);

    // eventFilter casts every watched object to QLineEdit, so only line edits may be installed
    // here.
    for (QLineEdit* name_box : {单位名称编辑框, 套账名称编辑框}) name_box->installEventFilter(this);

    const QDate today = platform::text::now().date();
    // For example, on 17 December 2015 the start date becomes 2015/12/1.
    启用日期框->setDate(QDate(today.year(), today.month(), 1));
    单位名称编辑框->setFocus();

    connect(确定, &QPushButton::clicked, this, &新建套账::ok_clicked);
    connect(帮助1, &QPushButton::clicked, this, &QDialog::reject);
    connect(帮助, &QPushButton::clicked, this, [this] { open_help_page(this); });
}

// The chosen start date becomes an OLE date in in.start. The accounting system is the combo box
// index, not the item text.
NewSetInput 新建套账::entries() const {
    NewSetInput in;
    in.company = 单位名称编辑框->text();
    in.set_name = 套账名称编辑框->text();
    in.accounting_system = 会计制度组合框->currentIndex();
    in.supervisor = 管理员名编辑框->text();
    in.password = 管理密码编辑框->text();
    in.password_check = 密码效验编辑框->text();
    const QDate d = 启用日期框->date();
    platform::text::ole_from_ymd(d.year(), d.month(), d.day(), in.start);
    in.amount_decimals = 编辑框2->text();
    in.quantity_decimals = 编辑框3->text();
    in.unit_price_decimals = 编辑框4->text();
    return in;
}

bool 新建套账::ok_clicked() {
    const NewSetInput in = entries();
    // An empty refusal text means the entries pass. information_icon picks the icon, and the
    // dialog stays open after a refusal.
    if (const NewSetRefusal refusal = new_set_refusal(in); !refusal.text.isEmpty()) {
        store_and_show(this, refusal.text,
                       refusal.information_icon ? platform::ui::Icon::information : platform::ui::Icon::none);
        return false;
    }
    // Cleared first so that any failure words gathered during create_account_set belong to this
    // attempt.
    platform::db::clear_sql_failure_words();
    QString reason;
    // Every result except created shows its message and returns false. The dialog stays open,
    // except that no_connection ends the program.
    switch (create_account_set(in, &reason)) {
    case NewSetResult::no_folder:
        store_and_show(this,
                       platform::db::with_failure_words(QStringLiteral("数据无法写入磁盘！ 请检测您对计算机使用的权限！"),
                                                        platform::db::folder_write_problem(data_folder_path())),
                       platform::ui::Icon::none);
        return false;
    case NewSetResult::no_connection:
        platform::ui::show_error(this, QStringLiteral(" 无法连接数据库，请与系统管理员联系！"), QStringLiteral("提示信息"));
        platform::ui::end_program();
        return false;
    case NewSetResult::not_written:
        // Without a reason from create_account_set, the last collected failure words are appended
        // instead.
        store_and_show(this,
                       reason.isEmpty()
                           ? platform::db::with_last_failure_words(QStringLiteral("新套账的数据没能写入，套账没有创建！"))
                           : platform::db::with_failure_words(QStringLiteral("新套账的数据没能写入，套账没有创建！"), reason),
                       platform::ui::Icon::none);
        return false;
    case NewSetResult::name_taken:
        // The set name is filled into kSameNameRefusal.
        store_and_show(this, kSameNameRefusal.arg(in.set_name), platform::ui::Icon::none);
        return false;
    case NewSetResult::held:
        store_and_show(this, reason, platform::ui::Icon::none);
        return false;
    case NewSetResult::created:
        break;
    }
    // accept() runs before the success message, so the message is owned by the parent window after
    // this dialog has closed.
    g_set_folder_copy.clear();
    const QString done_text = QStringLiteral("新套账创建成功！开始电算化之旅吧，你会感觉到借助软件的做账效率。");
    g_last_message = done_text;
    accept();
    platform::ui::show_plain(parentWidget(), done_text);
    return true;
}

bool 新建套账::eventFilter(QObject* watched, QEvent* event) {
    // Only the two name boxes are installed, so the cast holds.
    auto* box = static_cast<QLineEdit*>(watched);
    if (event->type() == QEvent::KeyPress) {
        // Characters that cannot stand in a folder name are not taken as typed.
        const QString typed = static_cast<QKeyEvent*>(event)->text();
        // Only single-character key texts are checked. Returning true discards the key press.
        if (typed.size() == 1 && is_refused_name_char(typed[0])) return true;
    } else if (event->type() == QEvent::MouseButtonPress &&
               static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && box->text().trimmed().isEmpty()) {
        box->setText((box == 单位名称编辑框 ? 套账名称编辑框 : 单位名称编辑框)->text());
    }
    // Every event, including the click handled above, still reaches the base filter.
    return QDialog::eventFilter(watched, event);
}

void open_new_set_window(QWidget* owner) {
    // Runs the dialog modally. Only after a successful creation is the open set closed and the
    // selection window opened.
    新建套账 window(owner);
    if (platform::ui::exec_dialog(window) != QDialog::Accepted) return;
    main_window_link::close_open_set();
    open_set_selection_window(owner);
}

}  // namespace shell
