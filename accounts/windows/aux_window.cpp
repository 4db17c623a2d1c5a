/*
 * Sets up the shared phrase-tree window for table 辅助, with the auxiliary selection globals as its
 * choice targets.
 */
#include "accounts/windows/aux_window.h"

#include "shell/globals.h"

namespace accounts {

辅助核算::辅助核算(QWidget* owner)
    : PhraseTreeWindow(owner, {QStringLiteral("辅助核算"), 288, 444, aux_table(), QStringLiteral("项目"), false,
                               &g_aux_selected_item, &g_aux_selected_category, nullptr}) {}

}  // namespace accounts
