#pragma once
// One program at a time on a year's books.
//
// A program that logs in to a year data set holds it until it logs out or
// ends, and no other program may log in to it, restore it, delete it,
// reinitialise it or renew it at a year end meanwhile. The hold is a lock
// (flock) on a small file beside the year folders,
// Kvdata/data/.<folder>.hold: the system drops it with the holding process,
// however that process ends (a crash, a kill, a power cut), so no file ever
// needs removing by hand. The holder removes the file when it lets go; one a
// killed holder left is simply taken again. The file lies outside the year
// folder, so a restore or a deletion that replaces or removes the folder
// keeps the hold. In a data folder shared by several OS users, each user's
// hold file is readable by the others, so that a year another user's program
// holds is told apart from a file that user's program left; the refusals
// name the file and its owner.
//
// Within one program every window and connection works on the books it
// holds; the hold only keeps other programs out. Each SetHold is a hold of
// its own, so two of them on one folder in one process refuse each other the
// way two programs do (tests stand two programs up that way).
#include <QString>

namespace shell {

inline const QString kSetHeldElsewhereMessage =
    QStringLiteral("该账套（年度）正在另一个程序中使用，请先在那里退出。");
// %1: the year folder. What another program holding the next year's books
// tells a year end.
inline const QString kNextYearHeldElsewhereMessage =
    QStringLiteral("下一年度的账套 %1 正在另一个程序中使用，请先在那里退出。结账失败，账簿和会计期间都没有改变。");
// %1: the data folder, %2: the system's reason.
inline const QString kHoldNotWritableMessage =
    QStringLiteral("无法在文件夹 %1 中写入账套的使用标记（%2），请确认该文件夹可以写入。");
// %1: the hold's file.
inline const QString kHoldNotAFileMessage =
    QStringLiteral("账套的使用标记 %1 不是普通文件，无法使用。请先删除它（它不是账簿数据），再重做这一步。");
// %1: the hold's file, a plain file with another name besides (a hard link).
inline const QString kHoldLinkedMessage =
    QStringLiteral("账套的使用标记 %1 是另一个文件的硬链接，无法使用。请先删除这个文件名（另一个名字下的文件不受影响），再重做这一步。");
// %1: the data folder, %2: the system's reason.
inline const QString kHoldNoLocksMessage =
    QStringLiteral("文件夹 %1 所在的文件系统不支持文件锁（%2），无法保证一个年度的账套只在一个程序中使用。"
                   "请把账套放在支持文件锁的磁盘或网络共享上。");
// Another OS user's hold file (a data folder shared between users). %1: the
// year folder, %2: the hold's file, %3: its owner (the user's name, or the
// number where the system has no name for it). Held by that user's program:
inline const QString kHeldByOtherUserMessage =
    QStringLiteral("【%1】该账套（年度）正在操作系统用户 %3 的程序中使用（使用标记 %2 是该用户的），请先在那里退出。");
// Held by no one, and this user may not remove it (a folder where only a
// file's owner removes it):
inline const QString kLeftByOtherUserMessage =
    QStringLiteral("【%1】的使用标记 %2 是操作系统用户 %3 的程序退出时留下的，现在没有程序在使用该账套（年度），"
                   "但本用户不能删除别的用户的文件。请让用户 %3 或管理员删除这个文件（它不是账簿数据），再重做这一步。");
// This user may not read it, so whether it is held cannot be told; where
// this user may remove it:
inline const QString kUnreadableOtherUserMessage =
    QStringLiteral("【%1】的使用标记 %2 是操作系统用户 %3 的文件，本用户无权读取，无法知道该账套（年度）是否正在使用："
                   "用户 %3 的程序可能正在使用该年度，也可能退出时留下了这个标记。请先在用户 %3 的程序中退出该年度；"
                   "该用户不在使用该年度时，可以删除这个文件（它不是账簿数据），再重做这一步。");
// The same where only its owner may remove it (a sticky folder, or one
// this user may not write):
inline const QString kUnreadableOtherUserKeptMessage =
    QStringLiteral("【%1】的使用标记 %2 是操作系统用户 %3 的文件，本用户无权读取，无法知道该账套（年度）是否正在使用："
                   "用户 %3 的程序可能正在使用该年度，也可能退出时留下了这个标记。请先在用户 %3 的程序中退出该年度；"
                   "该用户不在使用该年度时，请让用户 %3 或管理员删除这个文件（它不是账簿数据），再重做这一步。");
// %1: the year folder, %2: the hold's file. A holder whose file was removed
// or renamed while it held it, and another program has taken the year since.
inline const QString kHoldLostMessage =
    QStringLiteral("【%1】的使用标记 %2 已被删除或改名，该账套（年度）现在正在另一个程序中使用，这一步没有写入。"
                   "请先在另一个程序中退出该账套，再重做这一步。");

enum class HoldResult {
    taken,           // held now
    held_elsewhere,  // another program holds it
    failed,          // the hold's file could not be made or locked (failure_reason() says why)
};

// The file whose lock is the hold of the year folder `folder` of the data
// folder `data_dir` (Kvdata/data when empty), as a clean absolute path.
QString hold_file_path(const QString& folder, const QString& data_dir = {});

class SetHold {
public:
    SetHold() = default;
    ~SetHold();
    SetHold(const SetHold&) = delete;
    SetHold& operator=(const SetHold&) = delete;

