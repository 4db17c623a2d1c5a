/*
 * A voucher window that shows one voucher at a time, seven lines a page, out of a page buffer in
 * the database, and holds the commands for new, save, page, step, delete, audit, renumber and
 * print. The constructor builds the widgets and then open_in_mode places the window, reads its
 * options, creates the buffer (or records a refusal) and shows the requested or first voucher.
 * Every use of the lines first calls write_back, which settles typed quantity amounts and writes
 * the shown page into the buffer; show_voucher and load_page go the other way. The page captions
 * and the g_voucher_* globals are kept in step by take_state_from_cells, and g_voucher_filling is
 * raised around buffer work so that clock2_tick leaves the totals alone meanwhile. Two timers keep
 * the cells complete: clock1 pads amounts and places quantity boxes, clock2 recomputes the totals
 * on the last page.
 */
#include "vouchers/windows/voucher_window.h"

#include "platform/db/failure_words.h"
#include "platform/db/sql_error_box.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <algorithm>

#include "platform/text/dates.h"
#include "platform/text/numbers.h"
#include "platform/ui/ui.h"
#include "shell/carried_forward.h"
#include "shell/db_access.h"
#include "shell/globals.h"
#include "shell/login_context.h"
#include "shell/settings.h"
#include "shell/windows/controls.h"
#include "shell/windows/external_programs.h"
#include "shell/windows/flow_refresh.h"
#include "shell/windows/hover_help.h"
#include "shell/windows/messages.h"
#include "shell/windows/params_window.h"
#include "shell/windows/window_openers.h"
#include "vouchers/voucher_lines.h"
#include "vouchers/voucher_texts.h"
#include "vouchers/voucher_upkeep.h"
#include "vouchers/windows/voucher_day_dialog.h"
#include "vouchers/windows/voucher_line_cells.h"
#include "vouchers/windows/voucher_print.h"

