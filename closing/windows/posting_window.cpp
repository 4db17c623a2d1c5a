/*
 * A fixed-size dialog that shows the open month's voucher counts and offers one period-end
 * operation: posting, carrying profit and loss forward, or closing the month.
 * g_posting_window_mode picks which one. Each handler calls the closing library on the dialog's
 * own connection 数据库连接1 and drives the progress bar and phase label through callbacks. It then
 * shows one of five badge pictures or a message. busy_ is set while an operation or its pause
 * runs, and closeEvent and reject refuse to close the dialog meanwhile. show_posting_window opens
 * the dialog only when filling the profit-and-loss list succeeded.
 */
#include "closing/windows/posting_window.h"

#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>

#include "closing/carry_forward.h"
#include "closing/month_close.h"
#include "closing/posting.h"
#include "platform/db/failure_words.h"
#include "platform/db/sql_error_box.h"
#include "platform/ui/ui.h"
#include "shell/db_access.h"
#include "shell/globals.h"
#include "shell/settings.h"
#include "shell/windows/controls.h"
#include "shell/windows/flow_refresh.h"
#include "shell/windows/listview_colors.h"
#include "shell/windows/main_window.h"
#include "shell/windows/messages.h"
#include "shell/windows/params_window.h"

namespace closing {

namespace {

// The three mode names are compared with g_posting_window_mode. Any other value keeps the generic
// caption and the buttons' visibility as built.
const QString kPostMode = QStringLiteral("凭证登帐");
const QString kCarryMode = QStringLiteral("结转损益");
const QString kCloseMode = QStringLiteral("期末结账");
const QString kPostCaption = QStringLiteral("凭证记账");
const QString kBusyCaption = QStringLiteral("请稍等..");
// Wide enough for the count sentence beside the operation buttons.
constexpr int kWidth = 638;

// With autoDefault off, no button becomes the dialog default that Enter presses.
QPushButton* button(QWidget* parent, const char* name, const QString& caption, const QRect& at) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromUtf8(name));
    b->setGeometry(at);
    b->setAutoDefault(false);
    return b;
}

QLabel* label(QWidget* parent, const char* name, const QString& text, const QRect& at, bool transparent) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromUtf8(name));
    l->setGeometry(at);
    if (transparent) l->setAttribute(Qt::WA_TranslucentBackground);
    return l;
}

// A status picture: a coloured badge with a tick and its event.
QPixmap badge(const QColor& colour, const QString& text) {
    // Draws on a transparent 200×64 pixmap: a rounded badge inset 2 px with a darker rim, and a
    // white tick on the left. The text is centred in the 144 px to the right of the tick.
    QPixmap p(200, 64);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(colour.darker(140), 2));
    g.setBrush(colour);
    g.drawRoundedRect(QRectF(2, 2, 196, 60), 12, 12);
    g.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    g.drawPolyline(QPolygonF({QPointF(16, 32), QPointF(26, 44), QPointF(44, 20)}));
    QFont f = g.font();
    f.setPointSize(14);
    f.setBold(true);
    g.setFont(f);
    g.drawText(QRect(52, 2, 144, 60), Qt::AlignCenter, text);
    return p;
}

QPushButton* picture(QWidget* parent, const char* name, const QColor& colour, const QString& text) {
    auto* b = new QPushButton(parent);
    b->setObjectName(QString::fromUtf8(name));
    b->setFlat(true);
    b->setIcon(QIcon(badge(colour, text)));
    b->setIconSize(QSize(200, 64));
    // All five pictures share one centred spot, (638 - 204) / 2 = 217 from the left and 230 down.
    // They are created hidden.
    b->setGeometry((kWidth - 204) / 2, 230, 204, 68);
    b->setToolTip(text);
    b->hide();
    return b;
}

// Reads the global period anew at each call, because a closing moves g_current_period.
int period_month() {
    int y = 0, m = 0, d = 0;
    platform::text::ymd_from_ole(g_current_period, y, m, d);
    return m;
}

