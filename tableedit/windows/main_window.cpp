/*
 * Runs the table editor's main window. A grid view fills the client area and shows whatever data
 * source the 数据源1 binding gives: either the in-memory table memory1_, or a table file through the
 * database provider. Menu items either call a handler here or run a named table command, which
 * run_table_command dispatches on its operation. In template mode, edits set g_table_modified and
 * are saved to .grd files from memory1_. In database mode the flag is left alone, and cell edits,
 * cuts, clears, pastes and row changes go to the table file at once. memory2_ behind 数据源2 is a
 * scratch table for appending templates.
 */
#include "tableedit/windows/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QStatusBar>

#include "platform/db/table_file.h"
#include "platform/paths.h"
#include "platform/grid/grid_print.h"
#include "platform/grid/grid_view.h"
#include "platform/grid/page_setup_dialog.h"
#include "platform/text/conversion.h"
#include "platform/ui/session_probe.h"
#include "platform/ui/ui.h"
#include "platform/ui/translations.h"
#include "tableedit/association.h"
#include "tableedit/windows/data_source_binding.h"
#include "tableedit/windows/database_provider.h"
#include "tableedit/globals.h"
#include "tableedit/windows/table_commands.h"
#include "tableedit/windows/about_window.h"
#include "tableedit/windows/colour_window.h"
#include "tableedit/windows/formula_help_window.h"
#include "tableedit/windows/password_dialog.h"
#include "tableedit/windows/table_properties_window.h"

namespace tableedit {

using platform::grid::Block;
using platform::grid::DataSource;
using platform::grid::GridView;
namespace ui = platform::ui;

namespace {

const QString kGridFilter = QStringLiteral("表格文件(*.grd)");
const QString kTableFileFilter = QStringLiteral("数据库文件(*.qdb)");
const QString kPictureFilter = QStringLiteral("JPG文件(*.jpg);;GIF文件(*.gif);;BMP文件(*.bmp)");
const QString kErrorCaption = QStringLiteral("错误");
// A picture file larger than this is not read into a cell.
constexpr qint64 kMaxPictureBytes = 32 * 1024 * 1024;

}  // namespace

TableEditMainWindow::TableEditMainWindow(const QStringList& arguments, QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("主窗口"));
    setWindowTitle(QStringLiteral("Dravel - Varnel表格设计器"));
    setGeometry(50, 50, 430, 309);

    setCentralWidget(new QWidget(this));
    // The filter lets eventFilter resize 表格1 whenever the client area changes size.
    centralWidget()->installEventFilter(this);
    grid_ = new GridView(centralWidget());
    grid_->setObjectName(QStringLiteral("表格1"));

    // 50 rows by 10 columns, the same size menu_new_selected resets to.
    memory1_ = new DataSource(50, 10, this);
    memory1_->setObjectName(kMemoryProvider);
    memory2_ = new DataSource(1, 1, this);
    memory2_->setObjectName(QStringLiteral("通用提供者2"));
    database_ = new DatabaseProvider(this);
    database_->setObjectName(kDatabaseProvider);
    // The provider calls this only for the "?" password on a protected file.
    database_->ask_password = [this](int attempt) { return ask_table_file_password(this, attempt); };

    source1_ = new DataSourceBinding(this);
    source1_->setObjectName(QStringLiteral("数据源1"));
    source1_->add_provider(kMemoryProvider, [this] { return memory1_; });
    // The connector runs each time the name is set, so every switch to the database provider opens
    // and reads the file again.
    source1_->add_provider(kDatabaseProvider, [this] { return database_->connect_file(); });
    // Connected before any provider name is set, so the grid receives the first source.
    connect(source1_, &DataSourceBinding::source_changed, grid_, &GridView::set_data_source);
    source2_ = new DataSourceBinding(this);
    source2_->setObjectName(QStringLiteral("数据源2"));
    source2_->add_provider(QStringLiteral("通用提供者2"), [this] { return memory2_; });
    // 数据源1 is bound last, to memory1_, which is what the grid shows at start.
    source2_->set_provider_name(QStringLiteral("通用提供者2"));
    source1_->set_provider_name(kMemoryProvider);

    status_ = new QStatusBar(this);
    status_->setObjectName(QStringLiteral("状态条1"));
    pane1_ = new QLabel(QStringLiteral("欢迎使用Dravel"), status_);
    pane1_->setObjectName(QStringLiteral("状态栏1"));
    pane1_->setFixedWidth(150);
    pane2_ = new QLabel(status_);
    pane2_->setObjectName(QStringLiteral("状态栏2"));
    status_->addWidget(pane1_);
    status_->addWidget(pane2_, 1);
    setStatusBar(status_);

