#pragma once
// The workflow state of the books and the six workflow buttons of the main
// window. Five buttons follow the state of the open period so that the button
// of the next step of the month is the one that can be pressed; the sixth
// (depreciation) only follows the login. The main window applies them
// (shell/windows/flow_refresh.h).
#include "platform/text/dates.h"

namespace platform::db {
class Connection;
}

namespace shell {

// What the refresh reads of the books for the open period. Counts are of
// voucher pages (rows of 凭证库), not of vouchers; a failed query leaves its
// figure at 0.
struct FlowBooks {
    bool carried_forward = false;  // December only: 总账库 holds 结转下年 rows
    double residue = 0;            // debit less credit of the period's profit-and-loss rows
    int all = 0;
    int posted = 0;
    int unaudited = 0;
};

// Reads the state of the period that begins on `period`. In December a year
// already carried forward ends the reading: nothing else decides the buttons.
FlowBooks read_flow_books(platform::db::Connection& c, platform::text::OleDate period);
// The `residue` that read_flow_books gives, read alone (no voucher counts).
double read_flow_residue(platform::db::Connection& c, platform::text::OleDate period);

// The enabled state of the five state-driven buttons.
struct FlowButtons {
    bool enter = false;   // 编制凭证按钮
    bool audit = false;   // 审核凭证按钮
    bool post = false;    // 凭证登账按钮
    bool carry = false;   // 结转损益按钮
    bool close = false;   // 期末结账按钮
    bool operator==(const FlowButtons&) const = default;
};

// Applies the books to the buttons. Each rule writes only the buttons it
// names, so the states it leaves alone come in through `buttons`.
// `year_carried_forward` is 1 in a December whose year is carried forward
// and 0 in every other month.
void decide_flow_buttons(const FlowBooks& books, int period_month, FlowButtons& buttons,
                         int& year_carried_forward);


}  // namespace shell