namespace vouchers {

using namespace platform::text;

namespace {

// The fixed window size; kWidth is also the x at which the help box is parked, just past the right
// edge, while it is not wanted.
constexpr int kWidth = 710;
constexpr int kHeight = 486;
// Timer intervals in milliseconds: padding and quantity placement every 300 ms, totals every 500
// ms.
constexpr int kClock1Period = 300;
constexpr int kClock2Period = 500;

// UTF-8 text, turned into the help box's contents with QString::fromUtf8 in build().
const char* const kHelpText =
    "1.凭证号由系统按月自动编排，请按日期先后顺序编制凭证。点[新建凭证]，选定日期后逐行录入摘要、科目和金额。\n"
    "2.每页七行，一张凭证写满七行后可点[添加后页]续页；每编完一张凭证都要点[保存]。\n"
    "3.借贷必须平衡，每行有科目就要有金额，有金额就要有科目，否则不能保存。\n"
    "4.只有未记账、未审核的凭证才能修改，直接在本窗口改后保存即可；已审核的凭证要先撤销审核，"
    "已记账的凭证要先在主菜单执行反记账，再撤销审核。\n"
    "5.凭证录错又不便修改时，可删除该凭证后重新录入。\n"
    "6.单击摘要栏可直接录入摘要，双击摘要栏可调用常用摘要；单击科目栏选择会计科目，"
    "没有的科目可在科目窗口中增加。\n"
    "7.凭证可用凭证纸打印；凭证格式可在 Kvdata\\report\\标准凭证.grd 中修改，但不要删去方括号中的字段名。\n"
    "8.[打印单页]打印或预览当前这一页，[打印凭证]不预览直接打印整张凭证的各页。";

// A stamp of our own: a red ring with its word.
QPixmap stamp_picture(const QString& word, QSize size) {
    // A transparent ground, so only the ring and the word cover the amount cells beneath the
    // stamp.
    QPixmap pm(size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(QColor(200, 30, 30));
    pen.setWidth(3);
    p.setPen(pen);
    // Inset by 2 px on every side so the 3 px pen is not clipped: for 110×110 the ring's rectangle
    // is 106×106 from (2, 2).
    p.drawEllipse(QRect(QPoint(2, 2), size - QSize(4, 4)));
    QFont f = p.font();
    f.setBold(true);
    // The word is a quarter of the picture's height: 110 / 4 gives 27 px.
    f.setPixelSize(size.height() / 4);
    p.setFont(f);
    p.drawText(pm.rect(), Qt::AlignCenter, word);
    return pm;
}

// Every cell of the window is a QLineEdit placed and named by shell::place, so it can be found by
// its object name.
QLineEdit* cell(QWidget* parent, const QString& name, const QRect& where) {
    return shell::place<QLineEdit>(parent, name, where);
}

// A line's quantity shows over its amount cell while the box itself takes
// no input (disabled): dark digits on a light tint, whatever the style does
// with a disabled box, and no frame to take room from the digits.
void style_quantity_box(QLineEdit* box) {
    box->setFrame(false);
    box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QPalette palette = box->palette();
    // The same colours in all three groups, so the Disabled group the box always draws with keeps
    // them.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Text, QColor(0x1f, 0x2d, 0x6b));
        palette.setColor(group, QPalette::Base, QColor(0xff, 0xf3, 0xc4));
        palette.setColor(group, QPalette::Window, QColor(0xff, 0xf3, 0xc4));
    }
    box->setPalette(palette);
    box->setAutoFillBackground(true);
}

// A year carried forward takes no voucher: the commands that would write
// say so before anything else.
bool refused_in_closed_year(QWidget* owner, platform::db::Connection& c) {
    // False when the year is still open; otherwise the message is shown here and true tells the
    // caller to stop at once.
    if (!shell::year_carried_forward(c)) return false;
    shell::store_and_show_info_window(owner, shell::kYearCarriedForwardMessage);
    return true;
}

}  // namespace

// build() must run first, as open_in_mode reads and sets its widgets; the listener then reshows
// the voucher when its month is renumbered (follow_renumbering).
凭证窗口::凭证窗口(QWidget* owner) : QWidget(owner, shell::kOwnedWindow) {
    setAttribute(Qt::WA_DeleteOnClose);
    build();
    open_in_mode();
    renumber_listener_ = add_renumber_listener(
        [this](int year, int month, const RenumberResult& r) { follow_renumbering(year, month, r); });
}

// The listener captures this, so it is removed before the window goes; the unaudited-only filter
// is cleared so the next opening starts from every voucher.
凭证窗口::~凭证窗口() {
    remove_renumber_listener(renumber_listener_);
    g_voucher_unaudited_only = 0;
}

void 凭证窗口::build() {
    shell::name_window(this, QStringLiteral("凭证窗口"), {kWidth, kHeight});
    // Up to the title "记 账 凭 证", which begins at 280.
    单位标签 = new shell::ElidedLabel(266, this);
    单位标签->setObjectName(QStringLiteral("单位标签"));
    单位标签->setGeometry(8, 8, 266, 20);
    auto* title = shell::place_label(this, QStringLiteral("标签1"), QStringLiteral("记 账 凭 证"), {280, 8, 150, 30});
    QFont big = title->font();
    big.setPixelSize(22);
    big.setBold(true);
    title->setFont(big);
    // Kept hidden; a new voucher hides it again.
    透明标签1 = shell::place_label(this, QStringLiteral("透明标签1"), QString(), {560, 8, 140, 20});
    透明标签1->hide();
    shell::place_label(this, QStringLiteral("日期："), {200, 42, 40, 22});
    日期编辑框 = cell(this, QStringLiteral("日期编辑框"), {240, 40, 140, 24});
    // Read-only: the date changes only through the line cells' date handler, never by typing.
    日期编辑框->setReadOnly(true);
    shell::place_label(this, QStringLiteral("凭证号："), {420, 42, 52, 22});
    月编号编辑框 = cell(this, QStringLiteral("月编号编辑框"), {472, 40, 50, 24});
    月编号编辑框->setReadOnly(true);
    // 标签4 and 标签6 hold "shown page" and "page count"; shown_page, take_state_from_cells and
    // printing read them back as numbers.
    标签4 = shell::place_label(this, QStringLiteral("标签4"), QStringLiteral("1"), {560, 42, 24, 22});
    shell::place_label(this, QStringLiteral("标签5"), QStringLiteral("/"), {584, 42, 10, 22});
    标签6 = shell::place_label(this, QStringLiteral("标签6"), QStringLiteral("1"), {594, 42, 24, 22});
    shell::place_label(this, QStringLiteral("标签7"), QStringLiteral("页"), {618, 42, 20, 22});

    // Lowered so the box draws under the cells instead of over them.
    外形框1 = shell::place<QFrame>(this, QStringLiteral("外形框1"), {4, 66, 700, 256});
    外形框1->setFrameShape(QFrame::Box);
    外形框1->lower();
    shell::place_label(this, QStringLiteral("摘要"), {8, 70, 166, 22});
    shell::place_label(this, QStringLiteral("会计科目"), {173, 70, 239, 22});
    shell::place_label(this, QStringLiteral("借方金额"), {409, 70, 146, 22});
    shell::place_label(this, QStringLiteral("贷方金额"), {554, 70, 140, 22});
    for (int n = 1; n <= kLinesPerPage; ++n) {
        const int top = 93 + 32 * (n - 1);
        const QString s = QString::number(n);
        摘要[n - 1] = cell(this, "摘要" + s + "编辑框", {8, top, n == 1 ? 167 : 166, 33});
        科目[n - 1] = cell(this, "科目" + s + "编辑框", {173, top, 239, n == 3 || n == 6 ? 35 : 33});
        借方金额[n - 1] = cell(this, "借方金额" + s + "编辑框", {409, top, 146, 33});
        贷方金额[n - 1] = cell(this, "贷方金额" + s + "编辑框", {554, top, 140, 33});
        // The quantity box starts hidden and disabled; place_quantity at once moves it into the
        // debit cell's corner, and clock1_tick shows it only for a line with an account and a
        // quantity.
        数量[n - 1] = cell(this, "数量" + s + "编辑框", {411, 90 + 32 * (n - 1), 60, 14});
        数量[n - 1]->hide();
        数量[n - 1]->setEnabled(false);
        style_quantity_box(数量[n - 1]);
        place_quantity(n, true);
    }
    shell::place_label(this, QStringLiteral("标签11"),
                       QStringLiteral("1.损益结转凭证不要手工编  2.凭证冲销用负数 3.删一行/插一行要先选中某行摘要栏 "
                                      "4.贷方录= 会填入借方合计数,借方类似"),
                       {8, 326, 396, 34})
        ->setWordWrap(true);
    // Read-only: written by clock2_tick from the buffer and the shown page.
    借方金额合计编辑框 = cell(this, QStringLiteral("借方金额合计编辑框"), {409, 326, 146, 24});
    贷方金额合计编辑框 = cell(this, QStringLiteral("贷方金额合计编辑框"), {554, 326, 140, 24});
    for (QLineEdit* total : {借方金额合计编辑框, 贷方金额合计编辑框}) total->setReadOnly(true);

    shell::place_label(this, QStringLiteral("附件数："), {8, 362, 50, 22});
    附件数编辑框 = cell(this, QStringLiteral("附件数编辑框"), {58, 360, 40, 24});
    shell::place_label(this, QStringLiteral("编制："), {110, 362, 40, 22});
    编制编辑框 = cell(this, QStringLiteral("编制编辑框"), {150, 360, 80, 24});
    shell::place_label(this, QStringLiteral("审核："), {240, 362, 40, 22});
    审核编辑框 = cell(this, QStringLiteral("审核编辑框"), {280, 360, 80, 24});
    shell::place_label(this, QStringLiteral("记账："), {370, 362, 40, 22});
    登账编辑框 = cell(this, QStringLiteral("登账编辑框"), {410, 360, 80, 24});
    shell::place_label(this, QStringLiteral("打印日期："), {500, 362, 64, 22});
    打印日期编辑框 = cell(this, QStringLiteral("打印日期编辑框"), {564, 360, 130, 24});
    // Read-only: these are filled from the page, by show_blank_voucher, or by the line cells'
    // attachments handler.
    for (QLineEdit* box : {附件数编辑框, 编制编辑框, 审核编辑框, 登账编辑框, 打印日期编辑框}) box->setReadOnly(true);

    // The account last chosen and its movement in the period (filled by the line cells).
    shell::place_label(this, QStringLiteral("标签9"), QStringLiteral("科目:"), {8, 390, 250, 20});
    shell::place_label(this, QStringLiteral("标签10"), QStringLiteral("数量:"), {260, 390, 120, 20});
    shell::place_label(this, QStringLiteral("标签2"), QStringLiteral("本期借方发生:"), {384, 390, 160, 20});
    shell::place_label(this, QStringLiteral("标签8"), QStringLiteral("本期贷方发生:"), {546, 390, 160, 20});

    // The stamps lie over the amount columns and let the mouse through, so presses still reach the
    // cells beneath them.
    图片框sh = shell::place_label(this, QStringLiteral("图片框sh"), QString(), {440, 150, 110, 110});
    图片框sh->setPixmap(stamp_picture(QStringLiteral("已审核"), {110, 110}));
    图片框dz = shell::place_label(this, QStringLiteral("图片框dz"), QString(), {560, 150, 110, 110});
    图片框dz->setPixmap(stamp_picture(QStringLiteral("已记账"), {110, 110}));
    for (QLabel* stamp : {图片框sh, 图片框dz}) {
        stamp->setAttribute(Qt::WA_TransparentForMouseEvents);
        stamp->hide();
    }

    // The slot points at the member to fill, so one loop both makes a button and stores it in its
    // field.
    struct ButtonSpec {
        QPushButton** slot;
        const char* name;
        const char* caption;
    };
    const ButtonSpec row1[] = {{&新建凭证, "新建凭证", "新建凭证"}, {&添加页, "添加页", "添加后页"},
                               {&翻到上张, "翻到上张", "上一张"},    {&翻到下张, "翻到下张", "下一张"},
                               {&上一页, "上一页", "上一页"},        {&下一页, "下一页", "下一页"},
                               {&按钮1, "按钮1", "上插一行"},        {&按钮3, "按钮3", "删除一行"},
                               {&删除页按钮, "删除页按钮", "删除页"}, {&保存, "保存", "保存"}};
    const ButtonSpec row2[] = {{&删除凭证, "删除凭证", "删除凭证"},       {&打印预览, "打印预览", "打印单页"},
                               {&打印当前, "打印当前", "打印凭证"},       {&打印设置, "打印设置", "打印设置"},
                               {&审核或撤销, "审核或撤销", "审/撤单张"},  {&审撤全部, "审撤全部", "审/撤全部"},
                               {&按日期排序本月凭证, "按日期排序本月凭证", "重新编号"},
                               {&导出按钮, "导出按钮", "导出EXCEL"},      {&计算器, "计算器", "计算器"},
                               {&按钮2, "按钮2", "关闭"}};
    // 68 px buttons on a 70 px step: the tenth starts at 4 + 9 × 70 = 634 and ends at 702, inside
    // the 710 px window.
    int left = 4;
    for (const auto& b : row1) {
        *b.slot = shell::place_button(this, QString::fromUtf8(b.name), QString::fromUtf8(b.caption), {left, 418, 68, 26});
        left += 70;
    }
    left = 4;
    for (const auto& b : row2) {
        *b.slot = shell::place_button(this, QString::fromUtf8(b.name), QString::fromUtf8(b.caption), {left, 450, 68, 26});
        left += 70;
    }
    数字全选选择框 = shell::place<QCheckBox>(this, QStringLiteral("数字全选选择框"), {600, 8, 90, 20});
    数字全选选择框->setText(QStringLiteral("数字全选"));
    帮助 = shell::place_button(this, QStringLiteral("帮助"), QStringLiteral("帮助"), {650, 40, 50, 24});
    // Placed at x = kWidth, beyond the right edge, until hover or a click on 帮助 brings it over the
    // lines.
    帮助编辑框 = shell::place<QPlainTextEdit>(this, QStringLiteral("帮助编辑框"), {kWidth, 66, 700, 256});
    帮助编辑框->setReadOnly(true);
    帮助编辑框->setPlainText(QString::fromUtf8(kHelpText));
    // Over the lines while the mouse is on 帮助, beyond the right edge again
    // once it leaves 帮助.
    shell::install_hover_help(this, 帮助, [this](bool shown) {
        帮助编辑框->move(shown ? 4 : kWidth, 帮助编辑框->y());
        if (shown) 帮助编辑框->raise();
    });
    // Made only now, when every cell and button it watches exists.
    line_cells = new VoucherLineCells(this);

    connect(上一页, &QPushButton::clicked, this, [this] { previous_page_clicked(); });
    connect(下一页, &QPushButton::clicked, this, [this] { next_page_clicked(); });
    connect(删除页按钮, &QPushButton::clicked, this, [this] { delete_page_clicked(); });
    connect(保存, &QPushButton::clicked, this, [this] { save_clicked(); });
    connect(新建凭证, &QPushButton::clicked, this, [this] { new_voucher_clicked(); });
    connect(添加页, &QPushButton::clicked, this, [this] { add_page_clicked(); });
    connect(翻到下张, &QPushButton::clicked, this, [this] { next_voucher_clicked(); });
    connect(翻到上张, &QPushButton::clicked, this, [this] { voucher_previous_voucher_clicked(); });
    connect(按钮2, &QPushButton::clicked, this, [this] { close_clicked(); });
    connect(删除凭证, &QPushButton::clicked, this, [this] { delete_voucher_clicked(); });
    connect(审核或撤销, &QPushButton::clicked, this, [this] { audit_one_clicked(); });
    connect(审撤全部, &QPushButton::clicked, this, [this] { audit_all_clicked(); });
    connect(按日期排序本月凭证, &QPushButton::clicked, this, [this] { renumber_clicked(); });
    connect(计算器, &QPushButton::clicked, this, [this] { shell::start_calculator(this); });
    connect(打印预览, &QPushButton::clicked, this, [this] { voucher_print_page_clicked(*this); });
    connect(打印当前, &QPushButton::clicked, this, [this] { voucher_print_voucher_clicked(*this); });
    connect(打印设置, &QPushButton::clicked, this, [this] { voucher_print_settings_clicked(*this); });
    connect(导出按钮, &QPushButton::clicked, this, [this] { voucher_export_clicked(*this); });
    // A click also brings the help over the lines; leaving 帮助 with the mouse sends it back through
    // the hover callback.
    connect(帮助, &QPushButton::clicked, this, [this] { 帮助编辑框->move(4, 帮助编辑框->y()); });

    // Both timers are made here but started only once open_in_mode has a page buffer.
    时钟1 = new QTimer(this);
    时钟1->setObjectName(QStringLiteral("时钟1"));
    时钟1->setInterval(kClock1Period);
    connect(时钟1, &QTimer::timeout, this, [this] { clock1_tick(); });
    时钟2 = new QTimer(this);
    时钟2->setObjectName(QStringLiteral("时钟2"));
    时钟2->setInterval(kClock2Period);
    connect(时钟2, &QTimer::timeout, this, [this] { clock2_tick(); });
}

void 凭证窗口::open_in_mode() {
    // Placement.
    if (g_voucher_window_hidden == 1) {
        // A hidden window is placed off the left edge, its own width plus 300 px away.
        move(-width() - 300, 0);
    } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
    g_voucher_just_deleted = 0;
    // Options, a missing key counting as "真".
    数字全选选择框->setChecked(shell::read_setting_bool(QStringLiteral("凭证"), QStringLiteral("单击金额全选"), true));
    // Of the option boxes, only these two keys are taken here, each into its global as 1 or 0.
    for (const auto& box : shell::kOptionBoxes) {
        const QString key = QString::fromUtf8(box.key);
        const bool on = shell::read_setting_bool(QString::fromUtf8(box.section), key, true);
        if (key == QStringLiteral("删除一张凭证后自动重新编号")) g_delete_voucher_renumbers = on ? 1 : 0;
        if (key == QStringLiteral("删除出库凭证后自动删除对应出库单")) g_delete_voucher_removes_note = on ? 1 : 0;
    }
    g_voucher_export_folder = shell::export_folder();

    g_voucher_selected_line = 0;
    帮助编辑框->move(kWidth, 帮助编辑框->y());
    单位标签->set_whole_text(QStringLiteral("单位：") + g_company_name);
    // Every voucher the window shows or takes lives in its page buffer:
    // without one it would show empty cells that lead nowhere, and with the
    // year's writes refused (its hold lost to another program) even the
    // buffer takes nothing. The window then does not open, and says why.
    platform::db::clear_sql_failure_words();
    shell::connect_data_set(数据库连接1, g_set_folder);
    if (!create_page_buffer(数据库连接1)) {
        refuse_opening();
        return;
    }
    // Started only with a buffer in place, since both ticks read the cells and clock2 reads the
    // buffer.
    时钟1->start();
    时钟2->start();

    // New-entry mode: only 新建凭证 is left on, and no voucher is looked up.
    if (g_voucher_new_entry_mode != 0) {
        新建凭证->setEnabled(true);
        for (QPushButton* b : {保存, 添加页, 审核或撤销, 审撤全部, 翻到上张, 翻到下张, 上一页, 下一页, 删除凭证, 删除页按钮,
                               按钮1, 按钮3, 打印预览, 打印当前})
            b->setEnabled(false);
        return;
    }
    保存->setEnabled(true);
    VoucherKey key;
    bool found = false;
    // A request names its voucher by date and number; without one the first voucher of the current
    // period's month is shown.
    if (g_open_voucher_request == 1) {
        if (g_open_voucher_other_year == 1) {
            // Another year's books: read through a read-only connection of its own.
            int y, m, d;
            ymd_from_ole(g_open_voucher_date, y, m, d);
            other_year_ = true;
            // From here on pages_ points at the other year's connection, so every buffer call of
            // the window goes through it.
            pages_ = &账龄分析库连接;
            shell::connect_data_set(账龄分析库连接, shell::year_folder(g_set_base_name, y),
                                    platform::db::OpenMode::ReadOnly);
        }
        // When the other year's set could not be opened, nothing is found and the window shows no
        // voucher.
        found = pages_->is_open() && find_requested_voucher(*pages_, g_open_voucher_date, g_open_voucher_number, key);
    } else {
        int y, m, d;
        ymd_from_ole(g_current_period, y, m, d);
        found = find_first_voucher(数据库连接1, y, m, g_voucher_unaudited_only == 1, key);
    }
    // A voucher found can still fail to copy into the buffer; it then counts as not found.
    if (found) found = show_voucher(key);
    // Both request flags are used up here; open_voucher_window read the print-and-close flag
    // before constructing the window.
    g_open_voucher_request = 0;
    g_open_voucher_print_and_close = 0;
    if (!found) {
        新建凭证->setEnabled(true);
        for (QPushButton* b : {添加页, 审核或撤销, 审撤全部, 翻到上张, 翻到下张, 上一页, 下一页, 删除凭证, 删除页按钮, 保存})
            b->setEnabled(false);
    } else {
        for (QPushButton* b : {新建凭证, 翻到上张, 翻到下张, 打印预览, 打印当前, 审核或撤销, 审撤全部}) b->setEnabled(true);
        apply_paging_rule();
        set_changing_buttons_for_shown_voucher();
    }
    // Totals show only on the last page, as clock2_tick keeps them.
    if (标签4->text() != 标签6->text()) {
        借方金额合计编辑框->clear();
        贷方金额合计编辑框->clear();
    }
    // Run last, so it overrides any enabling above for another year's read-only view.
    if (other_year_) disable_for_read_only();
    // A voucher whose first summary marks a stock issue cannot be saved from this window.
    if (is_stock_out_summary(摘要[0]->text())) 保存->setEnabled(false);
}

// The refusal is only recorded; open_voucher_window reads it through opening_refusal, deletes the
// window and shows it.
void 凭证窗口::refuse_opening() {
    opening_refusal_ = platform::db::with_last_failure_words(kOpenFailedMessage);
    g_open_voucher_request = 0;
    g_open_voucher_print_and_close = 0;
}

void 凭证窗口::disable_for_read_only() {
    for (QPushButton* b : {新建凭证, 保存, 添加页, 审核或撤销, 审撤全部, 删除凭证, 删除页按钮, 按日期排序本月凭证, 按钮1, 按钮3})
        b->setEnabled(false);
}

// An audited voucher cannot be changed; 删除页 also needs more than one page.
void 凭证窗口::set_changing_buttons_for_shown_voucher() {
    const bool audited = mark_set(审核编辑框->text());
    for (QPushButton* b : {保存, 添加页, 按钮1, 按钮3, 删除凭证}) b->setEnabled(!audited);
    删除页按钮->setEnabled(!audited && g_voucher_page_count > 1);
    if (other_year_) disable_for_read_only();
}

// Typed amounts are forgotten first, so no quantity dialog is raised for texts this method writes
// into the cells.
void 凭证窗口::show_page(const PageTexts& p) {
    line_cells->forget_typed_amounts();
    日期编辑框->setText(p.date);
    月编号编辑框->setText(p.number);
    标签4->setText(QString::number(p.page));
    标签6->setText(QString::number(p.page_count));
    for (int i = 0; i < kLinesPerPage; ++i) {
        摘要[i]->setText(p.lines[i].summary);
        科目[i]->setText(p.lines[i].account);
        借方金额[i]->setText(p.lines[i].debit);
        贷方金额[i]->setText(p.lines[i].credit);
        数量[i]->setText(p.lines[i].quantity);
    }
    借方金额合计编辑框->setText(p.debit_total);
    贷方金额合计编辑框->setText(p.credit_total);
    附件数编辑框->setText(p.attachments);
    登账编辑框->setText(p.poster);
    审核编辑框->setText(p.auditor);
    编制编辑框->setText(p.preparer);
    打印日期编辑框->setText(p.print_date);
    apply_stamp_rule();
}

// The inverse of show_page: the cells as they stand, with page and count parsed from the captions
// by leading_number.
PageTexts 凭证窗口::shown_page() const {
    PageTexts p;
    p.date = 日期编辑框->text();
    p.number = 月编号编辑框->text();
    p.page = static_cast<int>(leading_number(标签4->text()));
    p.page_count = static_cast<int>(leading_number(标签6->text()));
    for (int i = 0; i < kLinesPerPage; ++i)
        p.lines[i] = {摘要[i]->text(), 科目[i]->text(), 借方金额[i]->text(), 贷方金额[i]->text(), 数量[i]->text()};
    p.debit_total = 借方金额合计编辑框->text();
    p.credit_total = 贷方金额合计编辑框->text();
    p.attachments = 附件数编辑框->text();
    p.preparer = 编制编辑框->text();
    p.auditor = 审核编辑框->text();
    p.poster = 登账编辑框->text();
    p.print_date = 打印日期编辑框->text();
    return p;
}

void 凭证窗口::clear_voucher_line_cells() {
    line_cells->forget_typed_amounts();
    for (int i = 0; i < kLinesPerPage; ++i)
        for (QLineEdit* c : {摘要[i], 科目[i], 借方金额[i], 贷方金额[i], 数量[i]}) c->clear();
}

// A blank voucher is page 1 of 1, prepared by the operator, with the "-" that audit and delete
// treat as not audited or posted.
void 凭证窗口::show_blank_voucher() {
    clear_voucher_line_cells();
    g_voucher_page = g_voucher_page_count = 1;
    标签4->setText(QStringLiteral("1"));
    标签6->setText(QStringLiteral("1"));
    借方金额合计编辑框->clear();
    贷方金额合计编辑框->clear();
    编制编辑框->setText(g_operator_name);
    附件数编辑框->clear();
    登账编辑框->setText(QStringLiteral("-"));
    审核编辑框->setText(QStringLiteral("-"));
    打印日期编辑框->clear();
}

// A date text that does not parse leaves g_voucher_date as it was; the numbers come from
// leading_number.
void 凭证窗口::take_state_from_cells() {
    OleDate d = 0;
    if (date_text_to_ole(日期编辑框->text(), d)) g_voucher_date = d;
    g_voucher_number = static_cast<int>(leading_number(月编号编辑框->text()));
    g_voucher_page = static_cast<int>(leading_number(标签4->text()));
    g_voucher_page_count = static_cast<int>(leading_number(标签6->text()));
}

// The voucher is copied into the buffer, then its key.page is shown; loaded_ keeps the stored
// signature that the next save compares to detect a change made elsewhere.
bool 凭证窗口::show_voucher(const VoucherKey& key) {
    g_voucher_filling = 1;
    PageTexts p;
    const bool ok = copy_voucher_to_buffer(*pages_, key.date, key.number) && load_page_from_temp(*pages_, key.page, p);
    if (ok) {
        show_page(p);
        take_state_from_cells();
        voucher_stored_ = true;
        loaded_ = stored_voucher_signature(*pages_, key.date, key.number);
    }
    g_voucher_filling = 0;
    return ok;
}

// start(ms) restarts the countdown; when the page cannot be read the cells stay as they were, but
// the state and page buttons still follow the captions.
void 凭证窗口::load_page(int page) {
    时钟1->start(kClock1Period);
    g_voucher_filling = 1;
    PageTexts p;
    if (load_page_from_temp(*pages_, page, p)) show_page(p);
    // The page buttons follow the page now shown.
    take_state_from_cells();
    apply_paging_rule();
    g_voucher_filling = 0;
}

// Every page turn, add-page, save and print goes through here first, so typing on the shown page
// is never lost.
bool 凭证窗口::write_back() {
    // An amount typed into a quantity line gets its quantity before the page is used.
    line_cells->settle_typed_amounts();
    // Another year's view stores nothing, its buffer included.
    if (other_year_) return true;
    platform::db::clear_sql_failure_words();
    if (write_page_to_temp(*pages_, shown_page())) return true;
    info(platform::db::with_last_failure_words(kWriteBackFailedMessage));
    return false;
}

void 凭证窗口::apply_paging_rule() {
    上一页->setEnabled(g_voucher_page > 1);
    下一页->setEnabled(g_voucher_page < g_voucher_page_count);
}

// A posted voucher shows only the posting stamp, even when it is also audited.
void 凭证窗口::apply_stamp_rule() {
    图片框sh->setVisible(mark_set(审核编辑框->text()));
    if (mark_set(登账编辑框->text())) {
        图片框sh->hide();
        图片框dz->show();
    } else {
        图片框dz->hide();
    }
}

void 凭证窗口::info(const QString& text) { shell::store_and_show_info_window(this, text); }

bool 凭证窗口::in_period() const { return date_text_in_period(日期编辑框->text(), g_current_period); }

bool 凭证窗口::line7_complete() const {
    return !科目[6]->text().isEmpty() && (!借方金额[6]->text().isEmpty() || !贷方金额[6]->text().isEmpty());
}

// A failed write-back keeps the page shown; otherwise the page number is stepped, never below 1.
void 凭证窗口::previous_page_clicked() {
    g_voucher_selected_line = 0;
    if (!write_back()) return;
    if (g_voucher_page > 1) --g_voucher_page;
    load_page(g_voucher_page);
}

// Mirrors previous_page_clicked, never stepping past the last page.
void 凭证窗口::next_page_clicked() {
    g_voucher_selected_line = 0;
    if (!write_back()) return;
    if (g_voucher_page < g_voucher_page_count) ++g_voucher_page;
    load_page(g_voucher_page);
}

void 凭证窗口::delete_page_clicked() {
    if (refused_in_closed_year(this, 数据库连接1)) return;
    if (!in_period()) {
        info(period_message(g_current_period, QStringLiteral("修改")));
        return;
    }
    g_voucher_filling = 1;
    // More than one page: the count minus 1 above the tolerance, as "3" gives 2; the view then
    // returns to page 1 of the shorter voucher.
    if (leading_number(标签6->text()) - 1 > kAmountTolerance) {
        platform::db::clear_sql_failure_words();
        if (!delete_page(*pages_, g_voucher_page)) {
            info(platform::db::with_last_failure_words(kWriteBackFailedMessage));
            g_voucher_filling = 0;
            return;
        }
        g_voucher_page = 1;
        --g_voucher_page_count;
        标签4->setText(QString::number(g_voucher_page));
        标签6->setText(QString::number(g_voucher_page_count));
        load_page(1);
    } else {
        info(kOnePageMessage);
    }
    g_voucher_filling = 0;
}

// A save writes the shown page back, may ask about quantity lines without units, then sends the
// shown page with the signature loaded to save_voucher.
void 凭证窗口::save_clicked() {
    if (other_year_) return;
    if (refused_in_closed_year(this, 数据库连接1)) return;
    if (!in_period()) {
        info(period_message(g_current_period, QStringLiteral("保存")));
        return;
    }
    g_voucher_filling = 1;
    if (!write_back()) {
        g_voucher_filling = 0;
        return;
    }
    // A quantity line with an amount and no units is asked about (an
    // adjustment of the amount alone is one); a voucher the save refuses
    // anyway is not.
    if (voucher_complete(*pages_, shown_page())) {
        const std::vector<LineAccount> bare = quantity_lines_without_units(*pages_);
        if (!bare.empty() && !platform::ui::ask_yes_no(this, amount_only_question(bare))) {
            g_voucher_filling = 0;
            return;
        }
    }
    图片框dz->hide();
    图片框sh->hide();
    // Restarting clock1 gives the padding of amounts a fresh period after the save.
    时钟1->start(kClock1Period);
    SaveRequest request;
    request.shown = shown_page();
    request.new_voucher = !voucher_stored_;
    request.loaded = loaded_;
    platform::db::clear_sql_failure_words();
    const SaveResult r = save_voucher(*pages_, request);
    // Each refusal leaves the cells and buttons as they were, only dropping g_voucher_filling, so
    // the user can correct and save again.
    switch (r.outcome) {
    case SaveOutcome::incomplete:
        info(kIncompleteMessage);
        g_voucher_filling = 0;
        return;
    case SaveOutcome::not_in_chart:
        info(account_outside_chart_message(r.refused));
        g_voucher_filling = 0;
        return;
    case SaveOutcome::changed_elsewhere:
        info(kChangedElsewhereMessage);
        g_voucher_filling = 0;
        return;
    case SaveOutcome::failed:
        info(platform::db::with_last_failure_words(kSaveFailedMessage));
        g_voucher_filling = 0;
        return;
    case SaveOutcome::year_closed:
        info(shell::kYearCarriedForwardMessage);
        g_voucher_filling = 0;
        return;
    case SaveOutcome::month_closed: {
        platform::text::OleDate date = 0;
        platform::text::date_text_to_ole(request.shown.date, date);
        info(shell::month_closed_message(date));
        g_voucher_filling = 0;
        return;
    }
    case SaveOutcome::saved:
    case SaveOutcome::not_reloaded:
        break;
    }
    // The number the save settled on, which may differ from the one shown for a new voucher.
    月编号编辑框->setText(QString::number(r.number));
    voucher_stored_ = true;
    loaded_ = r.signature;
    // not_reloaded still counts as stored: the number and signature are taken as for a plain save.
    info(r.outcome == SaveOutcome::saved ? kSavedMessage : kNotReloadedMessage);
    翻到上张->setEnabled(true);
    翻到下张->setEnabled(true);
    take_state_from_cells();
    apply_paging_rule();
    for (QPushButton* b : {添加页, 保存, 新建凭证, 删除凭证, 打印预览, 打印当前, 审核或撤销, 审撤全部, 按钮1, 按钮3, 删除页按钮})
        b->setEnabled(true);
    g_voucher_filling = 0;
}

// A new voucher takes the next number of the current period's month and a day picked in the day
// dialog; the buffer is emptied only after the day is chosen.
void 凭证窗口::new_voucher_clicked() {
    if (refused_in_closed_year(this, 数据库连接1)) return;
    图片框dz->hide();
    图片框sh->hide();
    时钟1->stop();
    for (QPushButton* b : {保存, 添加页, 按钮1, 按钮3, 删除页按钮}) b->setEnabled(true);
    for (QPushButton* b : {新建凭证, 翻到上张, 翻到下张, 删除凭证, 打印预览, 打印当前, 上一页, 下一页, 审核或撤销, 审撤全部})
        b->setEnabled(false);
    g_voucher_new_entry_mode = 1;
    after_deletion_ = false;
    for (QLineEdit* q : 数量) q->hide();
    透明标签1->hide();
    int y, m, d;
    ymd_from_ole(g_current_period, y, m, d);
    月编号编辑框->setText(QString::number(next_voucher_number(数据库连接1, y, m)));
    show_blank_voucher();
    凭证日期窗口 dialog(this, 日期编辑框->text());
    // A dialog closed without either button counts as cancelled.
    g_day_dialog_cancelled = 1;
    platform::ui::exec_dialog(dialog);
    // Cancelled: the buttons of a stored voucher return and the entry buttons go, while the blank
    // cells stay.
    if (g_day_dialog_cancelled == 1) {
        新建凭证->setEnabled(true);
        翻到上张->setEnabled(true);
        for (QPushButton* b : {保存, 添加页, 按钮1, 按钮3, 删除页按钮}) b->setEnabled(false);
        编制编辑框->clear();
        // Nothing is shown that a save or a step could take for a stored voucher.
        voucher_stored_ = false;
        return;
    }
    // The date is the current period's year and month with the picked day.
    日期编辑框->setText(QStringLiteral("%1年%2月%3日").arg(y).arg(m).arg(g_picked_day));
    take_state_from_cells();
    voucher_stored_ = false;
    loaded_.clear();
    g_voucher_filling = 1;
    // Emptied so no page of the previous voucher joins the new one on save.
    clear_page_buffer(数据库连接1);
    g_voucher_filling = 0;
    // Ready to type the first line's summary, as after a click on it.
    g_voucher_selected_line = 1;
    摘要[0]->setFocus(Qt::OtherFocusReason);
}

void 凭证窗口::add_page_clicked() {
    if (refused_in_closed_year(this, 数据库连接1)) return;
    if (!in_period()) {
        info(period_message(g_current_period, QStringLiteral("修改")));
        return;
    }
    if (!line7_complete()) {
        info(kLineSevenIncompleteMessage);
        return;
    }
    g_voucher_filling = 1;
    if (!write_back()) {
        g_voucher_filling = 0;
        return;
    }
    if (!insert_page_after(*pages_, g_voucher_page)) {
        info(platform::db::with_last_failure_words(kWriteBackFailedMessage));
        g_voucher_filling = 0;
        return;
    }
    clear_voucher_line_cells();
    ++g_voucher_page;
    ++g_voucher_page_count;
    标签4->setText(QString::number(g_voucher_page));
    标签6->setText(QString::number(g_voucher_page_count));
    apply_paging_rule();
    g_voucher_filling = 0;
}

// step is +1 or -1; `way` is the button in the direction of the step, `back` the opposite one.
void 凭证窗口::step_voucher(int step) {
    g_voucher_selected_line = 0;
    时钟1->start(kClock1Period);
    VoucherKey key;
    // The search starts from g_voucher_date and g_voucher_number; after a deletion the number is
    // the deleted voucher's.
    const bool found = find_adjacent_voucher(*pages_, g_voucher_date, g_voucher_number, step, key);
    QPushButton* way = step > 0 ? 翻到下张 : 翻到上张;
    QPushButton* back = step > 0 ? 翻到上张 : 翻到下张;
    if (!found) {
        way->setEnabled(false);
        // Only a step back right after a deletion, finding nothing before it, takes this path and
        // leaves the window with no voucher.
        if (step < 0 && g_voucher_just_deleted == 1) {
            g_last_message = kDeletedMessage;
            show_blank_voucher();
            g_voucher_just_deleted = 0;
            // The deleted voucher's pages never return through a save.
            clear_page_buffer(*pages_);
            voucher_stored_ = false;
            loaded_.clear();
            // No voucher shown: the edit guard refuses, and nothing can reach
            // the voucher that now bears the deleted number.
            日期编辑框->clear();
            月编号编辑框->clear();
            编制编辑框->clear();
            for (QPushButton* b : {保存, 添加页, 删除凭证, 删除页按钮, 审核或撤销, 审撤全部, 翻到上张, 上一页, 下一页, 按钮1,
                                   按钮3, 打印预览, 打印当前})
                b->setEnabled(false);
            新建凭证->setEnabled(!other_year_);
            翻到下张->setEnabled(true);
            按钮2->setEnabled(true);
            after_deletion_ = true;
            info(g_last_message);
            return;
        } else {
            g_last_message = step > 0 ? kNoNextMessage : kNoPreviousMessage;
        }
        info(g_last_message);
        back->setEnabled(true);
        return;
    }
    // When the voucher cannot be shown, the buttons stay as they were.
    if (!show_voucher(key)) return;
    if (after_deletion_) {
        // A stored voucher is shown again: what the deletion took away returns.
        for (QPushButton* b : {打印预览, 打印当前, 审核或撤销, 审撤全部}) b->setEnabled(true);
        after_deletion_ = false;
    }
    apply_paging_rule();
    set_changing_buttons_for_shown_voucher();
    back->setEnabled(true);
    way->setEnabled(true);
    g_voucher_just_deleted = 0;
    if (is_stock_out_summary(摘要[0]->text())) 保存->setEnabled(false);
}

void 凭证窗口::next_voucher_clicked() {
    // Cleared so a later step back is not taken for the one following a deletion.
    g_voucher_just_deleted = 0;
    step_voucher(+1);
}

void 凭证窗口::voucher_previous_voucher_clicked() { step_voucher(-1); }

void 凭证窗口::close_clicked() {
    // Disabled against a second click; close() with WA_DeleteOnClose defers the deletion to the
    // event loop, so the line after it still runs.
    按钮2->setEnabled(false);
    move(-width(), y());
    close();  // destroyed: WA_DeleteOnClose
    shell::refresh_flow_buttons();
}

void 凭证窗口::place_quantity(int line, bool debit) {
    QLineEdit* q = 数量[line - 1];
    const QRect amount = (debit ? 借方金额 : 贷方金额)[line - 1]->geometry();
    // In the amount cell's upper right corner, as wide as its digits: the
    // amount, written from the left, stays clear of it.
    const QFontMetrics fm = q->fontMetrics();
    // The box is its text's width plus 8, held between 24 px and half the cell: text 30 px wide
    // gives 38.
    const int width = std::clamp(fm.horizontalAdvance(q->text()) + 8, 24, amount.width() / 2);
    // For the debit cell (left 409, width 146, right 554) and width 38, x = 554 - 2 - 38 + 1 =
    // 515, so the box ends two pixels inside the cell's right edge.
    q->setGeometry(amount.right() - 2 - width + 1, amount.top() + 2, width, fm.height() + 4);
}

void 凭证窗口::clock1_tick() {
    // Checked every tick, so a posted voucher keeps 保存 off whatever enabled it.
    if (mark_set(登账编辑框->text())) 保存->setEnabled(false);
    for (auto* side : {&贷方金额, &借方金额})
        for (QLineEdit* box : *side) {
            const QString padded = pad_amount_text(box->text());
            // Written only when padding changes the text, so a settled cell is not rewritten on
            // every tick.
            if (padded != box->text()) box->setText(padded);
        }
    for (int i = 0; i < kLinesPerPage; ++i) {
        const QString q = 数量[i]->text();
        // A quantity shows only when it is neither empty nor "0" and the line has an account.
        if (!q.isEmpty() && q != QLatin1String("0") && !科目[i]->text().isEmpty()) {
            数量[i]->show();
            const auto filled = [](const QLineEdit* b) { return !b->text().isEmpty() && b->text() != QLatin1String("0"); };
            // The side of the filled amount, else the side it stands on.
            const bool debit = filled(借方金额[i]) || (!filled(贷方金额[i]) && 数量[i]->x() < 贷方金额[i]->x());
            place_quantity(i + 1, debit);
        } else {
            数量[i]->hide();
        }
    }
}

void 凭证窗口::clock2_tick() {
    // Skipped while a handler fills cells or works on the buffer, so totals are never read from a
    // half-written page.
    if (g_voucher_filling == 1) return;
    if (标签4->text() != 标签6->text()) {
        借方金额合计编辑框->clear();
        贷方金额合计编辑框->clear();
        return;
    }
    g_voucher_filling = 1;
    // The totals come from the buffer's pages and the shown page; the global copies hold the
    // latest texts for readers outside the window.
    const RunningTotals t = running_totals(*pages_, shown_page());
    借方金额合计编辑框->setText(t.debit);
    贷方金额合计编辑框->setText(t.credit);
    g_voucher_debit_total_text = 借方金额合计编辑框->text();
    g_voucher_credit_total_text = 贷方金额合计编辑框->text();
    g_voucher_filling = 0;
}

namespace {
QString audit_period_message() {
    int y, m, d;
    ymd_from_ole(g_current_period, y, m, d);
    return QStringLiteral("当前会计期间[%1年%2月]凭证审核只能操作当前会计期间的凭证！").arg(y).arg(m);
}
}  // namespace

// Taken again after an audit change, so the next save does not take the window's own audit mark
// for a change made elsewhere.
void 凭证窗口::reload_signature() {
    if (voucher_stored_) loaded_ = stored_voucher_signature(*pages_, g_voucher_date, g_voucher_number);
}

// Only a stored, unaudited voucher with a whole number can be deleted; afterwards the window steps
// back from the deleted number.
void 凭证窗口::delete_voucher_clicked() {
    if (other_year_) return;
    if (refused_in_closed_year(this, 数据库连接1)) return;
    if (!in_period()) {
        info(period_message(g_current_period, QStringLiteral("删除")));
        return;
    }
    platform::ui::WaitCursor wait;
    if (审核编辑框->text() != QLatin1String("-")) {
        info(QStringLiteral("当前凭证已被审核无法删除！要删除凭证需先撤销审核"));
        return;
    }
    int number = 0;
    if (!voucher_stored_ || !whole_number(月编号编辑框->text(), number)) return;
    int y, m, d;
    ymd_from_ole(g_current_period, y, m, d);
    const int note = voucher_note_number(*pages_, y, m, number);
    QString question;
    // A voucher tied to a stock-issue note names the note and says whether the note is deleted
    // with it.
    if (note != 0) {
        question = QStringLiteral("该凭证对应出库单编号为【%1年%2月第%3号】是否要删除当前凭证？").arg(y).arg(m).arg(note) +
                   (g_delete_voucher_removes_note == 1
                        ? QStringLiteral("删除凭证时会自动删除出库单（可在套帐参数设置菜单设置）")
                        : QStringLiteral("注意：对应出库单不会同时删除，要删对应出库单请手工去删（可在套帐参数设置菜单设置）"));
    } else {
        question = QStringLiteral("删除凭证需谨慎，是否要删除当前凭证？");
    }
    if (!platform::ui::ask_yes_no(this, question)) return;
    DeleteRequest q;
    q.year = y;
    q.month = m;
    q.number = number;
    q.remove_note = g_delete_voucher_removes_note == 1;
    q.renumber = g_delete_voucher_renumbers == 1;
    platform::db::clear_sql_failure_words();
    switch (delete_voucher(*pages_, q)) {
    case DeleteOutcome::deleted:
        break;
    case DeleteOutcome::audited:
        info(QStringLiteral("当前凭证已被审核无法删除！要删除凭证需先撤销审核"));
        return;
    case DeleteOutcome::not_found:
        info(kChangedElsewhereMessage);
        return;
    case DeleteOutcome::failed:
        info(platform::db::with_last_failure_words(kDeleteFailedMessage));
        return;
    case DeleteOutcome::year_closed:
        info(shell::kYearCarriedForwardMessage);
        return;
    }
    // The flag and the number make step_voucher(-1) show the voucher before the deleted one, or
    // the empty window when none is before it.
    g_voucher_just_deleted = 1;
    platform::ui::show_plain(this, QStringLiteral("已删除！"));
    g_voucher_number = number;
    step_voucher(-1);
}

void 凭证窗口::after_audit(bool audited) {
    if (audited) {
        for (QPushButton* b : {添加页, 保存, 删除凭证, 删除页按钮, 按钮1, 按钮3}) b->setEnabled(false);
    } else {
        for (QPushButton* b : {添加页, 保存, 删除凭证, 按钮1, 按钮3}) b->setEnabled(true);
        // Deleting a page needs more than one page, as in delete_page_clicked.
        删除页按钮->setEnabled(leading_number(标签6->text()) - 1 > kAmountTolerance);
    }
    if (other_year_) disable_for_read_only();
}

// One click toggles: a "-" mark is replaced by the operator's name, any other mark by "-"; a
// posted, empty or unbalanced voucher is refused first.
void 凭证窗口::audit_one_clicked() {
    if (other_year_) return;
    if (refused_in_closed_year(this, 数据库连接1)) return;
    if (!in_period()) {
        info(audit_period_message());
        return;
    }
    if (mark_set(登账编辑框->text())) {
        info(QStringLiteral("已被登账，如要撤销审核需先撤销记账！"));
        return;
    }
    const QString nothing = QStringLiteral("当前无可操作凭证，可点击[新建凭证]按钮添加凭证。");
    if (编制编辑框->text().isEmpty()) {
        info(nothing);
        return;
    }
    const QString unbalanced = QStringLiteral("借、贷方不平！无法通过审核！。");
    // Balanced means equal totals that are not "0".
    if (借方金额合计编辑框->text() != 贷方金额合计编辑框->text() || 贷方金额合计编辑框->text() == QLatin1String("0")) {
        info(unbalanced);
        return;
    }
    int number = 0;
    if (!voucher_stored_ || !whole_number(月编号编辑框->text(), number)) {
        info(nothing);
        return;
    }
    g_voucher_filling = 1;
    int y, m, d;
    ymd_from_ole(g_current_period, y, m, d);
    const bool audit = 审核编辑框->text() == QLatin1String("-");
    const QString mark = audit ? g_operator_name : QStringLiteral("-");
    platform::db::clear_sql_failure_words();
    switch (set_voucher_audit(*pages_, y, m, number, mark)) {
    case AuditOutcome::done:
        审核编辑框->setText(mark);
        after_audit(audit);
        reload_signature();
        break;
    case AuditOutcome::unbalanced:
        info(unbalanced);
        break;
    case AuditOutcome::posted:
        info(QStringLiteral("已被登账，如要撤销审核需先撤销记账！"));
        break;
    case AuditOutcome::not_found:
        info(nothing);
        break;
    case AuditOutcome::year_closed:
        info(shell::kYearCarriedForwardMessage);
        break;
    case AuditOutcome::failed:
        info(platform::db::with_last_failure_words(audit_failed_message(audit)));
        break;
    }
    apply_stamp_rule();
    翻到上张->setEnabled(true);
    翻到下张->setEnabled(true);
    g_voucher_new_entry_mode = 0;
    g_voucher_filling = 0;
}

void 凭证窗口::audit_all_clicked() {
    if (other_year_) return;
    if (refused_in_closed_year(this, 数据库连接1)) return;
    if (!in_period()) {
        info(audit_period_message());
        return;
    }
    if (编制编辑框->text().isEmpty()) {
        info(QStringLiteral("当前无可操作凭证。"));
        return;
    }
    // The direction follows the audit stamp shown: no stamp means audit the month, a stamp means
    // withdraw.
    const bool audit = !图片框sh->isVisibleTo(this);
    g_voucher_filling = 1;
    int y, m, d;
    ymd_from_ole(g_current_period, y, m, d);
    const QString mark = audit ? g_operator_name : QStringLiteral("-");
    platform::db::clear_sql_failure_words();
    const MonthAuditResult r = set_month_audit(*pages_, y, m, mark);
    if (r.ok) {
        g_audit_action = audit ? QStringLiteral("撤销") : QStringLiteral("审核");
        if (!mark_set(登账编辑框->text())) {
            // The shown voucher takes the mark the month-wide statement left it.
            PageTexts p;
            if (voucher_stored_ && load_page_from_temp(*pages_, g_voucher_page, p)) 审核编辑框->setText(p.auditor);
            else 审核编辑框->setText(mark);
            after_audit(mark_set(审核编辑框->text()));
        }
        reload_signature();
        // Vouchers counted here as unbalanced are reported as not passing the audit.
        if (r.unbalanced > 0)
            info(QStringLiteral("本月有借、贷方不平的凭证【%1 】张,将无法通过审核！").arg(r.unbalanced));
        else
            info(audit ? QStringLiteral("本月记账凭证全部被【审核】全毕！") : QStringLiteral("本月记账凭证全部被【撤销】审核！"));
    } else if (r.year_closed) {
        info(shell::kYearCarriedForwardMessage);
    } else {
        info(platform::db::with_last_failure_words(month_audit_failed_message(audit)));
    }
    apply_stamp_rule();
    for (QPushButton* b : {翻到上张, 翻到下张, 打印预览, 打印当前}) b->setEnabled(true);
    g_voucher_new_entry_mode = 0;
    g_voucher_filling = 0;
}

void 凭证窗口::renumber_clicked() {
    if (other_year_) return;
    if (refused_in_closed_year(this, 数据库连接1)) return;
    int y, m, d;
    ymd_from_ole(g_current_period, y, m, d);
    RenumberResult r;
    {
        platform::ui::WaitCursor wait;
        platform::db::clear_sql_failure_words();
        r = renumber_month_vouchers(*pages_, y, m);
    }
    switch (r.outcome) {
    case RenumberOutcome::refused:
        info(QStringLiteral("本月已有凭证被审核或登账!无法重新编号!如确需重排号请先撤消审核与记账."));
        break;
    case RenumberOutcome::failed:
        info(platform::db::with_last_failure_words(kRenumberFailedMessage));
        break;
    case RenumberOutcome::year_closed:
        info(shell::kYearCarriedForwardMessage);
        break;
    case RenumberOutcome::done:
        info(QStringLiteral("重编凭证号完成."));
        break;
    }
}

// A renumbering of the shown voucher's month moves it to its new number; new_number gives 0 when
// it has none, and the view then stays as it is.
void 凭证窗口::follow_renumbering(int year, int month, const RenumberResult& r) {
    if (other_year_ || !voucher_stored_) return;  // a new voucher keeps its number
    int y, m, d;
    ymd_from_ole(g_voucher_date, y, m, d);
    if (y != year || m != month) return;
    const int number = r.new_number(g_voucher_date, g_voucher_number);
    if (number == 0) return;
    const int page = g_voucher_page;
    VoucherKey key{g_voucher_date, number, 1};
    if (!show_voucher(key)) return;
    // The voucher is shown from page 1, then the former page again when it still exists.
    if (page > 1 && page <= g_voucher_page_count) load_page(page);
    apply_paging_rule();
    set_changing_buttons_for_shown_voucher();
}

// Opens the voucher window, or prints with it and destroys it, or reports why it could not open.
void open_voucher_window(QWidget* owner) {
    // Read before the window's creation uses the request up.
    const bool print_then_close = g_open_voucher_print_and_close == 1;
    auto* window = new 凭证窗口(owner);
    if (const QString refusal = window->opening_refusal(); !refusal.isEmpty()) {
        delete window;
        // A run of prints ends at a failed one.
        shell::store_and_inform(owner, print_then_close ? kPrintFailedMessage + refusal : refusal);
        return;
    }
    if (print_then_close) {
        print_and_close(window);
        return;
    }
    // Asked for modal (from a modal window): it blocks its owner and takes
    // the input until it closes.
    if (shell::requested_modality() == shell::Modality::modal) window->setWindowModality(Qt::WindowModal);
    window->show();
}

}  // namespace vouchers