// Unchanged keeps whatever enabled state the button already has.
void apply(QPushButton* b, ButtonState state) {
    if (state != ButtonState::Unchanged) b->setEnabled(state == ButtonState::Enabled);
}

}  // namespace

凭证记账窗口::凭证记账窗口(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("凭证记账、结转损益、月末结账窗口"));
    setWindowTitle(QStringLiteral("凭证记账、结转损益、月末结账窗口"));
    setFixedSize(kWidth, 430);

    外形框1 = new QFrame(this);
    外形框1->setObjectName(QStringLiteral("外形框1"));
    外形框1->setFrameShape(QFrame::Box);
    外形框1->setGeometry(8, 8, kWidth - 16, 92);
    // 638 - 8 - 8 - 86 - 6 - 86 = 444 px. The close and parameter buttons sit 92 px further right,
    // at 536, ending 16 px from the right edge.
    const int buttons = kWidth - 8 - 8 - 86 - 6 - 86;  // the left of the operation buttons
    透明标签1 = label(this, "透明标签1", QStringLiteral("本月共有凭证          张，其中       张已被登账，还有       张未审核。"),
                      {18, 18, buttons - 22, 24}, true);
    // The counts stand in the sentence's blanks, measured in its font.
    shell::set_blanks_half_width(透明标签1);
    本月凭证总张数标签 = label(this, "本月凭证总张数标签", QStringLiteral("000"), {}, true);
    已被登账数标签 = label(this, "已被登账数标签", QStringLiteral("000"), {}, true);
    未审核标签 = label(this, "未审核标签", QStringLiteral("000"), {}, true);
    int gap = 0;
    // gap++ places the total, posted and unaudited counts in the sentence's first, second and
    // third blanks.
    for (QLabel* l : {本月凭证总张数标签, 已被登账数标签, 未审核标签}) {
        l->setAlignment(Qt::AlignCenter);
        l->resize(0, 24);
        shell::place_in_gap(l, 透明标签1, gap++);
    }
    进度条1 = new QProgressBar(this);
    进度条1->setObjectName(QStringLiteral("进度条1"));
    进度条1->setGeometry(18, 50, 340, 18);
    进度条1->setValue(0);
    透明标签2 = label(this, "透明标签2", {}, {18, 72, 340, 22}, true);
    透明标签3 = label(this, "透明标签3", {}, {250, 72, 100, 22}, true);

    // The three operation buttons share one rectangle. The mode check below makes only one of them
    // visible.
    将已审核凭证按编号登账 = button(this, "将已审核凭证按编号登账", kPostCaption, {buttons, 16, 86, 30});
    结转损益 = button(this, "结转损益", QStringLiteral("结转损益"), {buttons, 16, 86, 30});
    期末结账 = button(this, "期末结账", QStringLiteral("期末结账"), {buttons, 16, 86, 30});
    按钮1 = button(this, "按钮1", QStringLiteral("关闭"), {buttons + 92, 16, 86, 30});
    按钮2 = button(this, "按钮2", QStringLiteral("参数设置"), {buttons + 92, 56, 86, 30});

    标签1 = label(this, "标签1", QStringLiteral("注意：结转损益按钮用于自动生成结转“本年利润”的凭证"),
                  {8, 106, kWidth - 16, 22}, false);
    结转损益超级列表框 = new QTreeWidget(this);
    结转损益超级列表框->setObjectName(QStringLiteral("结转损益超级列表框"));
    结转损益超级列表框->setGeometry(8, 132, kWidth - 16, 290);
    shell::configure_list_view(结转损益超级列表框);
    结转损益超级列表框->setHeaderLabels(
        {QStringLiteral("    结账前将要自动结转的科目"), QStringLiteral("对应科目"), QStringLiteral("结转科目方向")});
    结转损益超级列表框->setColumnWidth(0, 260);
    结转损益超级列表框->setColumnWidth(1, 140);
    图片框3 = label(this, "图片框3", {}, {8, 132, 1, 1}, true);

    图片框dzwc = picture(this, "图片框dzwc", QColor(40, 140, 80), QStringLiteral("登账完成"));
    图片框jzsy = picture(this, "图片框jzsy", QColor(40, 110, 170), QStringLiteral("结转损益完成"));
    图片框sftlxpz = picture(this, "图片框sftlxpz", QColor(200, 130, 30), QStringLiteral("损益已结转"));
    图片框jzwc = picture(this, "图片框jzwc", QColor(120, 80, 160), QStringLiteral("本月已结账"));
    图片框jewcxynd = picture(this, "图片框jewcxynd", QColor(170, 50, 60), QStringLiteral("年度已结账"));

    connect(将已审核凭证按编号登账, &QPushButton::clicked, this, &凭证记账窗口::post_audited_vouchers);
    connect(结转损益, &QPushButton::clicked, this, &凭证记账窗口::carry_forward);
    connect(期末结账, &QPushButton::clicked, this, &凭证记账窗口::close_month);
    connect(按钮1, &QPushButton::clicked, this, &凭证记账窗口::close_by_button);
    connect(按钮2, &QPushButton::clicked, this, &凭证记账窗口::open_parameters);

    // Opening: caption and the one operation of the mode.
    const QString mode = g_posting_window_mode;
    if (mode == kPostMode || mode == kCarryMode || mode == kCloseMode) {
        setWindowTitle(mode);
        将已审核凭证按编号登账->setVisible(mode == kPostMode);
        结转损益->setVisible(mode == kCarryMode);
        期末结账->setVisible(mode == kCloseMode);
    }
    // The counts show 0 until refresh_voucher_counts writes the month's figures, once the
    // connection is open.
    for (QLabel* l : {本月凭证总张数标签, 已被登账数标签, 未审核标签}) l->setText(QStringLiteral("0"));
    shell::connect_data_set(数据库连接1, g_set_folder);
    记录集1.bind(数据库连接1);
    记录集2.bind(数据库连接1);
    refresh_voucher_counts();
    if (mode == kCarryMode) {
        // Only in carry-forward mode: shows the already-carried picture when the month holds
        // posted carry-forward rows, and reads whether generated vouchers are posted at once
        // (default yes, 1).
        图片框sftlxpz->setVisible(carry_forward_rows(数据库连接1, g_current_period) > 0);
        g_carry_forward_auto_post =
            shell::read_setting_bool(QStringLiteral("凭证"), QStringLiteral("自动结转凭证自动记账"), true) ? 1 : 0;
    }
    // The list is a work table of the year's file: where the year takes no
    // write, the window would open on an empty list with its cause only in
    // the error box behind it, and every operation would be refused.
    platform::db::clear_sql_failure_words();
    // A failed fill keeps its reason in opening_refusal_. show_posting_window then informs and
    // never shows the dialog.
    if (!fill_profit_loss_list())
        opening_refusal_ = platform::db::with_last_failure_words(kPostingWindowNotOpened);
    // Read in every mode. The default is true, stored as 1.
    g_carry_forward_two_vouchers =
        shell::read_setting_bool(QStringLiteral("凭证"), QStringLiteral("结转损益只生成两张凭证"), true) ? 1 : 0;
    // A year carried forward takes no more posting, carrying forward or closing.
    if (period_month() == 12 && year_closed_rows(数据库连接1, g_current_period) > 0)
        for (QPushButton* b : {将已审核凭证按编号登账, 结转损益, 期末结账}) b->setEnabled(false);
}

