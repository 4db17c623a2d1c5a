#pragma once
// Program-wide values: the state that crosses windows (the login context,
// requests and results between windows, settings kept once read, the text of
// the last message, fixed work arrays). Each value is written once, in the
// table of the subsystem whose windows specify it. The tables both define the
// values and drive reset_globals(), so no value can escape the reset.
//
// Start state: every number and flag 0, every text empty, every date 0
// (30 December 1899), every array filled with zeros.
// Kinds: flags are int (0 or 1; readers compare them with 1); dates are
// platform::text::OleDate; colours are Windows colour values 0x00BBGGRR as
// the settings file stores them.
//
// A table line is X(type, name) followed by a comment; a type with a comma
// needs an alias first.
#include <QString>
#include <QStringList>
#include <array>

#include "platform/text/dates.h"

class QTreeWidget;

using ClassTrees = std::array<QTreeWidget*, 5>;

// --- Subsystem 1: application shell, account sets and data access ---------
#define VARNEL_SHELL_VALUES(X)                                                                                \
    /* message text */                                                                                        \
    X(QString, g_last_message)                       /* text of the last message or information box */        \
    /* login context */                                                                                       \
    X(int, g_logged_in)                              /* 1 while a year data set is open and its user in */    \
    X(QString, g_chosen_set_name)                    /* account set picked in 选择套账 */                     \
    X(QString, g_set_folder)                         /* "<name>(<yyyy>)" of the open year data set */         \
    X(QString, g_set_folder_copy)                    /* the same, kept when the set is closed */              \
    X(QString, g_company_name)                       /* 基本信息.单位名称 */                                  \
    X(platform::text::OleDate, g_current_period)     /* 基本信息.会计期间: first day of the open month */     \
    X(int, g_accounting_system_code)                 /* 基本信息.会计制度, 0 to 10 */                         \
    X(QString, g_accounting_system_name)             /* name of that code */                                  \
    X(int, g_amount_decimals)                        /* 基本信息.金额小数位数 */                              \
    X(int, g_quantity_decimals)                      /* 基本信息.数量小数位数 */                              \
    X(int, g_unit_price_decimals)                    /* 基本信息.单价小数位数 */                              \
    X(QString, g_operator_name)                      /* 用户.用户名 of the user chosen at login */            \
    X(int, g_user_role)                              /* 用户.权限: 1 supervisor, 0 ordinary user */           \
    X(platform::text::OleDate, g_start_date)         /* date part of 基本信息.启用日期 */                     \
    X(platform::text::OleDate, g_start_year_first_day) /* 1 January of the start year */                      \
    X(platform::text::OleDate, g_day_before_start)   /* last day of the month before the start month */       \
    X(QString, g_costing_method)                     /* "移动加权" or "月末一次加权" */                       \
    X(int, g_accounts_confirmed)                     /* 基本信息.科目确认 */                                  \
    X(int, g_set_year)                               /* year of the open year data set */                     \
    X(QString, g_set_base_name)                      /* account-set name of the open year data set */         \
    X(int, g_first_chain_year)                       /* first year of the unbroken chain of years */          \
    /* derived state */                                                                                       \
    X(int, g_year_carried_forward)                   /* December and the year carried forward */              \
    /* login window */                                                                                        \
    X(QString, g_login_user_name)                    /* user chosen in 用户名选择 */                          \
    /* requests and results */                                                                                \
    X(QString, g_backup_window_mode)                 /* "备份" or "恢复", for 备份/恢复 */                    \
    /* settings cache */                                                                                      \
    X(int, g_list_text_colour)                       /* 列表框颜色.文字 */                                    \
    X(int, g_list_row_colour)                        /* 列表框颜色.行背景 */