    build_menus();

    connect(grid_, &GridView::cursor_changed, this, [this] { update_status_bar(); });
    connect(grid_, &GridView::selection_changed, this, [this] { update_status_bar(); });
    // Dragging a row or column edge counts as a template edit; mark_table_modified ignores it in
    // database mode.
    connect(grid_, &GridView::row_height_dragged, this, [this] {
        mark_table_modified();
        update_status_bar();
    });
    connect(grid_, &GridView::column_width_dragged, this, [this] {
        mark_table_modified();
        update_status_bar();
    });
    connect(grid_, &GridView::cell_edited, this, &TableEditMainWindow::cell_edited);
    connect(grid_, &GridView::right_button_pressed, this,
            [this](int, int, QPoint at) { table_grid_right_button_pressed(at); });

    // Runs last, once the grid, bindings, menus and status bar exist, since it applies preferences
    // and may switch to a table file.
    tableedit_main_window_created(arguments);
}

// The preferences are written here; tableedit_main_window_destroyed keeps them from being written
// twice.
TableEditMainWindow::~TableEditMainWindow() { tableedit_main_window_destroyed(); }

DataSource* TableEditMainWindow::data_source1() const { return source1_->source(); }

// Decided by the binding's name alone, which is recorded even when the connection failed; callers
// switch back to the in-memory table after a failure.
bool TableEditMainWindow::database_mode() const { return source1_->provider_name() == kDatabaseProvider; }

// ---- menus ----

