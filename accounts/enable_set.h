#pragma once
// Enabling an account set: the one-time step that turns the saved opening
// figures into the starting state of the books and marks the set in use.
#include "accounts/opening_balances.h"

namespace accounts {

// Reads 基本信息.启用日期 into the start dates of the login context, then, in
// one transaction, writes the opening rows of 明细账, rebuilds 科目余额表
// from 账务初始化 and 总账库 from those rows, marks the accounts with
// figures in use and sets 基本信息.是否启用. `rows` is the opening list as
// just saved into 账务初始化. False when anything failed (the failure is in
// the SQL error box): nothing is then changed and the set is not enabled.
bool enable_account_set(Connection& c, const OpeningRows& rows);

// The steps, each running inside the caller's transaction:
// 明细账 emptied, then per row with figures a "年初余额" row dated 1 January
// and, from a February start on, a "本年累计" row dated the day before the
// start month, both with voucher number 9999.
void write_opening_ledger_rows(Connection& c, const OpeningRows& rows);
// 科目余额表 as a copy of 账务初始化 with the balance at the start
// (magnitudes, 方向 from the sign; debit counts positive; a balance within
// 1e-7 of zero is a level 0).
void build_account_balances(Connection& c);
// 总账库 from the opening rows of 明细账, per top-level account: one netted
// "年初余额" row and, from a February start on, one "本年累计" row.
void build_opening_general_ledger(Connection& c);

}  // namespace accounts