// --- Subsystem 2: chart of accounts and opening balances -------------------
#define VARNEL_ACCOUNTS_VALUES(X)                                                                             \
    /* opening balances and enabling */                                                                       \
    X(int, g_opening_window_open)                    /* 1 while 账务初始化窗口 is open */                     \
    X(int, g_set_enabled_this_run)                   /* 1 once 启用套账 enabled the open set */               \
    X(int, g_opening_save_announce)                  /* 1: the opening save ends with "保存成功!" */          \
    X(QString, g_opening_entry_account)              /* 初始化录入窗口: the account's full name */            \
    X(double, g_opening_entry_opening_quantity)      /* 初始化录入窗口: 数量年初 */                           \
    X(double, g_opening_entry_opening_balance)       /* 初始化录入窗口: 年初余额 */                           \
    X(QString, g_opening_entry_opening_direction)    /* 初始化录入窗口: 方向年初, "-" for an empty row */     \
    X(double, g_opening_entry_debit_quantity)        /* 初始化录入窗口: 数量借 */                             \
    X(double, g_opening_entry_debit_total)           /* 初始化录入窗口: 借方累计 */                           \
    X(double, g_opening_entry_credit_quantity)       /* 初始化录入窗口: 数量贷 */                             \
    X(double, g_opening_entry_credit_total)          /* 初始化录入窗口: 贷方累计 */                           \
    X(QString, g_opening_entry_direction_clicked)    /* 初始化录入窗口: "借" or "贷" once clicked */          \
    X(int, g_scratch_quantity_flag)                  /* the clicked account keeps quantities */               \
    X(ClassTrees, g_account_class_trees)             /* the chart window's five class trees */                \
    /* chart window and account picker */                                                                     \
    X(QString, g_picked_account)                     /* full name selected or chosen in 会计科目窗口 */       \
    X(int, g_account_picked)                         /* 1: the picker closed with a choice */                 \
    X(int, g_account_pick_blank)                     /* 1: that choice was 插入空白 */                        \
    X(QString, g_selected_account_parent)            /* 上级科目 of the account last selected */              \
    X(int, g_selected_account_level)                 /* 科目级别 of that account, 0 at the top */             \
    X(QString, g_selected_account_class)             /* class name of the chart window's current tab */       \
    X(int, g_account_class_index)                    /* class number 1 to 5 of that tab */                    \
    X(QString, g_account_tree_depth)                 /* deepest level the trees load, read at opening */      \
    X(QString, g_account_setup_mode)                 /* request to 科目设置窗口: 增加同级科目 and so on */     \
    X(int, g_account_setup_ok_allowed)               /* request to 科目设置窗口: 1 lets it save */            \
    /* summary phrases, auxiliary items, account settings window */                                           \
    X(int, g_summary_picked)                         /* 1: 摘要窗口 closed with a choice */                   \
    X(QString, g_picked_summary)                     /* 摘要窗口: selected item's text, then the choice */    \
    X(QString, g_summary_selected_category)          /* 所在分类 of the selected summary item */              \
    X(QString, g_aux_selected_item)                  /* 辅助核算: text of the selected item */                \
    X(QString, g_aux_selected_category)              /* 所在分类 of the selected auxiliary item */            \
    X(QString, g_account_setup_direction)            /* 科目设置窗口: "借", "贷" or empty (none chosen) */    \
    X(int, g_account_setup_mirror)                   /* 1: the account saved lies under 主营业务收入 */