void TableEditMainWindow::build_menus() {
    // item connects a menu entry straight to a handler of this window; the shortcut stays empty
    // unless one is given.
    auto item = [this](QMenu* menu, const QString& caption, auto handler, const QKeySequence& keys = {}) {
        QAction* action = menu->addAction(caption);
        action->setShortcut(keys);
        connect(action, &QAction::triggered, this, handler);
        return action;
    };
    // The caption is the key into the command table, so it must read exactly as there; the found
    // command is captured for run_table_command.
    auto command = [this](QMenu* menu, const QString& caption, const QKeySequence& keys = {}) {
        const TableCommand* c = find_table_command(caption);
        QAction* action = menu->addAction(caption);
        action->setShortcut(keys);
        connect(action, &QAction::triggered, this, [this, c] { run_table_command(*c); });
        return action;
    };
    // A "-" entry becomes a separator instead of a command.
    auto commands = [&](QMenu* menu, std::initializer_list<const char*> captions) {
        for (const char* caption : captions) {
            if (QByteArray(caption) == "-") menu->addSeparator();
            else command(menu, QString::fromUtf8(caption));
        }
    };

    QMenu* file = menuBar()->addMenu(QStringLiteral("&F.文件"));
    item(file, QStringLiteral("&N.新建"), &TableEditMainWindow::menu_new_selected, QKeySequence(QStringLiteral("Ctrl+N")));
    item(file, QStringLiteral("&O.打开"), &TableEditMainWindow::menu_open_selected, QKeySequence(QStringLiteral("Ctrl+O")));
    item(file, QStringLiteral("&D.打开数据库"), &TableEditMainWindow::menu_open_database_selected);
    item(file, QStringLiteral("&S.保存"), &TableEditMainWindow::menu_save_selected, QKeySequence(QStringLiteral("Ctrl+S")));
    item(file, QStringLiteral("&A.另存为"), &TableEditMainWindow::menu_save_as_selected);
    file->addSeparator();
    item(file, QStringLiteral("&B.修改数据库"), &TableEditMainWindow::menu_modify_database_selected);
    item(file, QStringLiteral("&F.退出数据库修改"), &TableEditMainWindow::menu_leave_database_selected);
    file->addSeparator();
    command(file, QStringLiteral("&U.打印设置"));
    command(file, QStringLiteral("&P.打印"), QKeySequence(QStringLiteral("Ctrl+P")));
    command(file, QStringLiteral("&V.打印预览"));
    file->addSeparator();
    item(file, QStringLiteral("&X.退出"), &TableEditMainWindow::menu_exit_selected);

    edit_menu_ = menuBar()->addMenu(QStringLiteral("&E.编辑"));
    command(edit_menu_, QStringLiteral("&T.剪切"), QKeySequence(QStringLiteral("Ctrl+X")));
    command(edit_menu_, QStringLiteral("&C.复制"), QKeySequence(QStringLiteral("Ctrl+C")));
    command(edit_menu_, QStringLiteral("&V.粘贴"), QKeySequence(QStringLiteral("Ctrl+V")));
    edit_menu_->addSeparator();
    commands(edit_menu_, {"&M.组合", "&L.分解", "&E.置表头行数", "&B.置表头列数"});
    QMenu* rows = edit_menu_->addMenu(QStringLiteral("&D.行列"));
    command(rows, QStringLiteral("&I.插入行"), QKeySequence(QStringLiteral("Ctrl+I")));
    command(rows, QStringLiteral("&L.插入列"));
    command(rows, QStringLiteral("&R.删除行"), QKeySequence(QStringLiteral("Ctrl+D")));
    commands(rows, {"&O.删除列", "&H.置行高", "&W.置列宽"});
    item(edit_menu_, QStringLiteral("&A.添加数据"), &TableEditMainWindow::menu_append_selected);
    edit_menu_->addSeparator();
    item(edit_menu_, QStringLiteral("&G.表格属性"), &TableEditMainWindow::menu_table_properties_selected);
    edit_menu_->addSeparator();
    QMenu* language = edit_menu_->addMenu(QStringLiteral("&N.语言转换"));
    // The number paired with each caption is passed unchanged to convert_cells.
    const std::pair<const char*, int> conversions[] = {{"&1.GBK简体中文->BIG5繁体中文", 1},
                                                       {"&2.BIG5繁体中文->GBK简体中文", 5},
                                                       {"&3.GBK简体中文->SJIS日文", 6},
                                                       {"&4.SJIS日文->GBK简体中文", 7}};
    for (const auto& [caption, code] : conversions) {
        QAction* action = language->addAction(QString::fromUtf8(caption));
        connect(action, &QAction::triggered, this, [this, code = code] { convert_all_cells_encoding(code); });
    }
    QMenu* zoom = edit_menu_->addMenu(QStringLiteral("&S.显示比例"));
    commands(zoom, {"&1. 50%", "&2. 100%", "&3. 200%", "&4. 等宽"});

    QMenu* cells = menuBar()->addMenu(QStringLiteral("&C.单元格"));
    commands(cells->addMenu(QStringLiteral("&T.单元格类型")), {"&T.文本型", "&F.图片文件名型", "&P.图片数据型"});
    // One handler serves both colours; its flag picks background or text.
    item(cells, QStringLiteral("&F.文本颜色"), [this] { menu_colour_selected(false); });
    item(cells, QStringLiteral("&B.背景颜色"), [this] { menu_colour_selected(true); });
    item(cells, QStringLiteral("&N.字体"), &TableEditMainWindow::menu_font_selected);
    command(cells, QStringLiteral("&R.边距"));
    commands(cells->addMenu(QStringLiteral("&O.输入方式")),
             {"&1.通常型", "&2.字节型", "&3.短整数型", "&4.整数型", "&5.长整数型", "&6.小数型", "&7.双精度小数型",
              "&8.逻辑型", "&9.日期时间型"});
    commands(cells->addMenu(QStringLiteral("&A.对齐方式")),
             {"&1.上左", "&2.上中", "&3.上右", "&4.中左", "&5.中中", "&6.中右", "&7.下左", "&8.下中", "&9.下右",
              "&A.缩放图片", "&B.居中图片", "&C.缩放居中图片", "&D.平铺图片", "&E.缩放平铺图片"});
    commands(cells->addMenu(QStringLiteral("&L.边框或线条")),
             {"&A.添加边框", "&L.添加全部表格线", "&H.添加水平表格线", "&V.添加垂直表格线", "&1.添加单斜线",
              "&2.添加双斜线", "&3.添加交叉线", "-", "添加上边线", "添加下边线", "添加左边线", "添加右边线", "-",
              "&R.清除内部表格线", "&B.清除斜线或交叉线", "&C.清除所有表格线"});
    commands(cells->addMenu(QStringLiteral("&C.杂项")), {"&1.置为只读", "&2.取消只读", "&3.密码方式输入", "&4.取消密码方式"});
    cells->addSeparator();
    commands(cells, {"&E.清空", "&D.写入图片数据"});

    QMenu* about = menuBar()->addMenu(QStringLiteral("&A.关于"));
    item(about, QStringLiteral("自定义报表公式说明"), &TableEditMainWindow::menu_formula_help_selected);
    item(about, QStringLiteral("&A.关于Dravel"), &TableEditMainWindow::menu_about_selected);
}

// ---- start, close, resize ----

