#pragma once
// The table editor's main window: the table control 表格1 showing the data
// source 数据源1, bound to the in-memory table 通用提供者1 or, in database
// mode, to a table file through 数据库提供者1; 数据源2 with 通用提供者2 for
// appending another template; the menus and the two-pane status bar 状态条1.
#include <QFont>
#include <QMainWindow>
#include <QStringList>

#include "platform/grid/data_source.h"
#include "platform/grid/template_lines.h"
#include "tableedit/preferences.h"
#include "tableedit/windows/database_provider.h"

class QLabel;
class QMenu;
class QStatusBar;

namespace platform::grid {
class GridView;
}

namespace tableedit {

class DataSourceBinding;
struct TableCommand;

inline const QString kMemoryProvider = QStringLiteral("通用提供者1");
inline const QString kDatabaseProvider = QStringLiteral("数据库提供者1");

class TableEditMainWindow : public QMainWindow {
    Q_OBJECT
public:
    // `arguments`: the program's command-line arguments after its name.
    explicit TableEditMainWindow(const QStringList& arguments = {}, QWidget* parent = nullptr);
    ~TableEditMainWindow() override;

    // Controls.
    platform::grid::GridView* grid() const { return grid_; }                  // 表格1
    DataSourceBinding* data_source1_binding() const { return source1_; }     // 数据源1
    platform::grid::DataSource* memory_provider1() const { return memory1_; }  // 通用提供者1
    DataSourceBinding* data_source2_binding() const { return source2_; }     // 数据源2
    platform::grid::DataSource* memory_provider2() const { return memory2_; }  // 通用提供者2
    DatabaseProvider* database_provider1() const { return database_; }       // 数据库提供者1
    QStatusBar* status_bar1() const { return status_; }                      // 状态条1
    QLabel* status_pane(int index) const { return index == 0 ? pane1_ : pane2_; }
    QMenu* edit_menu() const { return edit_menu_; }

    // The data source 数据源1 shows now; null while it has no provider.
    platform::grid::DataSource* data_source1() const;
    bool database_mode() const;

    // Routines of the window.
    void mark_table_modified();
    int ask_save_if_modified();
    void menu_new_selected();
    void menu_exit_selected();
    void menu_about_selected();
    bool load_grid_file(const QString& path);
    // 0 saved, 1 the save dialog was cancelled, 2 the write failed (reported).
    int save_grid_file(const QString& path, bool use_path);
    void menu_open_selected();
    void menu_save_selected();
    void menu_save_as_selected();
    void menu_append_selected();
    void load_database_into_grid(const QString& file_name);
    void menu_open_database_selected();
    void menu_modify_database_selected();
    void menu_leave_database_selected();
    void update_status_bar();
    void convert_all_cells_encoding(int code);
    void menu_font_selected();
    void menu_colour_selected(bool background);
    void menu_table_properties_selected();
    void menu_formula_help_selected();
    void run_table_command(const TableCommand& command);
    // After a deletion of rows (or columns): names the cells whose formulas
    // referred only to the deleted lines; nothing when there are none.
    void tell_lost_references(const std::vector<platform::grid::CellPosition>& cells, bool rows);
    void table_grid_right_button_pressed(const QPoint& global_position);

    // The display properties as preferences, and the reverse.
    Preferences current_preferences() const;
    void apply_preferences(const Preferences& preferences);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void tableedit_main_window_created(const QStringList& arguments);
    bool tableedit_main_window_query_close();
    void tableedit_main_window_destroyed();
    void tableedit_main_window_resized();
    void build_menus();
    void cell_edited(int row, int column);
    // Writes cells of the table file's view to the file; a failure is reported.
    void write_to_table_file(const platform::grid::Block& block);
    // Tells what went wrong with a change of the table file; nothing when it was made.
    void report(DatabaseProvider::Outcome outcome);
    // A name chosen in a save dialog, with ".grd" added when it has no extension.
    static QString with_default_extension(const QString& path);
    // Where the template file dialogs start: the folder of the template last
    // chosen in one in this run, else the program's templates (Kvdata/report).
    static QString template_dialog_folder();
    // A template file dialog's answer; an answer remembers its folder.
    QString ask_template_file(bool save, const QString& caption);

    platform::grid::GridView* grid_;
    DataSourceBinding* source1_;
    platform::grid::DataSource* memory1_;
    DataSourceBinding* source2_;
    platform::grid::DataSource* memory2_;
    DatabaseProvider* database_;
    QStatusBar* status_;
    QLabel* pane1_;
    QLabel* pane2_;
    QMenu* edit_menu_ = nullptr;
    QFont last_font_;
    bool close_confirmed_ = false;
    bool destroyed_ = false;
};

// Start of the program: creates the main window and runs until it is destroyed.
int program_entry_tableedit(int argc, char** argv);

}  // namespace tableedit