// --- Subsystem 3: voucher entry ---------------------------------------------
#define VARNEL_VOUCHER_VALUES(X)                                                                              \
    /* requests of the main window's commands to 凭证窗口 */                                                  \
    X(int, g_voucher_new_entry_mode)                 /* 1: 凭证窗口 starts a new voucher */                   \
    X(int, g_voucher_unaudited_only)                 /* 1: 凭证窗口 shows the unaudited vouchers */           \
    X(QString, g_audit_action)                       /* "审核" or "撤销": what 凭证窗口 audits */             \
    /* account sets and login: login clears it */                                                         \
    X(int, g_voucher_window_hidden)                  /* 1: 凭证窗口 works unseen (printing all vouchers) */   \
    X(int, g_open_voucher_other_year)                /* 1: read the requested voucher from its own year */    \
    /* the open-one-voucher request */                                                                        \
    X(int, g_open_voucher_request)                   /* 1: 凭证窗口 opens the voucher below */                \
    X(platform::text::OleDate, g_open_voucher_date)  /* 日期 of the requested voucher */                      \
    X(QString, g_open_voucher_number)                /* 月编号 of the requested voucher, as text */           \
    X(int, g_open_voucher_page)                      /* page of the request (written, not read) */            \
    X(int, g_open_voucher_page_count)                /* page count of the request (written, not read) */      \
    X(int, g_open_voucher_print_and_close)           /* 1: print the requested voucher and close */           \
    /* options read when 凭证窗口 opens */                                                                    \
    X(int, g_delete_voucher_renumbers)               /* 凭证.删除一张凭证后自动重新编号 */                    \
    X(int, g_delete_voucher_removes_note)            /* 凭证.删除出库凭证后自动删除对应出库单 */              \
    X(QString, g_voucher_export_folder)              /* 凭证.默认导出位置, ending in "/" */                   \
    /* the voucher shown by 凭证窗口 */                                                                       \
    X(platform::text::OleDate, g_voucher_date)       /* 日期 of the voucher shown */                          \
    X(int, g_voucher_number)                         /* 月编号 of the voucher shown */                        \
    X(int, g_voucher_page)                           /* 页号 of the page shown (标签4) */                     \
    X(int, g_voucher_page_count)                     /* 总页号 of the voucher shown (标签6) */                \
    X(int, g_voucher_selected_line)                  /* line 1 to 7 last selected, 0 none */                  \
    X(int, g_voucher_filling)                        /* 1 while a page or the buffer is rewritten */          \
    X(int, g_voucher_just_deleted)                   /* 1: the voucher shown was just deleted */              \
    X(QString, g_voucher_debit_total_text)           /* 借方金额合计编辑框 as last computed */                \
    X(QString, g_voucher_credit_total_text)          /* 贷方金额合计编辑框 as last computed */                \
    /* 凭证日期窗口 */                                                                                        \
    X(int, g_picked_day)                             /* the day chosen */                                     \
    X(int, g_day_dialog_cancelled)                   /* 1: left by 取消 */                                    \
    /* a quantity line handed to 移动加权平均法 or 数量单价窗口 and back */                                   \
    X(QString, g_stock_line_direction)               /* "借", "贷" or "非数量核算科目" */                         \
    X(double, g_stock_line_amount_in)                /* the line's amount before the dialog */                \
    X(double, g_stock_line_quantity_in)              /* the line's quantity before the dialog */              \
    X(double, g_stock_line_amount_out)               /* the amount handed back */                             \
    X(double, g_stock_line_quantity_out)             /* the quantity handed back */                           \
    X(double, g_moving_average_unit_cost)            /* unit cost of the stock issued */                      \
    X(double, g_stock_on_hand)                       /* quantity on hand behind that cost */                  \
    /* 附件数窗口 */                                                                                          \
    X(qint64, g_attachment_count)                    /* the count typed, 0 unless 确定 */

// --- Subsystem 4: posting and period-end closing ----------------------------
#define VARNEL_CLOSING_VALUES(X)                                                                              \
    X(QString, g_posting_window_mode)                /* "凭证登帐", "结转损益" or "期末结账" */               \
    X(int, g_carry_forward_auto_post)                /* 凭证.自动结转凭证自动记账 */                       \
    X(int, g_carry_forward_two_vouchers)             /* 凭证.结转损益只生成两张凭证 */