凭证记账窗口::~凭证记账窗口() {
    if (数据库连接1.is_open()) 数据库连接1.close();
    if (period_month() == 12) 数据库连接2.close();
    shell::refresh_flow_buttons();
}

void 凭证记账窗口::refresh_voucher_counts() {
    const VoucherCounts counts = count_vouchers(数据库连接1, g_current_period);
    本月凭证总张数标签->setText(QString::number(counts.total));
    已被登账数标签->setText(QString::number(counts.posted));
    未审核标签->setText(QString::number(counts.unaudited));
    // The button states come from the label texts read back, which hold the same numbers as
    // counts.
    const OperationButtons b = operation_buttons({本月凭证总张数标签->text().toInt(), 已被登账数标签->text().toInt(),
                                                  未审核标签->text().toInt()});
    apply(将已审核凭证按编号登账, b.post);
    apply(结转损益, b.carry_forward);
    apply(期末结账, b.close_month);
}

std::array<QPushButton*, 5> 凭证记账窗口::pictures() const {
    return {图片框dzwc, 图片框jzsy, 图片框sftlxpz, 图片框jzwc, 图片框jewcxynd};
}

void 凭证记账窗口::show_picture(QPushButton* shown) {
    // Shows `shown` and hides the other four. A null pointer hides all five.
    for (QPushButton* p : pictures()) p->setVisible(p == shown);
}