void TableEditMainWindow::tableedit_main_window_created(const QStringList& arguments) {
    // The stored preferences take effect before any table is shown.
    apply_preferences(read_preferences());
    register_qdb_association(QApplication::applicationFilePath());
    // A first argument is connected only when it is a regular file that
    // opens as a table file; anything else leaves the empty table.
    if (!arguments.isEmpty() && QFileInfo(arguments.first()).isFile()) {
        // The password is cleared rather than set to "?", so a protected file given as an argument
        // fails without a prompt.
        database_->file_name = arguments.first();
        database_->password.clear();
        if (!source1_->set_provider_name(kDatabaseProvider)) {
            source1_->set_provider_name(kMemoryProvider);
            // A file that will not open says nothing; only a refusal for size or memory is shown.
            if (!database_->refused().isEmpty()) ui::show_error(this, database_->refused(), kErrorCaption);
        }
    }
    update_status_bar();
}

bool TableEditMainWindow::tableedit_main_window_query_close() {
    // close_confirmed_ is set by 退出 after it has already asked, so the question is not repeated.
    // Otherwise only Cancel (1) stops the close.
    return close_confirmed_ || ask_save_if_modified() != 1;
}

void TableEditMainWindow::tableedit_main_window_destroyed() {
    // std::exchange returns the old flag, so the preferences are written at most once.
    if (std::exchange(destroyed_, true)) return;
    write_preferences(current_preferences());
}

void TableEditMainWindow::tableedit_main_window_resized() {
    const QSize client = centralWidget()->size();
    // Leaves a 5-pixel margin on each side. For example, a 420×250 client area gives a 410×240
    // grid; the size never goes below zero.
    grid_->setGeometry(5, 5, std::max(0, client.width() - 10), std::max(0, client.height() - 10));
}

void TableEditMainWindow::closeEvent(QCloseEvent* event) {
    if (!tableedit_main_window_query_close()) {
        event->ignore();
        return;
    }
    event->accept();
}

// The client area (between the menus and the status bar) is the central
// widget: 表格1 follows its size.
bool TableEditMainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == centralWidget() && event->type() == QEvent::Resize) tableedit_main_window_resized();
    return QMainWindow::eventFilter(watched, event);
}

Preferences TableEditMainWindow::current_preferences() const {
    Preferences p;
    p.grid_line_colour = grid_->grid_line_colour();
    p.background_colour = grid_->background_colour();
    p.block_selection = grid_->block_selection_allowed();
    p.rulers = grid_->rulers_shown();
    p.dotted_empty_lines = grid_->grid_lines_shown();
    // The preferences store "forbid" while the grid stores "allowed", hence the negation both
    // ways.
    p.forbid_row_resize = !grid_->row_resize_allowed();
    p.forbid_column_resize = !grid_->column_resize_allowed();
    p.paste_extends = grid_->paste_extends();
    return p;
}

void TableEditMainWindow::apply_preferences(const Preferences& p) {
    grid_->set_grid_line_colour(p.grid_line_colour);
    grid_->set_background_colour(p.background_colour);
    grid_->set_block_selection_allowed(p.block_selection);
    grid_->set_rulers_shown(p.rulers);
    grid_->set_grid_lines_shown(p.dotted_empty_lines);
    grid_->set_row_resize_allowed(!p.forbid_row_resize);
    grid_->set_column_resize_allowed(!p.forbid_column_resize);
    grid_->set_paste_extends(p.paste_extends);
}

// ---- the modified flag, new, exit, about ----

void TableEditMainWindow::mark_table_modified() {
    // Database edits go to the file at once, so they never leave the template unsaved.
    if (!database_mode()) g_table_modified = 1;
}

// Returns 1 when the pending action must stop. It returns 0 when the table is unmodified, on No,
// or on Yes followed by a successful save.
int TableEditMainWindow::ask_save_if_modified() {
    if (g_table_modified != 1) return 0;
    const ui::Answer answer =
        ui::message_box(this, {QStringLiteral("文件已经被修改，是否保存？"), QStringLiteral("询问"), ui::Icon::question,
                               ui::Buttons::yes_no_cancel, ui::Answer::yes});
    if (answer == ui::Answer::cancel) return 1;
    if (answer == ui::Answer::no) return 0;
    // A cancelled dialog or a failed write abandons the pending action, so
    // the edits are never dropped silently.
    return save_grid_file(QString(), false) == 0 ? 0 : 1;
}

void TableEditMainWindow::menu_new_selected() {
    if (ask_save_if_modified() == 1) return;
    // A new table is an in-memory table: in database mode the table file is
    // left alone and the in-memory table shown again.
    if (database_mode()) source1_->set_provider_name(kMemoryProvider);
    // After the switch above, this is memory1_.
    if (DataSource* ds = data_source1()) ds->reset(50, 10);
    g_table_modified = 0;
    // With no name, the next 保存 asks for a file.
    g_table_file_name.clear();
}

void TableEditMainWindow::menu_exit_selected() {
    if (ask_save_if_modified() == 1) return;
    // Marks the close as confirmed so closeEvent does not ask again.
    close_confirmed_ = true;
    close();
}

