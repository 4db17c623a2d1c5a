#pragma once
// Reinitialising (重新初始化): an enabled account set goes back to the state
// before it was enabled, so that its chart and opening figures can be worked
// on again. Everything posting and closing built from the vouchers goes (the
// detail ledger, the general ledger, the account balance table, the
// generated profit-and-loss vouchers, the posting marks); the vouchers the
// users entered, their audit marks and the opening figures in 账务初始化
// stay, so posting, carrying forward and closing rebuild the books.

namespace platform::db {
class Connection;
}

namespace accounts {

using platform::db::Connection;

// The reset, in one transaction: no account in use, the period back at the
// start month, the set neither enabled nor its chart confirmed; 科目余额表,
// 明细账 and 总账库 emptied; every generated voucher deleted whole (all pages
// of each voucher, by month and number, one of whose pages has the first
// summary "自动结转凭证"); every remaining page unposted. False when a
// statement failed (shown in the SQL error box), or when the year's hold is
// not had (another program has the year open, shell::ProgramHold): nothing
// changed.
bool reinitialise_books(Connection& c);

}  // namespace accounts