    // Takes the hold on <data_dir>/<folder> (Kvdata/data when empty) without
    // waiting, releasing one held before. A folder that may not be written
    // is refused (failed), yet still tells a hold another program has there
    // (held_elsewhere); a file no one holds that may not be written is
    // removed and made anew, except another user's where only its owner
    // may remove it (a sticky folder), refused naming it. The file is made
    // readable by every user whatever the umask: another OS user's program
    // sharing the data folder opens it read-only to tell a year held from a
    // file left behind.
    HoldResult take(const QString& folder, const QString& data_dir = {});
    // Ends the hold and removes its file, when the file under its name is
    // still the one held (never another program's).
    void release();
    // Makes sure the hold still stands: its file removed or renamed while
    // held no longer keeps anyone out, so it is taken again under the name
    // (held_elsewhere when another program has taken it meanwhile; the old
    // lock is then kept, harmless, until release).
    HoldResult renew();
    bool held() const { return fd_ >= 0; }
    const QString& folder() const { return folder_; }
    // Why the last take failed, as a whole sentence naming the folder or
    // the file; for a hold another OS user's program has, the sentence
    // naming that user; "" otherwise.
    const QString& failure_reason() const { return reason_; }

private:
    HoldResult lock(const QString& name);

    int fd_ = -1;
    QString folder_;
    QString path_;
    QString reason_;
};

// The program's own holds, counted per folder: the first takes the hold, the
// last release ends it, and every window of the program shares it.
//
// Every operation on a year's files (a restore, a deletion, a compaction, a
// backup, a reinitialisation, the year end's next year) holds one while it
// works and goes on only when ok(); refusal() says why not, in the words a
// refused write has.
class ProgramHold {
public:
    // Joins the program's hold on `folder`, taking it when the program has
    // none yet. A hold the program has is renewed first (SetHold::renew), as
    // before a write: one lost to another program meanwhile is refused
    // (held_elsewhere, kHoldLostMessage; kHeldByOtherUserMessage naming the
    // user when that program is another OS user's, as a hold taken afresh
    // says), and so is one whose file cannot be had again (failed).
    explicit ProgramHold(const QString& folder);
    ~ProgramHold();
    ProgramHold(const ProgramHold&) = delete;
    ProgramHold& operator=(const ProgramHold&) = delete;

    HoldResult result() const { return result_; }
    bool ok() const { return result_ == HoldResult::taken; }
    const QString& folder() const { return folder_; }
    // The refusal in words ("" when held).
    QString refusal() const;

private:
    QString folder_;
    QString key_;  // the hold's file when it was taken
    HoldResult result_ = HoldResult::failed;
    QString reason_;
};

// Before a write into the database file `database_path` (every connection
// asks, see platform::db::set_write_guard): when this program holds its year
// the hold is renewed (SetHold::renew); the refusal in words when another
// program has the year now, "" otherwise.
QString check_hold_before_write(const QString& database_path);

// Whether this program holds `folder` now.
bool program_holds(const QString& folder);
// Whether another program holds `folder` now: when this program holds it,
// whether it lost the hold to another (renewed as before a write).
bool held_by_another_program(const QString& folder);

// The logged-in set: login takes its hold, logging out, the exit (and a new
// login) end it. The refusal in words when it was not taken ("" when held);
// a data folder that may not be written is refused whatever it holds.
QString hold_login_set(const QString& folder);
void release_login_set();
// Renews the login's hold (SetHold::renew) when there is one; the main
// window does so every second.
void renew_login_set();

}  // namespace shell