void TableEditMainWindow::menu_about_selected() {
    AboutWindow about(this);
    ui::exec_dialog(about);
}

// ---- template files ----

QString TableEditMainWindow::with_default_extension(const QString& path) {
    // Only a path with no suffix gains .grd: report becomes report.grd, while report.txt stays as
    // it is.
    return QFileInfo(path).suffix().isEmpty() ? path + QStringLiteral(".grd") : path;
}

QString TableEditMainWindow::template_dialog_folder() {
    // The folder of the last path a template dialog returned wins over the search below.
    if (!g_template_folder.isEmpty()) return g_template_folder;
    // The run folder, or the program's own folder when it was started from
    // its place in Kvdata/sys.
    for (const char* templates : {"Kvdata/report", "../report"}) {
        // Kvdata/report under the run folder is tried first, then ../report. If neither exists,
        // the dialog gets no folder.
        const QString folder = QDir::cleanPath(platform::run_dir() + QLatin1String(templates));
        if (QFileInfo(folder).isDir()) return folder;
    }
    return QString();
}

QString TableEditMainWindow::ask_template_file(bool save, const QString& caption) {
    const QString folder = template_dialog_folder();
    const QString path = save ? ui::save_file_name(this, caption, folder, kGridFilter)
                              : ui::open_file_name(this, caption, folder, kGridFilter);
    // The folder is remembered even when the load or save that follows fails.
    if (!path.isEmpty()) g_template_folder = QFileInfo(path).absolutePath();
    return path;
}

bool TableEditMainWindow::load_grid_file(const QString& path) {
    // A template is an in-memory table: in database mode it is loaded there
    // and shown instead of the table file, whose rows it must not overwrite.
    DataSource* ds = database_mode() ? memory1_ : data_source1();
    // memory1_ is never null, so in database mode only a failed load shows the error.
    if (!ds || !ds->load_file(path)) {
        ui::show_error(this, QStringLiteral("打开文件失败！"), kErrorCaption);
        return false;
    }
    // Switched only after a successful load, so a failed load leaves the table file shown.
    if (database_mode()) source1_->set_provider_name(kMemoryProvider);
    g_table_modified = 0;
    g_table_file_name = path;
    return true;
}

int TableEditMainWindow::save_grid_file(const QString& path, bool use_path) {
    // With use_path false, the save goes to the current template name, asking for one when there
    // is none.
    QString target = use_path ? path : g_table_file_name;
    if (target.isEmpty()) {
        target = ask_template_file(true, QStringLiteral("请输入欲保存到的表格文件名："));
        // Returns 0 when saved, 1 when no file was chosen, 2 when the write failed;
        // ask_save_if_modified treats both non-zero codes as cancel.
        if (target.isEmpty()) return 1;
        target = with_default_extension(target);
    }
    // The template is the in-memory table, also while database mode shows a
    // table file instead: a template file never receives the table file's view.
    if (!memory1_->save_file(target)) {
        // The table stays marked modified: nothing of it is on disk.
        ui::show_error(this, QStringLiteral("保存文件失败！"), kErrorCaption);
        return 2;
    }
    g_table_modified = 0;
    g_table_file_name = target;
    return 0;
}

void TableEditMainWindow::menu_open_selected() {
    if (ask_save_if_modified() == 1) return;
    const QString path = ask_template_file(false, QStringLiteral("请输入欲打开的表格文件名："));
    if (path.isEmpty()) return;
    load_grid_file(path);
    update_status_bar();
}

void TableEditMainWindow::menu_save_selected() { save_grid_file(QString(), false); }

void TableEditMainWindow::menu_save_as_selected() {
    const QString path = ask_template_file(true, QStringLiteral("请输入欲另存到的表格文件名："));
    if (path.isEmpty()) return;
    // Save As always takes the typed path, with .grd added when it has no suffix.
    save_grid_file(with_default_extension(path), true);
}

void TableEditMainWindow::menu_append_selected() {
    const QString path = ask_template_file(false, QStringLiteral("请输入欲添加进来的表格文件名："));
    if (path.isEmpty()) return;
    // The file is loaded into memory2_, the scratch table behind 数据源2.
    DataSource* other = source2_->source();
    if (!other || !other->load_file(path)) {
        ui::show_error(this, QStringLiteral("打开欲添加文件失败！"), kErrorCaption);
        return;
    }
    // In database mode the rows become records of the table file.
    if (database_mode()) report(database_->append_rows_of(*other));
    else if (DataSource* ds = data_source1()) platform::grid::append_template_rows(*ds, *other);
    // Does nothing in database mode, where the rows are already records in the file.
    mark_table_modified();
    // Emptied so the scratch table keeps no copy of the appended file.
    other->reset(1, 1);
}