void 凭证记账窗口::post_audited_vouchers() {
    // busy_ and the disabled close button keep the dialog open until the end of the pause below.
    busy_ = true;
    将已审核凭证按编号登账->setText(kBusyCaption);
    将已审核凭证按编号登账->setEnabled(false);
    按钮1->setEnabled(false);

    PostingRun run = posting_run_of_login();
    bool started = false;
    // The bar moves per page; it repaints at once because the run keeps the
    // event loop busy.
    run.progress = [this, &started](int done, int total) {
        // The first call sets the range to the page total. With no pages it is never called, and
        // the bar keeps the preset below.
        if (!started) {
            进度条1->setRange(0, total);
            started = true;
        }
        进度条1->setValue(done);
        进度条1->repaint();
    };
    PostingResult result;
    {
        const VoucherCounts counts = count_vouchers(数据库连接1, g_current_period);
        // With no unaudited vouchers, closing is disabled and the bar is preset full (range 0 to
        // 1). An empty month leaves it so.
        if (counts.unaudited == 0) {
            期末结账->setEnabled(false);
            进度条1->setRange(0, 1);
            进度条1->setValue(1);
            进度条1->repaint();
        }
        platform::ui::WaitCursor wait;
        result = closing::post_audited_vouchers(数据库连接1, run);
    }
    // The refusals write nothing. The message is stored and shown, and the caption and the close
    // button come back.
    if (result.outcome == PostingOutcome::Unaudited || result.outcome == PostingOutcome::YearClosed ||
        result.outcome == PostingOutcome::MonthClosed) {
        shell::store_and_inform(this, result.message);
        将已审核凭证按编号登账->setText(kPostCaption);
        按钮1->setEnabled(true);
        busy_ = false;
        return;
    }
    if (result.outcome == PostingOutcome::Posted) {
        // In carry-forward mode the carry-forward picture, shown before the automatic posting,
        // stays.
        if (g_posting_window_mode != kCarryMode) show_picture(图片框dzwc);
    } else {
        // NumberTooLarge and Failed land here. The counts are still refreshed below.
        g_last_message = result.message;
        platform::ui::show_error(this, result.message, QStringLiteral("信息"));
    }
    将已审核凭证按编号登账->setText(kPostCaption);
    refresh_voucher_counts();
    // The posted books are committed; the pause lets the user see the
    // picture, and the window can neither close nor post again meanwhile.
    const bool post_enabled = 将已审核凭证按编号登账->isEnabled();
    将已审核凭证按编号登账->setEnabled(false);
    platform::ui::pause_ms(1500);
    // Restores the state that refresh_voucher_counts chose.
    将已审核凭证按编号登账->setEnabled(post_enabled);
    按钮1->setEnabled(true);
    busy_ = false;
}

