/*
 * Builds the editor's small windows: a button that shows and picks a colour, the about box, a
 * colour prompt that answers through globals, a table properties dialog for a GridView's display
 * settings, the formula help window and the password prompt. Each window gives its controls object
 * names and fixed geometry. The properties dialog copies the grid's settings into its controls
 * when it is constructed and writes them back only when OK is pressed. The colour window clears
 * g_colour_chosen when it is created and sets it, with g_chosen_colour, only on OK, so a caller
 * reads those globals after the window closes.
 */
#include "tableedit/windows/small_windows.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "platform/grid/grid_view.h"
#include "platform/text/formula_help.h"
#include "platform/ui/ui.h"
#include "tableedit/globals.h"

namespace tableedit {
namespace {

// Local form of place_named: sets the object name and geometry, then returns the widget with its
// own type.
template <class W>
W* named(W* widget, const QString& name, const QRect& where) {
    widget->setObjectName(name);
    widget->setGeometry(where);
    return widget;
}

QPushButton* button(QWidget* parent, const QString& name, const QString& caption, const QRect& where) {
    return named(new QPushButton(caption, parent), name, where);
}

QLabel* label(QWidget* parent, const QString& name, const QString& text, const QRect& where) {
    return named(new QLabel(text, parent), name, where);
}

QCheckBox* check(QWidget* parent, const QString& name, const QString& caption, const QRect& where) {
    return named(new QCheckBox(caption, parent), name, where);
}

}  // namespace

// ---- colour picker ----

ColourPicker::ColourPicker(QWidget* parent) : QPushButton(parent) {
    // Starting with Rgb value 0 gives the button a background style from construction onward.
    set_colour(0);
    connect(this, &QPushButton::clicked, this, [this] {
        // When choose_colour yields no colour, the picker keeps its colour and emits nothing.
        if (const auto c = platform::ui::choose_colour(this, platform::grid::to_qcolor(colour_))) {
            set_colour(platform::grid::to_rgb(*c));
            emit colour_changed(colour_);
        }
    });
}

// The colour is shown through a style sheet that uses its #rrggbb name, so the button face
// displays the current colour.
void ColourPicker::set_colour(platform::grid::Rgb colour) {
    colour_ = colour;
    setStyleSheet(QStringLiteral("background-color: %1;").arg(platform::grid::to_qcolor(colour).name()));
}

// ---- 关于 ----

AboutWindow::AboutWindow(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("关于"));
    setWindowTitle(QStringLiteral("关于"));
    resize(290, 141);
    label1 = label(this, QStringLiteral("标签1"),
                   QStringLiteral("   本程序用于“Varnel财务软件”使用人员用软件提供的报表公式自定义财务报表或修改报表格式。\n"),
                   QRect(12, 12, 266, 80));
    // Wrapping keeps the long sentence inside the label's 266-pixel width.
    label1->setWordWrap(true);
    button1 = button(this, QStringLiteral("按钮1"), QStringLiteral("关闭"), QRect(105, 100, 80, 26));
    connect(button1, &QPushButton::clicked, this, &QDialog::reject);
}

// ---- colour window ----

ColourWindow::ColourWindow(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("颜色窗口"));
    setWindowTitle(QStringLiteral("请选择颜色:"));
    resize(295, 149);
    // This is reset on each construction, so a cancelled or closed window leaves 0 rather than an
    // earlier choice.
    g_colour_chosen = 0;
    // g_colour_prompt is read only here, so it has to be set before the window is made.
    label1 = label(this, QStringLiteral("标签1"), g_colour_prompt, QRect(16, 16, 260, 20));
    picker1 = named(new ColourPicker(this), QStringLiteral("颜色选择器1"), QRect(16, 44, 260, 30));
    ok_button = button(this, QStringLiteral("确认按钮"), QStringLiteral("确定(&O)"), QRect(60, 100, 75, 26));
    cancel_button = button(this, QStringLiteral("取消按钮"), QStringLiteral("取消(&C)"), QRect(160, 100, 75, 26));
    // OK is the only path that sets g_colour_chosen to 1 and copies the picker's colour into
    // g_chosen_colour.
    connect(ok_button, &QPushButton::clicked, this, [this] {
        g_colour_chosen = 1;
        g_chosen_colour = picker1->colour();
        accept();
    });
    connect(cancel_button, &QPushButton::clicked, this, &QDialog::reject);
}

// ---- 表格属性 ----