// ---- database mode ----

void TableEditMainWindow::load_database_into_grid(const QString& file_name) {
    // Opened here only to check the password and size before the provider is touched; the file is
    // closed again before connecting.
    platform::db::TableFile file;
    QString password;
    bool opened = false;
    if (platform::db::TableFile::needs_password(file_name)) {
        for (int attempt = 0; attempt < DatabaseProvider::kPasswordAttempts; ++attempt) {
            const std::optional<QString> typed = ask_table_file_password(this, attempt);
            // A cancelled prompt returns without a message and changes nothing.
            if (!typed) return;
            if (file.open(file_name, *typed)) {
                password = *typed;
                opened = true;
                break;
            }
        }
    } else {
        opened = file.open(file_name, QString());
    }
    // A file that is no table file, one whose journal names another file, or
    // three wrong passwords: said, and nothing changes.
    if (!opened) {
        ui::show_error(this, QStringLiteral("打开数据库文件失败！"), kErrorCaption);
        return;
    }
    // Records that would need more cells than the table may hold: said
    // before anything is read, and nothing changes.
    if (const QString why = DatabaseProvider::too_large(file); !why.isEmpty()) {
        ui::show_error(this, why, kErrorCaption);
        return;
    }
    // The wait cursor lasts to the end of the function and covers the reading of the records.
    const ui::WaitCursor wait;
    file.close();
    // The grid is left with no source while the provider's file name and password change.
    source1_->set_provider_name(QString());
    database_->file_name = file_name;
    // The password that opened the file is handed on and is not "?", so connect_file opens the
    // file without asking again.
    database_->password = password;
    // The file went away or grew too large meanwhile: back to the in-memory
    // table.
    if (!source1_->set_provider_name(kDatabaseProvider)) {
        source1_->set_provider_name(kMemoryProvider);
        if (!database_->refused().isEmpty()) ui::show_error(this, database_->refused(), kErrorCaption);
    }
    // The modified flag and the file name stay the template's: its unsaved
    // edits wait in the in-memory table and are asked about again when the
    // program closes or another template replaces it.
}

void TableEditMainWindow::menu_open_database_selected() {
    if (ask_save_if_modified() == 1) return;
    const QString name = ui::open_file_name(this, QStringLiteral("请输入欲打开的数据库文件名："), QString(), kTableFileFilter);
    if (name.isEmpty()) return;
    load_database_into_grid(name);
    update_status_bar();
}

// Unlike 打开数据库, this lets the provider ask for the password itself and makes no size check first;
// a size refusal comes from the fill.
void TableEditMainWindow::menu_modify_database_selected() {
    if (ask_save_if_modified() == 1) return;
    const QString name = ui::open_file_name(this, QStringLiteral("请输入欲打开的数据库文件名："), QString(), kTableFileFilter);
    if (name.isEmpty()) return;
    const QString before = source1_->provider_name();
    database_->file_name = name;
    database_->password = DatabaseProvider::kAskPassword;
    if (!source1_->set_provider_name(kDatabaseProvider)) {
        // On failure the previous binding comes back, except that a failed table file falls back
        // to the in-memory table instead of being connected again.
        source1_->set_provider_name(before == kDatabaseProvider ? kMemoryProvider : before);
        if (!database_->refused().isEmpty()) ui::show_error(this, database_->refused(), kErrorCaption);
    }
}

// Only the binding changes; the provider's table file stays open.
void TableEditMainWindow::menu_leave_database_selected() { source1_->set_provider_name(kMemoryProvider); }

void TableEditMainWindow::cell_edited(int row, int column) {
    if (!database_mode()) {
        mark_table_modified();
        return;
    }
    // A one-cell block: an edit at row 3, column 2 writes {3, 2, 1, 1}.
    write_to_table_file({row, column, 1, 1});
}

void TableEditMainWindow::write_to_table_file(const Block& block) {
    report(database_->write_block(block));
}

void TableEditMainWindow::report(DatabaseProvider::Outcome outcome) {
    using O = DatabaseProvider::Outcome;
    // done shows nothing; each other outcome shows its own message.
    if (outcome == O::failed) ui::show_error(this, QStringLiteral("写入数据库失败！"), kErrorCaption);
    if (outcome == O::beyond_fields)
        ui::show_error(this, QStringLiteral("欲添加的数据列数多于数据库的字段数！"), kErrorCaption);
}

// ---- status bar, conversion, fonts, colours, windows ----

