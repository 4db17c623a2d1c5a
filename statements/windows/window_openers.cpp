/*
 * Registers the two windows of this folder with the shell under their names, so that the shell
 * opening either name calls its open function.
 */
#include "statements/windows/window_openers.h"

#include "shell/windows/window_openers.h"
#include "statements/windows/analysis_window.h"
#include "statements/windows/statements_window.h"

namespace statements {

void install_window_openers() {
    shell::set_window_opener(QStringLiteral("资产负债表"), open_statements_window);
    shell::set_window_opener(QStringLiteral("财务分析"), open_analysis_window);
}

}  // namespace statements