bool 凭证记账窗口::fill_profit_loss_list() {
    结转损益超级列表框->clear();
    bool ok = false;
    // `ok` tells whether the account list could be read. Each row gets account, counter account
    // and side in columns 0 to 2.
    for (const ProfitLossAccount& a : fill_profit_loss_account_list(数据库连接1, &ok)) {
        auto* row = new QTreeWidgetItem(结转损益超级列表框);
        row->setText(0, a.account);
        row->setText(1, a.counter_account);
        row->setText(2, a.side);
    }
    return ok;
}

void 凭证记账窗口::carry_forward() {
    busy_ = true;
    按钮1->setEnabled(false);
    // The per-account mode goes through the accounts the list shows.
    std::vector<ProfitLossAccount> accounts;
    for (int i = 0; i < 结转损益超级列表框->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = 结转损益超级列表框->topLevelItem(i);
        // The texts go back in the column order that fill_profit_loss_list wrote them.
        accounts.push_back({row->text(0), row->text(1), row->text(2)});
    }
    CarryForwardResult result;
    {
        platform::ui::WaitCursor wait;
        result = generate_profit_loss_vouchers(数据库连接1, carry_forward_run_of_login(accounts));
    }
    switch (result.outcome) {
    // A failure or a refusal leaves the carry-forward button disabled and skips the automatic
    // posting.
    case CarryForwardOutcome::Failed:
        结转损益->setEnabled(false);
        按钮1->setEnabled(true);
        busy_ = false;
        g_last_message = result.message;
        platform::ui::show_error(this, result.message, QStringLiteral("信息"));
        return;
    case CarryForwardOutcome::YearClosed:
    case CarryForwardOutcome::MonthClosed:
        结转损益->setEnabled(false);
        按钮1->setEnabled(true);
        busy_ = false;
        shell::store_and_inform(this, result.message);
        return;
    // With nothing generated, the run still goes on to the automatic posting, which posts any
    // audited unposted page of the month.
    case CarryForwardOutcome::NoVouchers:
        结转损益->setEnabled(false);
        break;
    case CarryForwardOutcome::Generated:
        show_picture(图片框jzsy);
        if (!result.message.isEmpty()) shell::store_and_inform(this, result.message);
        break;
    }
    // The posting is a run of its own, with its checks, messages and pause.
    if (g_carry_forward_auto_post == 1) post_audited_vouchers();
    busy_ = false;
    结转损益->setEnabled(false);
    按钮1->setEnabled(true);
    // The December reminder comes after the pause of any automatic posting.
    if (period_month() == 12) shell::store_and_inform(this, kYearEndReminder);
}