// --- Subsystem 5: books and balance analysis --------------------------------
#define VARNEL_BOOKS_VALUES(X)                                                                                \
    X(QString, g_ledger_mode)                        /* book the ledger window opens with */                  \
    X(int, g_multi_column_limit)                     /* 账页.多栏账允许查询最多科目数 */                      \
    /* aging window and statement of account */                                                               \
    X(int, g_aging_built)                            /* 1 once the aging window built an analysis */          \
    X(QString, g_aging_account)                      /* account text of the last analysis, trimmed */         \
    X(QString, g_statement_account)                  /* account whose statement 对账单列表框 shows */         \
    /* results of 科目余额表查询 */                                                                           \
    X(int, g_balance_query_cancelled)                /* 1: left by 取消 */                                    \
    X(QString, g_balance_query_account)              /* "[全部]" or an account's full name */                 \
    X(int, g_balance_query_with_leaf_accounts)       /* 含明细科目 */                                         \
    X(int, g_balance_query_show_opening)             /* 年初数 shown */                                       \
    X(int, g_balance_query_show_month_opening)       /* 本月期初余额 shown */                                 \
    X(int, g_balance_query_show_month_movement)      /* 本月发生额 shown */                                   \
    X(int, g_balance_query_show_year_movement)       /* 本年累计发生额 shown */                               \
    X(int, g_balance_query_hide_zero)                /* accounts ending at zero left out */                   \
    X(QString, g_balance_query_class_condition)      /* "(科目分类='资产类' or …)" */                         \
    X(QString, g_balance_query_class_path)           /* "/资产类/…" */                                        \
    X(int, g_trial_balance_detail_colour)            /* 科目余额表.明细栏颜色 */                                         \
    X(QString, g_ledger_template)                    /* template file last loaded into 账页数据源 */          \
    X(QStringList, g_ledger_print_font)              /* print-font item split in name and size */             \
    X(double, g_ledger_balance)                      /* running balance of the book being built */            \
    X(int, g_ledger_month_total_seen)                /* 1 once the book met a "本月合计" row */               \
    X(int, g_multi_column_totals_three_lines)        /* 账页.多栏账合计栏分3行 */                              \
    X(int, g_hide_empty_months)                      /* 账页.不显示无内容月份 */                               \
    X(int, g_ledger_click_armed)                     /* 1 after a first press on the ledger grid */           \
    X(QString, g_drilldown_account)                  /* account of the trial-balance row drilled into */      \
    X(QString, g_drilldown_book)                     /* "明细账" for a leaf, else "总账" */