void TableEditMainWindow::update_status_bar() {
    const DataSource* ds = data_source1();
    const Block b = grid_->selection();
    // Empty when there is no source or no selected row.
    pane2_->setText(ds && b.rows > 0 ? status_text(*ds, b) : QString());
}

void TableEditMainWindow::convert_all_cells_encoding(int code) {
    // Marked before the source is checked. In database mode the whole table is then written back,
    // and write_cell passes over the heading row.
    mark_table_modified();
    DataSource* ds = data_source1();
    if (!ds) return;
    convert_cells(*ds, code);
    if (database_mode() && ds->row_count() > 0 && ds->column_count() > 0)
        write_to_table_file({1, 1, ds->row_count(), ds->column_count()});
}

void TableEditMainWindow::menu_font_selected() {
    const std::optional<QFont> font = ui::choose_font(this, last_font_);
    if (!font) return;
    last_font_ = *font;
    DataSource* ds = data_source1();
    if (!ds) return;
    // Style, family and size are each applied to the selection as read at that call; the size goes
    // through font_size_from_points.
    ds->set_font_style(grid_->selection(),
                       font_style_code(font->bold(), font->italic(), font->underline(), font->strikeOut()));
    ds->set_font_name(grid_->selection(), font->family());
    ds->set_font_size(grid_->selection(), font_size_from_points(font->pointSize()));
    mark_table_modified();
}

void TableEditMainWindow::menu_colour_selected(bool background) {
    // The colour window's constructor reads this global, so it must be set before the window is
    // built.
    g_colour_prompt = background ? QStringLiteral("请选择背景颜色:") : QStringLiteral("请选择文本颜色:");
    {
        // Scoped so the window is gone before its answer is read from the globals.
        ColourWindow window(this);
        ui::exec_dialog(window);
    }
    if (g_colour_chosen != 1) return;
    mark_table_modified();
    DataSource* ds = data_source1();
    if (!ds) return;
    if (background) ds->set_back_colour(grid_->selection(), g_chosen_colour);
    else ds->set_text_colour(grid_->selection(), g_chosen_colour);
}

void TableEditMainWindow::menu_table_properties_selected() {
    TablePropertiesWindow window(*grid_, this);
    ui::exec_dialog(window);
}

void TableEditMainWindow::menu_formula_help_selected() {
    // Owned by this window and deleted when closed; each choice opens another help window.
    auto* help = new FormulaHelpWindow(this);
    help->show();
}

void TableEditMainWindow::table_grid_right_button_pressed(const QPoint& global_position) {
    // The right-button menu is the 编辑 menu itself, shown at the global position the grid reports.
    edit_menu_->popup(global_position);
}

// ---- the command family ----

