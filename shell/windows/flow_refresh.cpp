#include "shell/windows/flow_refresh.h"

#include "platform/text/dates.h"
#include "platform/ui/ui.h"
#include "shell/flow_buttons.h"
#include "shell/globals.h"
#include "shell/windows/main_window.h"
#include "shell/windows/messages.h"

namespace shell {

void refresh_flow_buttons() {
    主窗口* w = 主窗口::instance();
    if (!w) return;
    // Nobody logged in means no account set to read: there is nothing to
    // recompute, and the buttons stay as closing the set left them.
    if (!require_login(w)) return;
    if (!w->数据库连接1.is_open() && !w->connect_main_connection()) {
        platform::ui::show_error(w, QStringLiteral("无法连接账套数据库，请与系统管理员联系！"),
                                 QStringLiteral("提示信息"));
        platform::ui::end_program();
        return;
    }
    w->记录集1.close();
    int y = 0, m = 0, d = 0;
    platform::text::ymd_from_ole(g_current_period, y, m, d);
    FlowButtons b = w->flow_buttons();
    decide_flow_buttons(read_flow_books(w->数据库连接1, g_current_period), m, b, g_year_carried_forward);
    w->set_flow_buttons(b);
}

}  // namespace shell