TablePropertiesWindow::TablePropertiesWindow(platform::grid::GridView& grid, QWidget* parent)
    : QDialog(parent), grid_(grid) {
    setObjectName(QStringLiteral("表格属性"));
    setWindowTitle(QStringLiteral("表格属性"));
    resize(364, 250);
    label(this, QStringLiteral("标签1"), QStringLiteral("表格线颜色:"), QRect(16, 16, 90, 22));
    grid_line_colour = named(new ColourPicker(this), QStringLiteral("表格线颜色"), QRect(110, 14, 80, 24));
    label(this, QStringLiteral("标签2"), QStringLiteral("背景颜色:"), QRect(16, 48, 90, 22));
    background_colour = named(new ColourPicker(this), QStringLiteral("背景颜色"), QRect(110, 46, 80, 24));
    block_selection = check(this, QStringLiteral("允许选择块"), QStringLiteral("允许选择块"), QRect(16, 84, 160, 22));
    rulers = check(this, QStringLiteral("显示标尺"), QStringLiteral("显示标尺"), QRect(16, 110, 160, 22));
    empty_lines = check(this, QStringLiteral("空表格线"), QStringLiteral("用虚线显示空表格线"), QRect(16, 136, 160, 22));
    forbid_row_resize = check(this, QStringLiteral("禁止调整行高"), QStringLiteral("禁止调整行高"), QRect(190, 84, 160, 22));
    forbid_column_resize =
        check(this, QStringLiteral("禁止调整列宽"), QStringLiteral("禁止调整列宽"), QRect(190, 110, 160, 22));
    paste_extends = check(this, QStringLiteral("允许粘贴扩展"), QStringLiteral("允许粘贴扩展"), QRect(190, 136, 160, 22));
    ok_button = button(this, QStringLiteral("确定按钮"), QStringLiteral("&O.确定"), QRect(90, 200, 80, 26));
    cancel_button = button(this, QStringLiteral("取消按钮"), QStringLiteral("&C.取消"), QRect(194, 200, 80, 26));

    // The controls start from the grid's current settings. The two forbid boxes hold the negation
    // of the grid's allow flags.
    grid_line_colour->set_colour(grid.grid_line_colour());
    background_colour->set_colour(grid.background_colour());
    block_selection->setChecked(grid.block_selection_allowed());
    rulers->setChecked(grid.rulers_shown());
    empty_lines->setChecked(grid.grid_lines_shown());
    forbid_row_resize->setChecked(!grid.row_resize_allowed());
    forbid_column_resize->setChecked(!grid.column_resize_allowed());
    paste_extends->setChecked(grid.paste_extends());

    // Settings go back to the grid only on OK, all in one batch. Cancel leaves the grid unchanged,
    // because the pickers never touch it.
    connect(ok_button, &QPushButton::clicked, this, [this] {
        grid_.set_grid_line_colour(grid_line_colour->colour());
        grid_.set_background_colour(background_colour->colour());
        grid_.set_block_selection_allowed(block_selection->isChecked());
        grid_.set_rulers_shown(rulers->isChecked());
        grid_.set_grid_lines_shown(empty_lines->isChecked());
        // Negated again, so a checked forbid box turns that kind of resizing off.
        grid_.set_row_resize_allowed(!forbid_row_resize->isChecked());
        grid_.set_column_resize_allowed(!forbid_column_resize->isChecked());
        grid_.set_paste_extends(paste_extends->isChecked());
        accept();
    });
    connect(cancel_button, &QPushButton::clicked, this, &QDialog::reject);
}

// ---- 自定义报表公式 ----

FormulaHelpWindow::FormulaHelpWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("自定义报表公式"));
    setWindowTitle(QStringLiteral("自定义报表公式"));
    // The window is deleted when closed, so each showing needs a new instance, and no pointer to
    // it stays valid afterward.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(608, 728);
    auto* frame = named(new QFrame(this), QStringLiteral("外形框1"), QRect(8, 8, 592, 40));
    frame->setFrameShape(QFrame::Box);
    label2 = label(this, QStringLiteral("标签2"), QStringLiteral("报表公式使用说明"), QRect(16, 16, 576, 24));
    label2->setAlignment(Qt::AlignCenter);
    edit1 = named(new QPlainTextEdit(this), QStringLiteral("编辑框1"), QRect(8, 56, 592, 664));
    // CRLF pairs are turned into single newlines before the text is shown, so each line break is
    // one newline.
    edit1->setPlainText(QString(platform::text::report_formula_help_text()).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    edit1->setReadOnly(true);
}

// ---- password prompt ----

TableFilePasswordDialog::TableFilePasswordDialog(int attempt, QWidget* parent) : QDialog(parent), attempt_(attempt) {
    setObjectName(QStringLiteral("数据库密码"));
    setWindowTitle(QStringLiteral("数据库密码"));
    resize(300, 130);
    // As in the other prompt text: attempt 0 asks plainly, and attempt n shows try n+1.
    const QString text = attempt == 0 ? QStringLiteral("请输入数据库密码：")
                                      : QStringLiteral("密码不正确，请重新输入数据库密码（第%1次）：").arg(attempt + 1);
    prompt = label(this, QStringLiteral("提示标签"), text, QRect(12, 12, 276, 22));
    password = named(new QLineEdit(this), QStringLiteral("密码框"), QRect(12, 42, 276, 24));
    password->setEchoMode(QLineEdit::Password);
    ok_button = button(this, QStringLiteral("确定按钮"), QStringLiteral("确定"), QRect(60, 86, 80, 26));
    cancel_button = button(this, QStringLiteral("取消按钮"), QStringLiteral("取消"), QRect(160, 86, 80, 26));
    // As the default button, OK also accepts when Enter is pressed in the password box.
    ok_button->setDefault(true);
    connect(ok_button, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel_button, &QPushButton::clicked, this, &QDialog::reject);
}

std::optional<QString> ask_table_file_password(QWidget* parent, int attempt) {
    TableFilePasswordDialog dialog(attempt, parent);
    // A cancel or a closed window yields no value, which keeps it apart from an empty password
    // that was accepted.
    if (platform::ui::exec_dialog(dialog) != QDialog::Accepted) return std::nullopt;
    return dialog.password->text();
}

}  // namespace tableedit