void TableEditMainWindow::run_table_command(const TableCommand& command) {
    using O = Operation;
    // Without a source no command runs, zoom and print included.
    DataSource* ds = data_source1();
    if (!ds) return;
    const Block b = grid_->selection();
    // A block needs at least one row and one column; block commands below return without effect
    // when there is none.
    const bool has_block = b.rows > 0 && b.columns > 0;
    const bool db = database_mode();

    // Commands that ask for input or act on the whole table are handled here, and each returns;
    // the rest fall through to the block commands below.
    switch (command.operation) {
    case O::zoom: grid_->set_zoom(command.value); return;
    case O::zoom_to_width: grid_->zoom_to_width(); return;
    case O::preview: platform::grid::open_preview(*ds, this); return;
    case O::page_setup:
        if (platform::grid::edit_page_setup(*ds, this)) mark_table_modified();
        return;
    case O::print: {
        // Said before the settings are asked for: without a printer they
        // would lead nowhere.
        const QString what = QStringLiteral("表格");
        if (!platform::grid::printer_available()) {
            ui::show_error(this, platform::grid::print_failure_message(what, platform::grid::kNoPrinterText), kErrorCaption);
            return;
        }
        // Printing goes on only when the setup dialog is confirmed, and that confirmation counts
        // as a change.
        if (!platform::grid::edit_page_setup(*ds, this)) return;
        mark_table_modified();
        if (const QString failed = platform::grid::print_to_default_printer(*ds); !failed.isEmpty())
            ui::show_error(this, platform::grid::print_failure_message(what, failed), kErrorCaption);
        return;
    }
    case O::copy: grid_->copy(); return;
    case O::row_height:
    case O::column_width: {
        const bool rows = command.operation == O::row_height;
        const std::optional<int> n =
            ui::input_number(this, rows ? QStringLiteral("请输入新行高（单位0.1毫米）") : QStringLiteral("请输入新列宽（单位0.1毫米）"),
                             rows ? QStringLiteral("新行高") : QStringLiteral("新列宽"), 0);
        // The number is asked for before the selection is checked, so with no selection it is
        // dropped. Zero and negative numbers are ignored.
        if (!n || *n <= 0 || !has_block) return;
        apply_to_block(*ds, b, command.operation, *n);
        mark_table_modified();
        return;
    }
    case O::heading_rows:
    case O::heading_columns:
    case O::margin: {
        const bool margin = command.operation == O::margin;
        const bool rows = command.operation == O::heading_rows;
        const std::optional<int> n = ui::input_number(
            this,
            margin ? QStringLiteral("请输入边距(单位0.1MM):") : rows ? QStringLiteral("请输入表头行数:") : QStringLiteral("请输入表头列数:"),
            margin ? QStringLiteral("单元格边距设置") : rows ? QStringLiteral("表头行数设置") : QStringLiteral("表头列数设置"),
            margin ? 9 : 0);
        // Any number, zero included, is applied, with or without a selection; the margin prompt
        // starts at 9.
        if (!n) return;
        mark_table_modified();
        apply_to_block(*ds, b, command.operation, *n);
        return;
    }
    case O::picture_data: {
        const QString path = ui::open_file_name(this, QStringLiteral("请输入图片文件名："), QString(), kPictureFilter);
        if (path.isEmpty()) return;
        // Marked even when the file turns out unreadable.
        mark_table_modified();
        QByteArray bytes;
        QFile file(path);
        // A missing, unreadable or oversized file (more than 32 MiB) leaves bytes empty, and the
        // empty data is still set in the block's first cell.
        if (QFileInfo(path).isFile() && file.size() <= kMaxPictureBytes && file.open(QIODevice::ReadOnly))
            bytes = file.readAll();
        if (has_block) ds->set_picture(b.row, b.column, bytes);
        return;
    }
    default: break;
    }

    // Commands marked Mark::first count as a change before the block check, even with no
    // selection.
    if (command.mark == Mark::first) mark_table_modified();
    if (!has_block) return;
    switch (command.operation) {
    case O::cut:
        // Copied before clearing, so cut leaves the texts on the clipboard.
        grid_->copy();
        ds->clear_contents(b);
        // The cleared cells are written to their records as empty texts.
        if (db) write_to_table_file(b);
        break;
    case O::clear:
        ds->clear_contents(b);
        if (db) write_to_table_file(b);
        break;
    case O::paste:
        if (db) {
            // Pasted cells are written to their records; the table file does
            // not grow by pasting.
            const bool extends = grid_->paste_extends();
            // Paste extension is switched off for this paste only and then restored, so the user's
            // setting, and the preference saved from it, is unchanged.
            grid_->set_paste_extends(false);
            grid_->paste();
            grid_->set_paste_extends(extends);
            write_to_table_file(grid_->selection());
        } else {
            grid_->paste();
        }
        break;
    case O::insert_row:
        if (db) {
            // Wherever the cursor is, a record is appended at the end and the cursor moves to its
            // first cell.
            const std::optional<int> row = database_->append_record();
            if (row) grid_->set_cursor(*row, 1);
            else report(DatabaseProvider::Outcome::failed);
        } else {
            apply_to_block(*ds, b, command.operation, command.value);
        }
        break;
    case O::delete_rows:
        // delete_rows clamps the range to record rows, so the heading row survives. In the
        // in-memory table, the cells whose references were lost are reported.
        if (db) report(database_->delete_rows(b.row, b.rows));
        else tell_lost_references(apply_to_block(*ds, b, command.operation, command.value), true);
        break;
    case O::insert_column:
    case O::delete_columns:
        // The table file's fields stay as they are.
        if (!db) tell_lost_references(apply_to_block(*ds, b, command.operation, command.value), false);
        break;
    // Every other block command goes to apply_to_block with its value; in database mode it changes
    // only the view, with no write to the table file.
    default: apply_to_block(*ds, b, command.operation, command.value); break;
    }
}

void TableEditMainWindow::tell_lost_references(const std::vector<platform::grid::CellPosition>& cells, bool rows) {
    // Nothing is said when no reference was lost.
    if (cells.empty()) return;
    ui::inform(this, lost_references_text(cells, rows));
}

// ---- the program ----

int program_entry_tableedit(int argc, char** argv) {
    QApplication app(argc, argv);
    platform::ui::install_qt_translations();
    platform::ui::install_session_probe();
    // The program-wide texts are released when the program ends.
    std::atexit([] { reset_tableedit_globals(); });
    // The program's own path is dropped, so arguments.first() is the first argument the user gave.
    auto* window = new TableEditMainWindow(QApplication::arguments().mid(1));
    // Deleted when closed, which runs the destructor and so writes the preferences.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    return app.exec();
}

}  // namespace tableedit
