#pragma once
// The aids that live outside the program: the tutorial, the help page and the
// change log (files the build puts into the run folder) open with the
// desktop's default program, the calculator and the table editor start as
// programs of their own. Nothing waits for them, and a document that is
// missing or a start that fails says what could not be opened or started.
#include <QString>

class QWidget;

namespace shell {

// The calculator program: the setting 其他/计算器 when set, else the first of
// the usual desktop calculators found on PATH; empty when there is none.
QString calculator_program();

void open_tutorial(QWidget* owner);       // Kvdata/help/图解财务操作说明.htm
void open_help_page(QWidget* owner);      // help/help.htm
void open_change_log(QWidget* owner);     // Kvdata/sys/升级日志.txt
void start_calculator(QWidget* owner);
// Needs a login (the login-required message otherwise): Kvdata/sys/tolvane.
void start_table_editor(QWidget* owner);

}  // namespace shell