// --- Subsystem 6: financial statements and analysis -------------------------
#define VARNEL_STATEMENTS_VALUES(X)                                                                           \
    X(int, g_trial_balance_mode)                     /* 1 while 3.科目余额表 is chosen or generated */        \
    X(int, g_analysis_trial_balance_built)           /* 1 once the analysis build filled 试算平衡表 */        \
    X(int, g_analysis_open_month_added)              /* 1 once that build took the open month's lines */      \
    X(QString, g_report_name)                        /* name of the statement shown, "1.资产负债表" … */            \
    /* the statements window */                                                                               \
    X(int, g_report_generated)                       /* 1 once 生成 filled the statement shown */ \
    X(QString, g_report_last_name)                   /* statement of the last generation */ \
    X(QString, g_report_last_year)                   /* year box text of the last generation, trimmed */ \
    X(QString, g_report_last_month)                  /* month box text of the last generation, trimmed */ \
    X(int, g_statements_click_pending)               /* 1 after a first press on the listing */ \
    X(int, g_scratch_count)                          /* count read by the last counting query */               \
    X(QString, g_electricity_account_condition)      /* [特别科目] 生产用电科目: 科目='A' or 科目='B' */       \
    X(QString, g_wage_account_condition)             /* [特别科目] 生产用工资科目, the same form */           \
    X(int, g_scratch_loop_year)                      /* the year the analysis is reading */                  \
    X(platform::text::OleDate, g_analysis_start_date) /* 基本信息.启用日期 of that year */                    \
    X(platform::text::OleDate, g_analysis_open_period) /* 基本信息.会计期间 of the open year */               \
    X(platform::text::OleDate, g_ind_prestart_totals_date) /* the VAT table's "本年累计" row; 1976: none */    \
    X(double, g_ind_main_revenue)                    /* the VAT table's sums of the year */                   \
    X(double, g_ind_other_revenue)                                                                            \
    X(double, g_ind_sales_revenue)                                                                            \
    X(double, g_ind_output_vat)                                                                               \
    X(double, g_ind_input_vat)                                                                                \
    X(double, g_ind_vat_payable)                                                                              \
    X(double, g_ind_export_refund)                                                                            \
    X(double, g_ind_vat_credit_at_end)               /* 期末留抵 of the table's last row */                   \
    X(double, g_ind_advance_receipts)                /* the yearly figures of the indicators */               \
    X(double, g_ind_receivables_debits)                                                                       \
    X(double, g_ind_payables_credits)                                                                         \
    X(double, g_ind_other_payables)                                                                           \
    X(double, g_ind_other_receivables)                                                                        \
    X(double, g_ind_cost_of_sales)                                                                            \
    X(double, g_ind_other_cost)                                                                               \
    X(double, g_ind_production_cost)                                                                          \
    X(double, g_ind_materials_used)                                                                           \
    X(double, g_ind_period_expenses)                                                                          \
    X(double, g_ind_finance_expense)                                                                          \
    X(double, g_ind_admin_expense)                                                                            \
    X(double, g_ind_selling_expense)                                                                          \
    X(double, g_ind_interest_expense)                                                                         \
    X(double, g_ind_business_tax)                                                                             \
    X(double, g_ind_investment_income)                                                                        \
    X(double, g_ind_non_operating_expense)                                                                    \
    X(double, g_ind_non_operating_income)                                                                     \
    X(double, g_ind_production_wages)                                                                         \
    X(double, g_ind_wages_accrued)                                                                            \
    X(double, g_ind_electricity)                                                                              \
    X(double, g_ind_income_tax)                                                                               \
    X(double, g_ind_paid_in_capital)                                                                          \
    X(double, g_ind_current_assets_open)                                                                      \
    X(double, g_ind_current_assets_close)                                                                     \
    X(double, g_ind_current_liabilities)                                                                      \
    X(double, g_ind_total_liabilities)                                                                        \
    X(double, g_ind_total_assets_open)                                                                        \
    X(double, g_ind_total_assets_close)                                                                       \
    X(double, g_ind_inventory_open)                                                                           \
    X(double, g_ind_inventory_close)                                                                          \
    X(double, g_ind_equity_open)                                                                              \
    X(double, g_ind_equity_close)                                                                             \
    X(double, g_ind_operating_profit)                                                                         \
    X(double, g_ind_total_profit)                                                                             \
    X(double, g_ind_net_profit)                                                                               \
    X(double, g_ind_loan_balance_sum)                /* the twelve month-start loan balances */               \
    X(double, g_ind_fixed_asset_purchases)           /* fixed assets on pages with input VAT */               \
    /* the financial analysis window */                                                                      \
    X(int, g_margin_table_built)                     /* 1 once the margin lists were filled */                \
    X(int, g_price_items_loaded)                     /* 1 once the quantity accounts were listed */           \
    X(QStringList, g_analysis_tab_lists)             /* entry N: the list view of tab index N */              \
    X(QString, g_curve_explanation)                  /* explanation of the curve set drawn last */            \
    X(QString, g_vat_list_year)                      /* 增值税明细表: the year clicked */                       \
    X(QString, g_vat_return_period)                  /* 简易增值税申报表: yyyymm of the line */                 \
    X(double, g_vat_return_sales)                                                                             \
    X(double, g_vat_return_output_tax)                                                                        \
    X(double, g_vat_return_input_tax)                                                                         \
    X(double, g_vat_return_credit_brought_forward)                                                            \
    X(double, g_vat_return_input_tax_reversed)                                                                \
    X(double, g_vat_return_export_refund)                                                                     \
    X(double, g_vat_return_deductible_total)                                                                  \
    X(double, g_vat_return_deducted)                                                                          \
    X(double, g_vat_return_tax_payable)                                                                       \
    X(double, g_vat_return_credit_carried_forward)                                                            \
    X(double, g_vat_return_tax_reduction)                                                                     \
    X(double, g_vat_return_tax_payable_total)                                                                 \
    X(double, g_vat_return_unpaid_at_start)                                                                   \
    X(double, g_vat_return_paid_in_period)                                                                    \
    X(double, g_vat_return_unpaid_at_end)

