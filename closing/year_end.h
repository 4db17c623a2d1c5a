#pragma once
// The year end: closing December hands the year over to the next year's data
// set "<name>(<Y+1>)". When that set does not exist yet it is made (the copy
// branch): a staging folder beside the final one gets an emptied copy of the
// template database, which the closing fills with the closed year's chart,
// users, settings and carry-over rows as the new opening balances. When it
// exists (a year closed again after its closing was undone) it is renewed in
// place (the renewal branch): new opening balances, ledgers rebuilt from
// them, its vouchers unposted and its generated carry-forward vouchers gone,
// its period back at its start.
//
// The next year's file is attached to the closing's connection before the
// closing's transaction and written in it, so December's closing and the
// next year commit together or not at all. The staged copy is on the disk
// (its file, its folder and the folder's name) before the commit; only after
// the commit does the staging folder take the final name. A staged folder
// left by a kill or a power cut after the commit is moved into place by the
// next start (see shell/interrupted_work.h).
#include <QString>

#include <filesystem>
#include <functional>
#include <memory>

#include "closing/ledger_rows.h"
#include "shell/set_hold.h"

namespace closing {

inline const QString kNextYearConnectFailure = QStringLiteral("   无法连接数据库，请与系统管理员联系！");

// What the year end shows and waits for before it changes anything.
struct YearEndHooks {
    std::function<void(const QString&)> inform;  // the renewal message
    std::function<void(int)> sleep_ms;           // the fixed waits
};

enum class YearEndBranch { Copy, Renewal };

struct YearEnd {
    int year = 0;             // the year being closed
    QString next_folder;      // "<name>(<Y+1>)"
    YearEndBranch branch = YearEndBranch::Copy;
    std::filesystem::path staging;  // the copy branch's staging folder
    bool attached = false;
    // The next year's books are this program's from the start of the year
    // end to its finish: no other program renews, restores or opens them
    // meanwhile.
    std::shared_ptr<shell::ProgramHold> next_hold;
    // CannotStage: why, in words ("" when nothing more is known).
    QString failure_reason;
};

enum class YearEndStart {
    Ready,
    NotAFolder,    // something other than a folder stands under the next year's name
    CannotStage,   // the staging folder or its database, or the next year's hold, could not be made
    CannotAttach,  // the next year's file could not be attached
    HeldElsewhere, // another program has the next year's books open
};

// The renewal message naming the existing set and the year.
QString renewal_message(const QString& next_folder, int next_year);

// Before the closing's transaction: decides the branch for closing `year` of
// the data set `folder`, shows the renewal message and takes the waits,
// stages the copy, and attaches the next year's file to `c`. Nothing is
// changed in either year. After a failure nothing is left behind. Refused
// while another program has the next year open.
YearEndStart begin_year_end(Connection& c, const QString& folder, int year, const YearEndHooks& hooks, YearEnd& ye);

// Inside the closing's transaction, after December's rows, general ledger
// and balance table are written: gives the next year its end state. False
// when a statement failed.
bool write_year_end(Connection& c, const YearEnd& ye);

// After the commit: detaches the next year and moves a staged copy into
// place. False when the move failed (the staged folder stays for the next
// start to move).
bool finish_year_end(Connection& c, YearEnd& ye);

// After a rollback (or when the closing did not get to its transaction):
// detaches the next year and removes the staged copy.
void abandon_year_end(Connection& c, YearEnd& ye);

}  // namespace closing