void 凭证记账窗口::close_month() {
    // Captured by reference: the callbacks run only inside closing::close_month below, while
    // `started` lives.
    bool started = false;
    ClosingRun run = closing_run_of_login();
    // The guards have passed when the first phase shows.
    run.progress.phase = [this, &started](const QString& text) {
        if (!started) {
            started = true;
            busy_ = true;
            期末结账->setEnabled(false);
            按钮1->setEnabled(false);
            进度条1->setRange(0, 100);
            进度条1->setValue(0);
            期末结账->setText(kBusyCaption);
            repaint();
        }
        透明标签2->setText(text);
        透明标签2->repaint();
    };
    run.progress.position = [this](int p) {
        // An unchanged position skips the repaint.
        if (进度条1->value() == p) return;
        进度条1->setValue(p);
        进度条1->repaint();
    };
    // December hands the year over to the next year's data set.
    run.year_end = true;
    run.set_folder = g_set_folder;
    run.year_end_hooks.inform = [this](const QString& text) { shell::store_and_inform(this, text); };
    run.year_end_hooks.sleep_ms = [](int ms) { platform::ui::sleep_ms(ms); };
    ClosingResult result;
    {
        platform::ui::WaitCursor wait;
        result = closing::close_month(数据库连接1, run);
    }
    // The next year's folder could not be attached. Whatever the outcome, the error is shown and
    // the program ends.
    if (result.next_year_unreachable) {
        g_last_message = result.message;
        platform::ui::show_error(this, result.message, QStringLiteral("提示信息"));
        platform::ui::end_program();
        return;
    }
    const bool refused = result.outcome == ClosingOutcome::Unposted ||
                         result.outcome == ClosingOutcome::NotCarriedForward ||
                         result.outcome == ClosingOutcome::YearClosed || result.outcome == ClosingOutcome::PeriodMoved;
    // Refused before any phase showed: the busy state was never entered, so the message is all
    // there is to show.
    if (refused && !started) {
        shell::store_and_inform(this, result.message);
        return;
    }
    透明标签3->clear();
    // A refusal the closing's transaction found (the books changed by another
    // writer after the first look) undoes the window's start like a failure.
    if (result.outcome == ClosingOutcome::Failed || refused) {
        // Nothing changed: the period, its label and the pictures stay.
        透明标签2->setText(QStringLiteral(" "));
        进度条1->setValue(0);
        期末结账->setText(QStringLiteral("期末结账"));
        期末结账->setEnabled(true);
        按钮1->setEnabled(true);
        busy_ = false;
        g_last_message = result.message;
        platform::ui::show_error(this, result.message, QStringLiteral("信息"));
        return;
    }
    // Committed: the bar goes full and the posting and carry-forward pictures are hidden.
    进度条1->setValue(100);
    for (QPushButton* p : {图片框dzwc, 图片框jzsy, 图片框sftlxpz}) p->hide();
    // December keeps the period. The year picture shows, and a staged next-year copy is reported
    // with its folder name.
    if (period_month() == 12) {
        图片框jewcxynd->show();
        if (result.next_year_staged)
            shell::store_and_inform(this, QStringLiteral("本年度已结账，%1 套账已经生成，但没能放到套账文件夹中；"
                                                         "下次启动本系统时将自动完成。")
                                              .arg(result.next_year_folder));
    } else {
        int y = 0, m = 0, d = 0;
        platform::text::ymd_from_ole(result.next_period, y, m, d);
        // A closed month moves the global period and the main window's display, e.g. April 2024
        // closed gives 2024-05-01 and the text …2024年5月!.
        g_current_period = result.next_period;
        g_last_message = QStringLiteral("会计期间进入：%1年%2月!").arg(y).arg(m);
        if (shell::主窗口* main = shell::主窗口::instance()) main->show_period(g_current_period);
        图片框jzwc->show();
    }
    // The closing is committed; the pause lets the user see the picture.
    platform::ui::pause_ms(1500);
    按钮1->setEnabled(true);
    期末结账->setText(QStringLiteral("期末结账"));
    busy_ = false;
}

void 凭证记账窗口::close_by_button() {
    busy_ = true;
    按钮1->setEnabled(false);
    // The window moves off screen to the left (x = -width) during the pause. busy_ keeps Escape
    // and the close box from ending it first.
    move(-width(), y());
    shell::refresh_flow_buttons();
    platform::ui::pause_ms(1500);
    busy_ = false;
    done(QDialog::Accepted);
}

void 凭证记账窗口::open_parameters() {
    if (!shell::require_login(this)) return;
    // A supervisor's window, as in the main menu.
    if (g_user_role != 1) {
        shell::store_and_inform(this, QStringLiteral("只有会计主管才能设置套账参数！"));
        return;
    }
    shell::show_params_window(this);
}

void 凭证记账窗口::closeEvent(QCloseEvent* event) {
    // While busy_ the close box is ignored.
    if (busy_) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void 凭证记账窗口::reject() {
    // Escape calls reject, so while busy_ it does nothing.
    if (!busy_) QDialog::reject();
}

void show_posting_window(QWidget* owner) {
    // The dialog lives on the stack. On a refusal it is never shown, and its destructor still
    // closes its connection and refreshes the flow buttons.
    凭证记账窗口 window(owner);
    if (!window.opening_refusal().isEmpty()) {
        shell::store_and_inform(owner, window.opening_refusal());
        return;
    }
    platform::ui::exec_dialog(window);
}

}  // namespace closing