// --- Subsystem 7: voucher review and printing --------------------------------
#define VARNEL_REVIEW_VALUES(X)                                                                               \
    /* print settings: the request to 打印设置 and the values a print path reads */                          \
    X(QString, g_print_settings_section)             /* request to 打印设置: "凭证", "账页" or "报表" */       \
    X(QString, g_print_paper)                        /* 纸张 as read */                                       \
    X(QString, g_print_margin_top)                   /* 上边距 as read (millimetres) */                       \
    X(QString, g_print_margin_bottom)                /* 下边距 as read */                                     \
    X(QString, g_print_margin_left)                  /* 左边距 as read */                                     \
    X(QString, g_print_margin_right)                 /* 右边距 as read */                                     \
    X(QString, g_print_orientation)                  /* 方向 as read: "#纵向" or "#横向" */                   \
    X(QString, g_print_scale)                        /* 打印缩放比 as read (percent) */                       \
    X(QString, g_print_without_preview)              /* 不预览直接打印 as read */                             \
    X(QString, g_print_cut_line)                     /* 裁剪线 as read */                                     \
    X(QString, g_print_period_end_date)              /* 打印期末日期而非实际日期 as read */                   \
    X(QString, g_print_two_per_a4)                   /* A4一纸可两号打印 as read */                           \
    X(int, g_print_setup_result)                     /* last page setup applied: 1 accepted, 0 refused */      \
    /* the voucher browser */                                                                                 \
    X(QString, g_browse_list_mode)                   /* list shown: "查凭证", "科目汇总" or "" (none yet) */   \
    X(int, g_browse_page_count)                      /* voucher pages the last search listed */

// --- Subsystem 8: inventory costing and fixed assets -------------------------
#define VARNEL_STOCK_ASSETS_VALUES(X)                                                                         \
    X(int, g_card_edit_mode)                         /* 0 new card, 1 edit the card handed over */          \
    X(double, g_card_code)                           /* the card handed over: 编码 */                         \
    X(QString, g_card_code_text)                     /* its code as the list shows it */                      \
    X(QString, g_card_category)                      /* 资产类别 */                                           \
    X(QString, g_card_asset_name)                    /* 资产名称 */                                           \
    X(QString, g_card_department)                    /* 使用部门 */                                           \
    X(platform::text::OleDate, g_card_in_service_date) /* 投入使用日期 */                                     \
    X(double, g_card_original_value)                 /* 资产原值 */                                           \
    X(double, g_card_residual_rate)                  /* 净残值率 */                                           \
    X(double, g_card_accumulated_depreciation)       /* 已累计折旧 */                                         \
    X(double, g_card_remaining_months)               /* 剩余使用月数 */                                       \
    X(QString, g_card_depreciation_attr1)            /* 计提属性1 */                                          \
    X(QString, g_card_depreciation_attr2)            /* 计提属性2 */                                          \
    X(QString, g_card_depreciation_account)          /* 折旧科目 */                                                \
    X(int, g_stockout_new_note)                      /* 1 while 出库 shows a note not yet saved */            \
    X(int, g_stockout_delete_voucher_with_note)      /* 凭证.删除出库单后自动删除对应凭证 */                   \
    X(int, g_stockout_renumber_after_generate)       /* 凭证.出库单窗口月末生成出库凭证后自动按日期重排本月凭证号 */

#define VARNEL_ALL_VALUES(X)                                                                                  \
    VARNEL_SHELL_VALUES(X)                                                                                    \
    VARNEL_ACCOUNTS_VALUES(X)                                                                                 \
    VARNEL_VOUCHER_VALUES(X)                                                                                  \
    VARNEL_CLOSING_VALUES(X)                                                                                  \
    VARNEL_BOOKS_VALUES(X)                                                                                    \
    VARNEL_STATEMENTS_VALUES(X)                                                                               \
    VARNEL_REVIEW_VALUES(X)                                                                                   \
    VARNEL_STOCK_ASSETS_VALUES(X)

#define VARNEL_DEFINE_VALUE(type, name) inline type name{};
VARNEL_ALL_VALUES(VARNEL_DEFINE_VALUE)
#undef VARNEL_DEFINE_VALUE

// Puts every program-wide value back into its start state.
void reset_globals();
