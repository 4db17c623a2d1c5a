#include "books/windows/ledger_print.h"

#include "platform/grid/grid_print.h"
#include "platform/text/numbers.h"
#include "platform/ui/ui.h"
#include "shell/settings.h"

namespace books {

namespace {
const QString kSection = QStringLiteral("账页");
int tenths(const QString& key) {
    return int(platform::text::leading_number(shell::read_setting(kSection, key)) * 10);
}
}  // namespace

platform::grid::PageSetup ledger_page_setup() {
    platform::grid::PageSetup s;
    s.paper = platform::grid::paper_code(shell::read_setting(kSection, QStringLiteral("纸张")));
    s.orientation = shell::read_setting(kSection, QStringLiteral("方向")) == QStringLiteral("#横向") ? 1 : 0;
    s.margin_left = tenths(QStringLiteral("左边距"));
    s.margin_top = tenths(QStringLiteral("上边距"));
    s.margin_right = tenths(QStringLiteral("右边距"));
    s.margin_bottom = tenths(QStringLiteral("下边距"));
    const int scale = int(platform::text::leading_number(shell::read_setting(kSection, QStringLiteral("打印缩放比"))));
    s.scale = scale > 0 ? scale : 100;
    return s;
}

void print_ledger_page(platform::grid::DataSource& ds, QWidget* owner) {
    if (!platform::grid::apply_page_setup(ds, ledger_page_setup())) {
        platform::ui::inform(owner, QStringLiteral("页面设置不适合当前打印机，请重新设置页面。"));
        return;
    }
    if (shell::read_setting(kSection, QStringLiteral("不预览直接打印"), QStringLiteral("0")) == QStringLiteral("1")) {
        const QString failure = platform::grid::print_to_default_printer(ds);
        if (!failure.isEmpty()) platform::ui::inform(owner, failure);
        return;
    }
    platform::grid::open_preview(ds, owner);
}

}  // namespace books
