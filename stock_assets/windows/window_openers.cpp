/*
 * Binds three names to this folder's opener functions through shell::set_window_opener, so that
 * opening one of those names in the shell reaches the matching window here.
 */
#include "stock_assets/windows/window_openers.h"

#include "shell/windows/window_openers.h"
#include "stock_assets/windows/asset_card_window.h"
#include "stock_assets/windows/depreciation_window.h"
#include "stock_assets/windows/stock_out_window.h"

namespace stock_assets {

void install_window_openers() {
    shell::set_window_opener(QStringLiteral("卡片"), open_asset_card_window);
    shell::set_window_opener(QStringLiteral("计提固定资产折旧"), open_depreciation_window);
    shell::set_window_opener(QStringLiteral("出库"), open_stock_out_window);
}

}  // namespace stock_assets
