/*
 * Drives the program under test on a real X display for gtest: it brings up Xvfb and openbox (or
 * uses a display given by the environment or by another session), copies the build's run folder
 * into a temporary folder, and starts the program there with a home and environment of its own.
 * The program is asked about its windows, cells and items over a Unix socket, one compact JSON
 * line each way, and every rectangle in an answer is moved to where the X server has the window.
 * Input goes through xdotool and xmodmap, and each click is waited for in the program's press
 * count before the next input. A failing step takes screenshots and throws StepFailed naming the
 * current step; the destructor ends the program, the window manager and the X server in that order
 * and keeps the folder when the test failed. The stored books are read directly, read-only, with
 * sqlite.
 */
#include "session/session.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QSize>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "platform/db/jet_functions.h"

#include <algorithm>
#include <cerrno>
#include <map>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// The process environment, copied by Env::inherited as the base for every child.
extern char** environ;

namespace session {
namespace {

using Clock = std::chrono::steady_clock;

// A value that does not parse, or is zero or negative, counts as 1.0; with "2.5", a bound of 10 s
// becomes 25 s.
double timeout_scale() {
    bool ok = false;
    const double s = qEnvironmentVariable("VARNEL_SESSION_TIMEOUT_SCALE").toDouble(&ok);
    return ok && s > 0 ? s : 1.0;
}

// Bound counts milliseconds (wait_until prints count / 1000 as seconds): 10000 times 2.5 gives
// 25000, and any fraction is dropped by the cast.
Bound scaled(Bound b) { return Bound(qint64(double(b.count()) * timeout_scale())); }

// Zero when the variable is unset or not a number, and then pace() does not sleep.
int slow_ms() { return qEnvironmentVariableIntValue("VARNEL_SESSION_SLOW"); }

// ----- child processes ------------------------------------------------------

struct Env {
    // Entries in the "NAME=value" form that execvpe takes, in insertion order.
    std::vector<std::string> entries;
    // Removing first keeps each name to one entry, so a later set replaces an inherited value
    // instead of adding a second one.
    void set(const QString& name, const QString& value) {
        unset(name);
        entries.push_back((name + "=" + value).toStdString());
    }
    void unset(const QString& name) {
        // The prefix includes '=', so unsetting "HOME" leaves "HOMEPATH" alone; rfind(prefix, 0)
        // == 0 is a starts-with test.
        const std::string prefix = (name + "=").toStdString();
        std::erase_if(entries, [&](const std::string& e) { return e.rfind(prefix, 0) == 0; });
    }
    static Env inherited() {
        // Copies the environment as it is at the moment of the call; later changes to the process
        // environment do not reach an Env made earlier.
        Env e;
        for (char** p = environ; *p; ++p) e.entries.emplace_back(*p);
        return e;
    }
};

// Starts argv in a process group of its own that dies with this process.
// fds: what the child gets as 0, 1, 2 (-1: /dev/null); keep: one more fd
// left open in the child.
pid_t spawn(const QStringList& argv, const Env& env, int out_fd, int err_fd, int keep_fd = -1) {
    // Argument and environment strings are built before fork, so the child only hands pointers
    // into them to execvpe; the environment is copied because data() on the const entries would
    // not give the char* that execvpe wants.
    std::vector<std::string> args;
    for (const QString& a : argv) args.push_back(a.toStdString());
    std::vector<char*> cargs, cenv;
    for (auto& a : args) cargs.push_back(a.data());
    cargs.push_back(nullptr);
    std::vector<std::string> env_copy = env.entries;
    for (auto& e : env_copy) cenv.push_back(e.data());
    cenv.push_back(nullptr);
    // Taken before fork so that the child can tell if the parent died before prctl took effect,
    // which would leave it without a death signal.
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid != 0) return pid;
    // From here on the code runs in the child only; with PR_SET_PDEATHSIG the child is killed when
    // the test process dies.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(127);
    // A group of its own whose id is the child's pid, so that kill(-pid, …) in end_process reaches
    // whatever the child starts as well.
    setpgid(0, 0);
    // Standard input is always /dev/null; an out or err of -1 gets /dev/null too, so the child
    // never writes to the test's terminal.
    const int null_fd = open("/dev/null", O_RDWR);
    dup2(null_fd, 0);
    dup2(out_fd >= 0 ? out_fd : null_fd, 1);
    dup2(err_fd >= 0 ? err_fd : null_fd, 2);
    // Every other inherited descriptor below 1024 is closed, the probe socket and pipes included,
    // except keep_fd, which Xvfb needs for -displayfd.
    for (int fd = 3; fd < 1024; ++fd)
        if (fd != keep_fd) close(fd);
    // An ignored SIGPIPE would survive exec, so the default is restored for the program that is
    // run.
    signal(SIGPIPE, SIG_DFL);
    execvpe(cargs[0], cargs.data(), cenv.data());
    // Reached only when exec fails; 127 is the status shells give for a command that cannot be
    // run.
    _exit(127);
}

// Ends a process group: TERM, then KILL after a grace; reaps the leader.
void end_process(pid_t& pid, Bound grace = 3s) {
    // A pid of 0 means nothing is running, for example after an earlier call reaped it, so a
    // second call does nothing.
    if (pid <= 0) return;
    // TERM goes both to the group and to the leader itself.
    kill(-pid, SIGTERM);
    kill(pid, SIGTERM);
    const auto until = Clock::now() + grace;
    int status = 0;
    while (Clock::now() < until) {
        // Once the leader is reaped, members of the group that are still alive are killed
        // outright.
        if (waitpid(pid, &status, WNOHANG) == pid) {
            kill(-pid, SIGKILL);
            pid = 0;
            return;
        }
        std::this_thread::sleep_for(20ms);
    }
    // After the grace, KILL and a blocking wait, so the leader is always reaped before the
    // function returns.
    kill(-pid, SIGKILL);
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    pid = 0;
}

// Runs argv to its end (bounded); its standard output.
QString run(const QStringList& argv, const Env& env, Bound bound, int* status_out) {
    // If the pipe cannot be made, the status is -1 and the output empty; in the child, dup2 makes
    // the write end fd 1 without close-on-exec.
    int pipefd[2];
    if (pipe2(pipefd, O_CLOEXEC) != 0) {
        if (status_out) *status_out = -1;
        return QString();
    }
    pid_t pid = spawn(argv, env, pipefd[1], -1);
    // The parent's write end must be closed, or read would never see end of file once the child
    // closes its output.
    close(pipefd[1]);
    QByteArray out;
    const auto until = Clock::now() + bound;
    char buf[65536];
    bool timed_out = false;
    for (;;) {
        // Each poll waits no longer than what is left of the bound; at zero or less the reading
        // stops as a timeout.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
        if (left <= 0) {
            timed_out = true;
            break;
        }
        pollfd p{pipefd[0], POLLIN, 0};
        const int r = poll(&p, 1, int(left));
        // An interrupted poll is retried; a poll timeout loops back to the check of the time left.
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) continue;
        const ssize_t n = read(pipefd[0], buf, sizeof buf);
        // End of file (the child closed its output) or a read error ends the reading.
        if (n <= 0) break;
        out.append(buf, n);
    }
    close(pipefd[0]);
    int status = -1;
    // On a timeout the child gets only a 100 ms grace and the status stays -1, but whatever output
    // came is still returned.
    if (timed_out) {
        end_process(pid, 100ms);
    } else {
        int ws = 0;
        waitpid(pid, &ws, 0);
        // The leader has exited; anything it left running in its group is killed.
        kill(-pid, SIGKILL);
        // The exit code, or -1 when the child was ended by a signal.
        status = WIFEXITED(ws) ? WEXITSTATUS(ws) : -1;
    }
    if (status_out) *status_out = status;
    return QString::fromUtf8(out);
}

// Copies a tree, hidden files included, stopping at the first failure; QFile::copy does not
// overwrite, so a file already present at the target makes the copy fail.
bool copy_tree(const QString& from, const QString& to) {
    QDir().mkpath(to);
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString src = it.next();
        const QString rel = QDir(from).relativeFilePath(src);
        const QFileInfo info(src);
        if (info.isDir()) {
            QDir().mkpath(to + "/" + rel);
        } else if (info.isExecutable()) {
            // Programs (the table editor) are linked, not copied.
            if (!QFile::link(info.absoluteFilePath(), to + "/" + rel)) return false;
        } else if (!QFile::copy(src, to + "/" + rel)) {
            return false;
        }
    }
    return true;
}

// The inodes of the listening abstract sockets named "@/tmp/.X11-unix/X<n>".
std::vector<QString> abstract_x_sockets(int display) {
    // Each line of /proc/net/unix holds Num, RefCount, Protocol, Flags, Type, St, Inode and a
    // path, so parts[6] is the inode; abstract names show with a leading '@', and lines without a
    // path have too few fields.
    QFile f("/proc/net/unix");
    std::vector<QString> inodes;
    if (!f.open(QIODevice::ReadOnly)) return inodes;
    const QString wanted = QStringLiteral("@/tmp/.X11-unix/X%1").arg(display);
    for (const QByteArray& line : f.readAll().split('\n')) {
        const QList<QByteArray> parts = line.simplified().split(' ');
        if (parts.size() >= 8 && QString::fromUtf8(parts.last()) == wanted) inodes.push_back(QString::fromLatin1(parts[6]));
    }
    return inodes;
}

bool process_holds_socket(pid_t pid, const QString& inode) {
    // A descriptor of a socket reads back through its /proc link as "socket:[inode]".
    const QString wanted = "socket:[" + inode + "]";
    QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    // QDir::System is needed because these links point at no file and count as broken links, which
    // QDir leaves out otherwise.
    for (const QString& fd : fds.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System)) {
        char buf[128] = {};
        const QByteArray p = QFile::encodeName(fds.filePath(fd));
        const ssize_t n = readlink(p.constData(), buf, sizeof buf - 1);
        if (n > 0 && QString::fromLatin1(buf, int(n)) == wanted) return true;
    }
    return false;
}

// Keeps letters, digits, '-' and '_' (Chinese letters count as letters) and turns all else into
// '_', at most 60 characters: "log in" becomes "log_in".
QString safe_name(const QString& text) {
    QString out;
    for (const QChar c : text) out += c.isLetterOrNumber() || c == '-' || c == '_' ? c : QChar('_');
    return out.left(60);
}

// Keys the answer lacks give empty text, 0 or false; checked is set only when the answer has it,
// and raw keeps the whole object for the tabs and menu actions read elsewhere.
Control to_control(const QJsonObject& o) {
    Control c;
    c.name = o["name"].toString();
    c.cls = o["class"].toString();
    c.text = o["text"].toString();
    c.rect = QRect(o["x"].toInt(), o["y"].toInt(), o["w"].toInt(), o["h"].toInt());
    c.enabled = o["enabled"].toBool();
    c.visible = o["visible"].toBool();
    c.focus = o["focus"].toBool();
    if (o.contains("checked")) c.checked = o["checked"].toBool();
    c.raw = o;
    return c;
}

// The id comes as a decimal string (0 if it is not a number), and rectangles are as given, so
// callers use this on an object already moved by shifted().
Window to_window(const QJsonObject& o) {
    Window w;
    w.title = o["title"].toString();
    w.id = o["id"].toString().toULongLong();
    w.cls = o["class"].toString();
    w.name = o["name"].toString();
    w.rect = QRect(o["x"].toInt(), o["y"].toInt(), o["w"].toInt(), o["h"].toInt());
    w.active = o["active"].toBool();
    w.modal = o["modal"].toBool();
    for (const QJsonValue& c : o["controls"].toArray()) w.controls.push_back(to_control(c.toObject()));
    w.raw = o;
    return w;
}

QString describe(const Window& w) { return QStringLiteral("\"%1\" (%2)").arg(w.title, w.cls); }

}  // namespace

// "确定(&O)" becomes "确定", "&Save" becomes "Save", and "A&&B" becomes "A&B"; the doubled '&' is
// parked as \x01 so that removing the single marks does not take it.
QString plain_caption(QString text) {
    static const QRegularExpression mnemonic(QStringLiteral("\\(&.\\)$"));
    text.remove(mnemonic);
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove('&');
    text.replace(QChar(1), QChar('&'));
    return text.trimmed();
}

// The first control with the name; the pointer points into controls and is valid only as long as
// this Window lives.
const Control* Window::by_name(const QString& name) const {
    for (const Control& c : controls)
        if (c.name == name) return &c;
    return nullptr;
}

// Both sides lose their mnemonic marks before they are compared; controls with no text are
// skipped.
const Control* Window::by_caption(const QString& caption) const {
    const QString wanted = plain_caption(caption);
    for (const Control& c : controls)
        if (!c.text.isEmpty() && plain_caption(c.text) == wanted) return &c;
    return nullptr;
}

// The texts are joined with nothing between them, so a contains() on the result can match across
// the end of one control's text and the start of the next.
QString Window::texts() const {
    QString all;
    for (const Control& c : controls) all += c.text;
    return all;
}

// The object name is tried first, the caption only when no name matches.
const Control* Window::find(const QString& name_or_caption) const {
    if (const Control* c = by_name(name_or_caption)) return c;
    return by_caption(name_or_caption);
}

std::vector<const Control*> Window::of_class(const QString& cls) const {
    std::vector<const Control*> out;
    for (const Control& c : controls)
        if (c.cls == cls) out.push_back(&c);
    return out;
}

// ----- the session ------------------------------------------------------------

namespace {
// QTemporaryDir replaces the XXXXXX with letters of its own, giving each session a folder of its
// own.
QString runs_template() {
    const QString folder = QStringLiteral(VARNEL_SESSION_BUILD_DIR) + "/session-runs";
    QDir().mkpath(folder);
    return folder + "/run-XXXXXX";
}
}  // namespace

struct Session::Impl {
    Options options;
    // In the build folder, away from whatever sweeps the system's temporary one.
    QTemporaryDir temp{runs_template()};
    // run_dir ends with '/', and callers append "Kvdata/…" to it directly; with the beside option
    // it is the other session's run folder.
    QString run_dir, home, output, display, probe_path;
    bool own_display = false;
    // Process ids of the children; 0 when none runs.
    pid_t xvfb = 0, wm = 0, program = 0;
    // Exit code, 128 plus the signal number for a killed program, or -1 while unknown.
    int program_status = -1;
    // One connection, reused for every request and dropped after any error or timeout; -1 when
    // closed.
    int probe_fd = -1;
    QString step = QStringLiteral("start");
    int shots = 0;
    // Letters outside the keyboard map (Chinese) get keys of their own that
    // stay mapped: spare key codes, two letters each (plain and shifted).
    std::vector<int> spare_codes;
    // The spare key codes are read from the server once per session.
    bool spare_read = false;
    // A slot holding 0 is free; every letter held in a slot is also in recent, so a full set of
    // slots always has a letter to give up.
    std::vector<char32_t> key_slots;  // slot i: code spare_codes[i / 2], level i % 2
    std::vector<char32_t> recent;  // mapped letters, least recently typed first
    // Decimal id from the probe's answer, 0 when it names none; wait_modal compares window ids
    // with it.
    quint64 modal = 0;  // the active modal window at the last look
    // Written by each windows() call for every window it lists.
    std::map<quint64, QPoint> shifts;
    QSize screen;  // the X screen's size, once asked  // window id: where X has it minus where Qt believes it is
    // Set by the first fail(), so that only the first failure, and not the destructor as well,
    // takes the screenshots.
    bool failed = false;
    Env base_env;

    // Children that talk to X get the inherited environment with this session's display.
    Env x_env() const {
        Env e = base_env;
        e.set("DISPLAY", display);
        return e;
    }

    void close_probe() {
        if (probe_fd >= 0) close(probe_fd);
        probe_fd = -1;
    }

    // Connects lazily; it fails while the program has not made its socket yet, and the next ask
    // tries again. The path is cut to fit sun_path, which the zeroed addr keeps terminated.
    bool connect_probe() {
        if (probe_fd >= 0) return true;
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return false;
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        const QByteArray path = QFile::encodeName(probe_path);
        std::strncpy(addr.sun_path, path.constData(), sizeof addr.sun_path - 1);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            close(fd);
            return false;
        }
        probe_fd = fd;
        return true;
    }

    // One request; nothing when the program does not answer in time.
    std::optional<QJsonObject> ask(const QJsonObject& request, Bound bound = 10s) {
        // The request goes as one compact JSON line, and the answer is read until it ends with a
        // newline; MSG_NOSIGNAL turns a closed peer into an error instead of a SIGPIPE.
        if (!connect_probe()) return std::nullopt;
        const QByteArray line = QJsonDocument(request).toJson(QJsonDocument::Compact) + '\n';
        // A short send also counts as failure, and the connection is dropped.
        if (send(probe_fd, line.constData(), size_t(line.size()), MSG_NOSIGNAL) != line.size()) {
            close_probe();
            return std::nullopt;
        }
        QByteArray reply;
        const auto until = Clock::now() + scaled(bound);
        char buf[65536];
        while (!reply.endsWith('\n')) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
            if (left <= 0) {
                close_probe();  // a late answer must not be read as the next one
                return std::nullopt;
            }
            pollfd p{probe_fd, POLLIN, 0};
            // A poll that times out or is interrupted goes back to the check of the time left.
            if (poll(&p, 1, int(left)) <= 0) continue;
            const ssize_t n = recv(probe_fd, buf, sizeof buf, 0);
            // The program closed the connection (it ended or dropped the client).
            if (n <= 0) {
                close_probe();
                return std::nullopt;
            }
            reply.append(buf, n);
        }
        const QJsonDocument doc = QJsonDocument::fromJson(reply);
        // An answer that is not a JSON object gives nothing, but the connection is kept, since the
        // whole line was read.
        if (!doc.isObject()) return std::nullopt;
        return doc.object();
    }

    // Tries up to 40 display numbers in 200 to 5199, each taken to be free only when it has no
    // lock file, no socket file and no abstract socket.
    void start_xvfb() {
        // A display number far above the ones people use by hand; Xvfb itself
        // refuses a number another server holds (its lock), and the check of
        // the abstract socket below catches a server whose lock we cannot see.
        int n = 200 + int(QRandomGenerator::global()->bounded(5000));
        // Steps of 7 that wrap within the 5000 numbers: 5195 is followed by 200 + (4995 + 7) %
        // 5000 = 202.
        for (int attempt = 0; attempt < 40; ++attempt, n = 200 + (n - 200 + 7) % 5000) {
            if (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)) ||
                QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)) || !abstract_x_sockets(n).empty())
                continue;
            int fds[2];
            // The pipe carries Xvfb's -displayfd answer; the loop stops if no pipe can be made.
            if (pipe2(fds, O_CLOEXEC) != 0) break;
            QFile log(output + "/xvfb.log");
            log.open(QIODevice::Append);
            // A separate descriptor for the child's output, so the QFile closing its own handle
            // does not matter.
            const int log_fd = dup(log.handle());
            // The child's copy of the pipe's write end must survive exec.
            fcntl(fds[1], F_SETFD, 0);
            // The 1280x900 screen is the size the tests check boxes against; -noreset keeps the
            // server as it is when its last client leaves.
            pid_t pid = spawn({"Xvfb", QStringLiteral(":%1").arg(n), "-screen", "0", "1280x900x24", "-nolisten",
                               "tcp", "-noreset", "-displayfd", QString::number(fds[1])},
                              base_env, log_fd, log_fd, fds[1]);
            // Only the child keeps the write end, so the pipe reaches end of file when Xvfb exits
            // without writing.
            close(fds[1]);
            close(log_fd);
            // Xvfb writes the display number when it accepts connections; the
            // pipe ends without it when Xvfb gives up.
            QByteArray said;
            const auto until = Clock::now() + scaled(30s);
            char buf[64];
            while (!said.contains('\n') && Clock::now() < until) {
                pollfd p{fds[0], POLLIN, 0};
                if (poll(&p, 1, 100) <= 0) continue;
                const ssize_t r = read(fds[0], buf, sizeof buf);
                if (r <= 0) break;
                said.append(buf, r);
            }
            close(fds[0]);
            // Xvfb must have answered with exactly the number asked for, and every listening
            // abstract socket for that number must be held by this Xvfb; otherwise another server
            // owns the name.
            bool ours = said.trimmed() == QByteArray::number(n);
            if (ours) {
                const auto inodes = abstract_x_sockets(n);
                ours = !inodes.empty() &&
                       std::all_of(inodes.begin(), inodes.end(), [&](const QString& i) { return process_holds_socket(pid, i); });
            }
            if (ours) {
                xvfb = pid;
                display = QStringLiteral(":%1").arg(n);
                return;
            }
            // A server that is not ours is ended and the next number is tried.
            end_process(pid, 1s);
        }
        throw StepFailed("start: no X server could be started (see xvfb.log)");
    }

    // Openbox is ready when the root window has _NET_SUPPORTING_WM_CHECK, which xprop prints with
    // "window id"; it is asked every 50 ms for up to 30 s, scaled. On failure it is ended by the
    // constructor's catch.
    void start_wm() {
        QFile log(output + "/openbox.log");
        log.open(QIODevice::Append);
        const int log_fd = dup(log.handle());
        wm = spawn({"openbox", "--sm-disable"}, x_env(), log_fd, log_fd);
        close(log_fd);
        const auto until = Clock::now() + scaled(30s);
        while (Clock::now() < until) {
            int status = 0;
            const QString out = run({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}, x_env(), 5s, &status);
            if (status == 0 && out.contains("window id")) return;
            std::this_thread::sleep_for(50ms);
        }
        throw StepFailed("start: openbox did not come up (see openbox.log)");
    }

    // The options choose between the two programs, both under the build's run folder, not the
    // session's copy.
    QString program_path() const {
        const QString run = QStringLiteral(VARNEL_SESSION_BUILD_DIR) + "/run/";
        return options.program == Program::quillan ? run + "quillan" : run + "Kvdata/sys/tolvane";
    }

    // Home, the XDG folders and TMPDIR lie inside the temporary folder, so the program's settings
    // and caches start empty for each session; the session manager and D-Bus variables are removed
    // from what it inherits.
    void start_program() {
        Env e = x_env();
        e.set("HOME", home);
        e.set("XDG_CONFIG_HOME", home + "/.config");
        e.set("XDG_DATA_HOME", home + "/.local/share");
        e.set("XDG_CACHE_HOME", home + "/.cache");
        e.set("XDG_RUNTIME_DIR", home + "/runtime");
        e.set("TMPDIR", temp.path() + "/tmp");
        e.set("VARNEL_RUN_DIR", run_dir);
        e.set("VARNEL_SESSION_PROBE", probe_path);
        e.set("QT_QPA_PLATFORM", "xcb");
        e.set("QT_XCB_GL_INTEGRATION", "none");
        e.set("LC_ALL", "C.UTF-8");
        e.set("NO_AT_BRIDGE", "1");
        e.unset("QT_SCALE_FACTOR");
        e.unset("SESSION_MANAGER");
        e.unset("DBUS_SESSION_BUS_ADDRESS");
        QFile log(output + "/program.log");
        log.open(QIODevice::Append);
        const int log_fd = dup(log.handle());
        // An old connection and socket file would let connect_probe reach a socket the new program
        // has not made yet, so both go before the start.
        close_probe();
        QFile::remove(probe_path);
        QStringList argv{program_path()};
        argv += options.arguments;
        program = spawn(argv, e, log_fd, log_fd);
        close(log_fd);
        // The status of a previous run is forgotten when the next one starts.
        program_status = -1;
    }

    // Polls without blocking; once the program has ended it records the status, kills what is left
    // of its group and drops the probe connection.
    bool program_running() {
        if (program <= 0) return false;
        int status = 0;
        if (waitpid(program, &status, WNOHANG) == program) {
            program_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            kill(-program, SIGKILL);
            program = 0;
            close_probe();
            return false;
        }
        return true;
    }
};

// Order matters: the folders first, then the output folder (the screenshots need it), then the
// display, then the program; any failure ends whatever was started and rethrows. XDG_RUNTIME_DIR
// must be private to its owner, hence the owner-only rights.
Session::Session(Options options) : d(std::make_unique<Impl>()) {
    d->options = std::move(options);
    d->base_env = Env::inherited();
    if (!d->temp.isValid()) throw StepFailed("start: no temporary folder");
    d->temp.setAutoRemove(true);
    const QString root = d->temp.path();
    d->run_dir = d->options.beside ? d->options.beside->run_dir() : root + "/run/";
    d->home = root + "/home";
    d->probe_path = root + "/probe.sock";
    QDir().mkpath(d->home + "/runtime");
    QFile::setPermissions(d->home + "/runtime", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QDir().mkpath(root + "/tmp");
    const QString build_run = QStringLiteral(VARNEL_SESSION_BUILD_DIR) + "/run/";
    if (!d->options.beside &&
        (!copy_tree(build_run + "Kvdata", d->run_dir + "Kvdata") || !copy_tree(build_run + "help", d->run_dir + "help")))
        throw StepFailed("start: cannot copy the run folder from " + build_run);

    // With beside, the output goes to the other session's output folder under "second"; otherwise
    // the variable or build/session-output/<suite>.<test>.
    d->output = d->options.beside ? d->options.beside->output_dir() + "/second"
                                  : qEnvironmentVariable("VARNEL_SESSION_OUTPUT");
    if (d->output.isEmpty()) {
        QString name = QStringLiteral("session");
        if (const auto* info = ::testing::UnitTest::GetInstance()->current_test_info())
            name = QString::fromUtf8(info->test_suite_name()) + "." + QString::fromUtf8(info->name());
        d->output = QStringLiteral(VARNEL_SESSION_BUILD_DIR) + "/session-output/" + name;
    }
    // Earlier screenshots of the same test are removed so that the folder only shows this run.
    QDir(d->output).removeRecursively();
    QDir().mkpath(d->output);

    try {
        // A display given by beside or by the variable is used as it is; own_display stays false
        // and no Xvfb or openbox is started.
        const QString watch = d->options.beside ? d->options.beside->display()
                                                : qEnvironmentVariable("VARNEL_SESSION_DISPLAY");
        if (!watch.isEmpty()) {
            d->display = watch;
        } else {
            d->own_display = true;
            d->start_xvfb();
            d->start_wm();
        }
        if (d->options.start_program) start();
    } catch (...) {
        end_process(d->program);
        end_process(d->wm);
        end_process(d->xvfb);
        throw;
    }
}

// Failing covers both an exception on its way out and a gtest failure. The screenshot is taken
// only if fail() has not already taken one and the program was running at its last look.
Session::~Session() {
    const bool failing = std::uncaught_exceptions() > 0 || ::testing::Test::HasFailure();
    if (failing && !d->failed && d->program > 0) {
        try {
            screenshot("at-failure");
        } catch (...) {
        }
    }
    // The program ends before the window manager and the X server it is connected to.
    d->close_probe();
    end_process(d->program);
    end_process(d->wm);
    end_process(d->xvfb);
    // The kept folder holds the data set as the program left it; the path is printed on standard
    // error.
    if (failing) {
        // Keeps the run folder (the data set) for a look at what was stored.
        d->temp.setAutoRemove(false);
        std::fprintf(stderr, "session: run folder kept at %s, screenshots in %s\n", qPrintable(d->temp.path()),
                     qPrintable(d->output));
    }
}

QString Session::run_dir() const { return d->run_dir; }
QString Session::home() const { return d->home; }
QString Session::output_dir() const { return d->output; }
QString Session::display() const { return d->display; }

// A program already running counts as a failed step, not as a restart.
void Session::start() {
    if (d->program_running()) fail("the program runs already");
    d->start_program();
}

bool Session::running() const { return d->program_running(); }

// Returns the status that program_running recorded: the exit code, 128 plus a signal number, or -1
// if the program was never started.
int Session::wait_exit(Bound bound) {
    wait_until("the program ends", [&] { return !d->program_running(); }, bound);
    return d->program_status;
}

void Session::stop() {
    d->close_probe();
    end_process(d->program);
}

// The signal goes to the whole group; while it is stopped the probe does not answer, and each ask
// waits out its bound.
void Session::pause_program(bool paused) {
    if (!d->program_running()) fail("the program does not run");
    kill(-d->program, paused ? SIGSTOP : SIGCONT);
}

// The step name shows in failure messages and in the names of the screenshot files.
void Session::step(const QString& name) { d->step = name; }
QString Session::current_step() const { return d->step; }

// Always throws, so callers such as window() that return nothing after it rely on the throw;
// screenshots are taken only once per session.
void Session::fail(const QString& what) {
    if (!d->failed) {
        d->failed = true;
        try {
            screenshot("failed");
        } catch (...) {
        }
    }
    throw StepFailed(QStringLiteral("step \"%1\": %2 (screenshots in %3)").arg(d->step, what, d->output).toStdString());
}

// The number of the shot is kept to two digits, so names sort in order, for example
// "03-log_in-asked-screen.png".
void Session::screenshot(const QString& label) {
    const QString prefix = QStringLiteral("%1/%2-%3-%4").arg(d->output).arg(++d->shots, 2, 10, QChar('0')).arg(
        safe_name(d->step), safe_name(label));
    // A single quote in the file name becomes '\'' so that the shell's single-quoted string stays
    // whole.
    auto capture = [&](const QString& target, const QString& file) {
        const QString command = QStringLiteral("xwd -silent %1 | xwdtopnm 2>/dev/null | pnmtopng > '%2'")
                                    .arg(target, QString(file).replace('\'', "'\\''"));
        run({"sh", "-c", command}, d->x_env(), 20s, nullptr);
    };
    capture("-root", prefix + "-screen.png");
    // Each window of the program on its own: a capture of the root shows
    // windows Xvfb has not painted into it as black.
    std::vector<std::pair<quint64, QString>> shown;
    // Windows are asked for only while the program runs, with 5 s to answer; without an answer
    // only the whole screen is captured.
    if (d->program_running())
        if (auto answer = d->ask({{"op", "windows"}}, 5s))
            for (const QJsonValue& v : (*answer)["windows"].toArray())
                shown.emplace_back(v["id"].toString().toULongLong(), v["title"].toString());
    // Untitled windows are named by their id.
    for (const auto& [id, title] : shown)
        capture(QStringLiteral("-id %1").arg(id), prefix + "-" + safe_name(title.isEmpty() ? QString::number(id) : title) + ".png");
}

namespace {
// Moves every rectangle of a probe answer (x, y at any depth) by `by`.
QJsonObject shifted(QJsonObject o, QPoint by) {
    // Every "x" and "y" key, at any depth and inside arrays of objects, is moved: with by = (395,
    // 213) a dialog at 0,0 holding a button at 10,40 becomes 395,213 and 405,253, so the offsets
    // inside stay Qt's.
    for (auto it = o.begin(); it != o.end(); ++it) {
        if (it.key() == "x") *it = it->toInt() + by.x();
        else if (it.key() == "y") *it = it->toInt() + by.y();
        else if (it->isObject()) *it = shifted(it->toObject(), by);
        else if (it->isArray()) {
            QJsonArray a = it->toArray();
            for (auto v = a.begin(); v != a.end(); ++v)
                if (v->isObject()) *v = shifted(v->toObject(), by);
            *it = a;
        }
    }
    return o;
}
}  // namespace

// Asks xwininfo once for the whole tree and takes each line's id and its last two numbers, the
// absolute position; the example line gives 0x400129 at 395,213.
std::map<quint64, QPoint> Session::x_origins() {
    // One look at the whole tree: each line ends with the window's absolute
    // position ("0x400129 "title": (…)  466x352+1+20  +395+213").
    static const QRegularExpression line("^\\s*(0x[0-9a-fA-F]+)\\s.*\\s(\\d+)x(\\d+)[+-]-?\\d+[+-]-?\\d+\\s+\\+?(-?\\d+)\\+?(-?\\d+)\\s*$");
    // Lines that do not have this shape are skipped; if an id shows twice, the later line wins.
    std::map<quint64, QPoint> out;
    for (const QString& l : x_command({"xwininfo", "-root", "-tree"}).split('\n'))
        if (const auto m = line.match(l); m.hasMatch())
            out[m.captured(1).toULongLong(nullptr, 16)] = QPoint(m.captured(4).toInt(), m.captured(5).toInt());
    return out;
}

// Also records the modal window's id and each window's shift, which later cell, item and item-list
// answers use.
std::vector<Window> Session::windows() {
    std::vector<Window> out;
    if (!d->program_running()) return out;
    auto answer = d->ask({{"op", "windows"}});
    if (!answer || !(*answer)["ok"].toBool()) return out;
    // The modal id is refreshed on every look, which wait_modal depends on; it is 0 when the
    // answer names none.
    d->modal = (*answer)["modal"].toString().toULongLong();
    // Qt may hold a wrong idea of where a window lies (one shown again
    // after hiding, or a frameless dialog the window manager centred, can
    // believe it sits at 0,0), so every rectangle is put
    // where the X server has the window; the offsets inside it are Qt's.
    const auto origins = x_origins();
    // A window that X does not list keeps a shift of 0,0, that is, Qt's own position.
    for (const QJsonValue& v : (*answer)["windows"].toArray()) {
        QJsonObject o = v.toObject();
        const quint64 id = o["id"].toString().toULongLong();
        QPoint by;
        if (const auto at = origins.find(id); at != origins.end()) by = at->second - QPoint(o["x"].toInt(), o["y"].toInt());
        d->shifts[id] = by;
        out.push_back(to_window(shifted(o, by)));
    }
    return out;
}

QPoint Session::fresh_shift(quint64 id) {
    // Qt learns where the window manager put a window some time after it is
    // shown: the shift of the last look may be stale by a title bar, so an
    // answer about a window's inside is placed by a look taken after it.
    windows();
    // An id the look did not list gets a shift of 0,0 inserted by operator[].
    return d->shifts[id];
}

// An exact title wins over a title that only contains the text; otherwise the first window in the
// probe's order is taken.
std::optional<Window> Session::find_window(const QString& title) {
    const std::vector<Window> all = windows();
    for (const Window& w : all)
        if (w.title == title) return w;
    for (const Window& w : all)
        if (w.title.contains(title)) return w;
    return std::nullopt;
}

// The window's state now, looked up by id; fail() throws when it is gone, so no return follows it.
Window Session::window(const Window& w) {
    for (const Window& now : windows())
        if (now.id == w.id) return now;
    fail("the window " + describe(w) + " is no longer shown");
}

// The condition is tried at least once, and once more after the last pause; the pauses grow 20,
// 40, 80, 160 ms and then stay at 200 ms.
void Session::wait_until(const QString& what, const std::function<bool()>& condition, Bound bound) {
    const auto until = Clock::now() + scaled(bound);
    auto pause = 20ms;
    for (;;) {
        if (condition()) return;
        if (Clock::now() >= until) break;
        std::this_thread::sleep_for(pause);
        pause = std::min<Bound>(pause * 2, 200ms);
    }
    // With a bound of 10 s and a scale of 1 the message reads "waited 10 s in vain for: …".
    QString why = QStringLiteral("waited %1 s in vain for: %2").arg(double(scaled(bound).count()) / 1000.0).arg(what);
    // An ended program is named as the likely cause, except while waiting for it to end.
    if (what != "the program ends" && !d->program_running())
        why += QStringLiteral(" (the program has ended, status %1; see program.log)").arg(d->program_status);
    fail(why);
}

// Being listed with a size is not enough: X must also say the window is viewable, that is, mapped
// by the window manager.
Window Session::wait_window(const QString& title, Bound bound) {
    std::optional<Window> found;
    wait_until("a window titled \"" + title + "\"", [&] {
        found = find_window(title);
        if (!found || found->rect.isEmpty()) return false;
        // Mapped by the window manager.
        int status = 0;
        const QString info = x_command({"xwininfo", "-id", QString::number(found->id)}, 5s, &status);
        return status == 0 && info.contains("IsViewable");
    }, bound);
    return *found;
}

// Listed, mapped, in front with the keyboard, and painted, in that order.
Window Session::wait_front(const QString& title, Bound bound) {
    const Window w = wait_window(title, bound);
    expect_front(w, bound);
    expect_painted(w);
    return w;
}

void Session::wait_window_gone(const QString& title, Bound bound) {
    wait_until("the window \"" + title + "\" to close", [&] {
        for (const Window& w : windows())
            if (w.title == title) return false;
        return true;
    }, bound);
}

void Session::wait_window_gone(const Window& gone, Bound bound) {
    wait_until("the window " + describe(gone) + " to close", [&] {
        for (const Window& w : windows())
            if (w.id == gone.id) return false;
        return true;
    }, bound);
}

// With enabled false the control only needs to be visible; a copy is returned, so it does not
// follow later changes.
Control Session::wait_control(const Window& w, const QString& name, bool enabled, Bound bound) {
    Control found;
    wait_until(QStringLiteral("the control \"%1\"%2 in %3").arg(name, enabled ? " enabled" : "", describe(w)), [&] {
        for (const Window& now : windows())
            if (now.id == w.id)
                if (const Control* c = now.find(name); c && c->visible && (!enabled || c->enabled)) {
                    found = *c;
                    return true;
                }
        return false;
    }, bound);
    return found;
}

// Contains is true: the text only has to hold the wanted text; otherwise the two must be equal.
void Session::wait_text(const Window& w, const QString& name, const QString& text, bool contains, Bound bound) {
    QString last;
    wait_until(QStringLiteral("\"%1\" in the control \"%2\" of %3").arg(text, name, describe(w)), [&] {
        for (const Window& now : windows())
            if (now.id == w.id)
                if (const Control* c = now.find(name)) {
                    last = c->text;
                    return contains ? c->text.contains(text) : c->text == text;
                }
        return false;
    }, bound);
}

// The cell's place is moved by a shift from a look taken after the answer, as fresh_shift
// explains.
Cell Session::cell(const Window& w, const QString& grid, int row, int column) {
    auto answer = d->ask({{"op", "cell"}, {"window", QString::number(w.id)}, {"name", grid}, {"row", row}, {"column", column}});
    if (!answer || !(*answer)["ok"].toBool())
        fail(QStringLiteral("no cell %1,%2 of \"%3\": %4").arg(row).arg(column).arg(grid, answer ? (*answer)["error"].toString() : "no answer"));
    const QJsonObject o = shifted(*answer, fresh_shift(w.id));
    return Cell{QRect(o["x"].toInt(), o["y"].toInt(), o["w"].toInt(), o["h"].toInt()), o["text"].toString(), o["shown"].toBool()};
}

namespace {
Item to_item(const QJsonObject& o) {
    return Item{o["text"].toString(), o["row"].toInt(), o["column"].toInt(),
                QRect(o["x"].toInt(), o["y"].toInt(), o["w"].toInt(), o["h"].toInt()), o["shown"].toBool()};
}
}  // namespace

// A column of -1 or less leaves the column out of the request.
Item Session::item(const Window& w, const QString& view, const QString& text, int column) {
    QJsonObject request{{"op", "item"}, {"window", QString::number(w.id)}, {"name", view}, {"text", text}};
    if (column >= 0) request["column"] = column;
    auto answer = d->ask(request);
    if (!answer || !(*answer)["ok"].toBool())
        fail(QStringLiteral("no item \"%1\" in \"%2\": %3").arg(text, view, answer ? (*answer)["error"].toString() : "no answer"));
    return to_item(shifted(*answer, fresh_shift(w.id)));
}

std::vector<Item> Session::items(const Window& w, const QString& view) {
    auto answer = d->ask({{"op", "items"}, {"window", QString::number(w.id)}, {"name", view}});
    if (!answer || !(*answer)["ok"].toBool())
        fail(QStringLiteral("no items of \"%1\": %2").arg(view, answer ? (*answer)["error"].toString() : "no answer"));
    std::vector<Item> out;
    const QPoint shift = fresh_shift(w.id);
    for (const QJsonValue& v : (*answer)["items"].toArray()) out.push_back(to_item(shifted(v.toObject(), shift)));
    return out;
}

// Each look refreshes the modal id, so the box found is the modal window at the latest look, once
// it has a size.
Window Session::wait_modal(Bound bound) {
    Window found;
    wait_until("a modal window", [&] {
        for (const Window& w : windows())
            if (w.id == d->modal && !w.rect.isEmpty()) {
                found = w;
                return true;
            }
        return false;
    }, bound);
    return found;
}

QString Session::x_command(const QStringList& argv, Bound bound, int* status) {
    return run(argv, d->x_env(), bound, status);
}

// The first hex number in xprop's answer; 0 when there is none.
quint64 Session::x_active_window() {
    const QString out = x_command({"xprop", "-root", "_NET_ACTIVE_WINDOW"});
    static const QRegularExpression id("0x[0-9a-fA-F]+");
    const auto m = id.match(out);
    return m.hasMatch() ? m.captured(0).toULongLong(nullptr, 16) : 0;
}

// _NET_CLIENT_LIST_STACKING lists the managed windows from bottom to top, so the last id is the
// top one.
std::vector<quint64> Session::x_stacking() {
    const QString out = x_command({"xprop", "-root", "_NET_CLIENT_LIST_STACKING"});
    static const QRegularExpression id("0x[0-9a-fA-F]+");
    std::vector<quint64> ids;
    for (auto it = id.globalMatch(out); it.hasNext();) ids.push_back(it.next().captured(0).toULongLong(nullptr, 16));
    return ids;
}

// Four checks, in this order: the window manager's active window, Qt's idea of the active window,
// the top of the stacking order, and the keyboard focus. The message names the check that failed
// last.
void Session::expect_front(const Window& w, Bound bound) {
    QString why;
    const auto in_front = [&] {
        const Window now = window(w);
        if (const quint64 active = x_active_window(); active != w.id) {
            QString other = QStringLiteral("none");
            if (active) {
                // A window with no title is described by its class and geometry instead.
                other = x_command({"xdotool", "getwindowname", QString::number(active)}).trimmed();
                if (other.isEmpty())  // a window without a title: its class and place
                    other = x_command({"xprop", "-id", QString::number(active), "WM_CLASS"}).trimmed() + ", " +
                            x_command({"xwininfo", "-id", QString::number(active)}).section("-geometry", 1).trimmed();
            }
            why = QStringLiteral("the window manager has another window active (%1)").arg(other);
            return false;
        }
        if (!now.active) {
            why = "the program has another window active";
            return false;
        }
        const auto stack = x_stacking();
        if (stack.empty() || stack.back() != w.id) {
            why = "another window lies on top";
            return false;
        }
        // xdotool prints the focus window's id in decimal, which is compared with the probe's id.
        const QString focus = x_command({"xdotool", "getwindowfocus"}).trimmed();
        if (focus.toULongLong() != w.id) {
            why = "the keyboard goes to another window";
            return false;
        }
        return true;
    };
    // Tried every 50 ms; window() fails at once if the window closes meanwhile.
    const auto until = Clock::now() + scaled(bound);
    while (!in_front()) {
        if (Clock::now() >= until) fail(describe(w) + " is not in front: " + why);
        std::this_thread::sleep_for(50ms);
    }
}

namespace {
void pace() {
    if (const int ms = slow_ms(); ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}
}  // namespace

void Session::move_mouse(QPoint at) {
    // The pointer stops at the screen's edge.
    if (d->screen.isEmpty()) {
        // Asked once per session; an answer that is not two numbers falls back to the Xvfb screen
        // size.
        const QStringList size = x_command({"xdotool", "getdisplaygeometry"}).split(' ', Qt::SkipEmptyParts);
        d->screen = size.size() == 2 ? QSize(size[0].toInt(), size[1].toInt()) : QSize(1280, 900);
    }
    // (1300, -5) on a 1280x900 screen becomes (1279, 0), where the pointer really stops, so the
    // wait below can end.
    const QPoint target(std::clamp(at.x(), 0, d->screen.width() - 1), std::clamp(at.y(), 0, d->screen.height() - 1));
    // Not "mousemove --sync": that waits for the pointer to leave where it
    // was, which never happens when it is there already. The server's word
    // on where the pointer is is waited for instead.
    int status = 0;
    // A failed xdotool call fails the step at once instead of waiting for a pointer that never
    // moves.
    x_command({"xdotool", "mousemove", QString::number(target.x()), QString::number(target.y())}, 10s, &status);
    if (status != 0) fail(QStringLiteral("the mouse does not move to %1,%2").arg(target.x()).arg(target.y()));
    static const QRegularExpression where("x:(-?\\d+) y:(-?\\d+)");
    wait_until(QStringLiteral("the pointer at %1,%2").arg(target.x()).arg(target.y()), [&] {
        const auto m = where.match(x_command({"xdotool", "getmouselocation"}));
        return m.hasMatch() && QPoint(m.captured(1).toInt(), m.captured(2).toInt()) == target;
    }, 10s);
    pace();
}

// The window manager grabs the pointer on a click and hands the click on
// when it gets round to it, while keys go to the program at once: on a busy
// machine a Ctrl+A typed after a click reached the program before the click,
// which then took the selection away. So each click is waited for in the
// program before the next input goes.
void Session::wait_presses(std::optional<qint64> before, int count) {
    // Without a count from before the click (the probe did not answer), nothing is waited for;
    // with 41 presses before a double click, the wait ends at 43.
    if (!before) return;
    wait_until("the program has read the click", [&] {
        if (!d->program_running()) return true;
        const auto now = d->ask({{"op", "presses"}}, 5s);
        // A program too busy to answer has the click (it is dealing with it).
        if (!now) return true;
        return qint64((*now)["presses"].toDouble()) >= *before + count;
    });
}

namespace {
// JSON numbers arrive as doubles and are turned back into a count.
std::optional<qint64> presses_of(const std::optional<QJsonObject>& answer) {
    if (!answer || !(*answer)["ok"].toBool()) return std::nullopt;
    return qint64((*answer)["presses"].toDouble());
}
}  // namespace

// The count is read before the click so that the click itself is counted against it.
void Session::click_at(QPoint at, int button) {
    move_mouse(at);
    const auto before = presses_of(d->ask({{"op", "presses"}}, 5s));
    int status = 0;
    x_command({"xdotool", "click", QString::number(button)}, 10s, &status);
    if (status != 0) fail("xdotool click failed");
    wait_presses(before, 1);
    pace();
}

// No wait for the program's count: this click goes to something the program does not receive, such
// as the window manager's frame.
void Session::click_unseen(QPoint at) {
    move_mouse(at);
    int status = 0;
    x_command({"xdotool", "click", "1"}, 10s, &status);
    if (status != 0) fail("xdotool click failed");
    pace();
}

// Two presses 60 ms apart.
void Session::double_click_at(QPoint at) {
    move_mouse(at);
    const auto before = presses_of(d->ask({{"op", "presses"}}, 5s));
    int status = 0;
    x_command({"xdotool", "click", "--repeat", "2", "--delay", "60", "1"}, 10s, &status);
    if (status != 0) fail("xdotool click failed");
    wait_presses(before, 2);
    pace();
}

namespace {
// The control is waited for until enabled and must have a size; holder keeps it alive, so the
// returned reference stays valid in the caller.
const Control& require(Session& s, const Window& w, const QString& name, Control& holder) {
    holder = s.wait_control(w, name, true);
    if (holder.rect.isEmpty()) s.fail("the control \"" + name + "\" has no size");
    return holder;
}
}  // namespace

void Session::click(const Window& w, const QString& name) {
    Control c;
    click_at(require(*this, w, name, c).centre());
}

void Session::double_click(const Window& w, const QString& name) {
    Control c;
    double_click_at(require(*this, w, name, c).centre());
}

void Session::right_click(const Window& w, const QString& name) {
    Control c;
    click_at(require(*this, w, name, c).centre(), 3);
}

// A cell out of view fails instead of being scrolled to; scroll_to_cell does that first.
void Session::click_cell(const Window& w, const QString& grid, int row, int column) {
    const Cell c = cell(w, grid, row, column);
    if (!c.shown) fail(QStringLiteral("the cell %1,%2 of \"%3\" is scrolled out of view").arg(row).arg(column).arg(grid));
    click_at(c.rect.center());
}

void Session::double_click_cell(const Window& w, const QString& grid, int row, int column) {
    const Cell c = cell(w, grid, row, column);
    if (!c.shown) fail(QStringLiteral("the cell %1,%2 of \"%3\" is scrolled out of view").arg(row).arg(column).arg(grid));
    double_click_at(c.rect.center());
}

void Session::click_item(const Window& w, const QString& view, const QString& text, int column) {
    const Item i = item(w, view, text, column);
    if (!i.shown) fail("the item \"" + text + "\" of \"" + view + "\" is not in view");
    click_at(i.rect.center());
}

void Session::double_click_item(const Window& w, const QString& view, const QString& text, int column) {
    const Item i = item(w, view, text, column);
    if (!i.shown) fail("the item \"" + text + "\" of \"" + view + "\" is not in view");
    double_click_at(i.rect.center());
}

// Up to 200 wheel turns towards the item: button 5 when it lies below the view's middle, 4 when
// above. Each turn must move the item within 5 s, and an item with no size counts as hidden.
void Session::scroll_to_item(const Window& w, const QString& view, const QString& text) {
    const Control area = wait_control(w, view, false);
    for (int turn = 0; turn < 200; ++turn) {
        const Item i = item(w, view, text);
        if (i.shown) return;
        if (i.rect.isEmpty()) fail("the item \"" + text + "\" of \"" + view + "\" is hidden (a closed branch?)");
        move_mouse(area.rect.center());
        const int before = i.rect.y();
        x_command({"xdotool", "click", i.rect.y() > area.rect.center().y() ? "5" : "4"});
        // The view has moved before the next turn.
        wait_until("the view \"" + view + "\" scrolls", [&] {
            const Item now = item(w, view, text);
            return now.shown || now.rect.y() != before;
        }, 5s);
    }
    fail("the item \"" + text + "\" of \"" + view + "\" never came into view");
}

// Works like scroll_to_item for a table cell.
void Session::scroll_to_cell(const Window& w, const QString& grid, int row, int column) {
    const Control area = wait_control(w, grid, false);
    for (int turn = 0; turn < 200; ++turn) {
        const Cell c = cell(w, grid, row, column);
        if (c.shown) return;
        move_mouse(area.rect.center());
        const QPoint before = c.rect.topLeft();
        // Down or up first; sideways (shift and the wheel) once the row is in view.
        QStringList argv{"xdotool"};
        // A cell whose centre lies above or below the table is reached by rows first; once the row
        // is in view, shift with the wheel scrolls sideways, towards the cell's side of the
        // middle.
        const bool row_out = c.rect.center().y() < area.rect.top() || c.rect.center().y() > area.rect.bottom();
        if (!row_out) argv << "keydown" << "shift";
        argv << "click" << ((row_out ? c.rect.center().y() > area.rect.center().y() : c.rect.center().x() > area.rect.center().x()) ? "5" : "4");
        if (!row_out) argv << "keyup" << "shift";
        x_command(argv);
        wait_until("the table \"" + grid + "\" scrolls", [&] {
            const Cell now = cell(w, grid, row, column);
            return now.shown || now.rect.topLeft() != before;
        }, 5s);
    }
    fail(QStringLiteral("the cell %1,%2 of \"%3\" never came into view").arg(row).arg(column).arg(grid));
}

// Right opens the selected branch in a Qt tree view.
void Session::expand_item(const Window& w, const QString& view, const QString& text) {
    click_item(w, view, text);
    key("Right");
}

// Waits until the tab is there and enabled, comparing captions without mnemonic marks.
void Session::click_tab(const Window& w, const QString& tab_bar, const QString& text) {
    QRect target;
    wait_until("the tab \"" + text + "\" of \"" + tab_bar + "\"", [&] {
        const Window now = window(w);
        const Control* bar = now.find(tab_bar);
        // A name that finds a tab widget rather than a bar is replaced by the first QTabBar that
        // lies inside its rectangle.
        if (bar && bar->cls != "QTabBar") {
            // A tab widget: its own bar lies inside it.
            for (const Control& c : now.controls)
                if (c.cls == "QTabBar" && bar->rect.contains(c.rect)) {
                    bar = &c;
                    break;
                }
        }
        if (!bar) return false;
        // The probe lists each tab's place in raw["tabs"], already moved to the screen by
        // shifted().
        for (const QJsonValue& t : bar->raw["tabs"].toArray())
            if (plain_caption(t["text"].toString()) == plain_caption(text) && t["enabled"].toBool()) {
                target = QRect(t["x"].toInt(), t["y"].toInt(), t["w"].toInt(), t["h"].toInt());
                return true;
            }
        return false;
    });
    click_at(target.center());
}

// Gives every letter of 128 or above in the text a key of its own, keeping the mappings of earlier
// texts where it can, and sends the changed key codes to the server in one xmodmap call.
void Session::map_letters(const QString& text) {
    if (!d->spare_read) {
        d->spare_read = true;
        // Key codes with no key symbol at all, or only letters an earlier
        // session left there (on a server a person watches with).
        static const QRegularExpression spare("^keycode\\s+(\\d+)\\s*=((\\s+(U[0-9A-F]{4,6}|NoSymbol))*)\\s*$");
        // Spare codes are those whose symbols are all U-codes or NoSymbol (or none at all), found
        // once per session; each gives two slots, plain and shifted.
        for (const QString& line : x_command({"xmodmap", "-pke"}).split('\n'))
            if (const auto m = spare.match(line.trimmed()); m.hasMatch()) d->spare_codes.push_back(m.captured(1).toInt());
        d->key_slots.assign(d->spare_codes.size() * 2, 0);
    }
    std::vector<char32_t> wanted;
    for (const char32_t c : text.toUcs4())
        if (c >= 128 && std::find(wanted.begin(), wanted.end(), c) == wanted.end()) wanted.push_back(c);
    // With no spare codes, any letter of 128 or above fails here; text with only ASCII never does.
    if (wanted.size() > d->key_slots.size()) fail("too many different letters in one text for the spare keys: " + text);
    std::vector<int> changed_codes;
    for (const char32_t c : wanted) {
        // The letter moves to the end of recent, the most recently typed place, whether or not it
        // is mapped already.
        std::erase(d->recent, c);
        d->recent.push_back(c);
        if (std::find(d->key_slots.begin(), d->key_slots.end(), c) != d->key_slots.end()) continue;
        // A free slot, else the one of the letter typed longest ago that
        // this text does not need.
        auto slot = std::find(d->key_slots.begin(), d->key_slots.end(), char32_t(0));
        // With no free slot, the least recently typed letter that this text does not need gives up
        // its slot; since the text has no more distinct letters than there are slots, one always
        // exists.
        if (slot == d->key_slots.end())
            for (const char32_t old : d->recent)
                if (std::find(wanted.begin(), wanted.end(), old) == wanted.end()) {
                    slot = std::find(d->key_slots.begin(), d->key_slots.end(), old);
                    std::erase(d->recent, old);
                    break;
                }
        *slot = c;
        // Slots 2i and 2i+1 share spare_codes[i], so that code is written again.
        const int code = d->spare_codes[size_t(slot - d->key_slots.begin()) / 2];
        if (std::find(changed_codes.begin(), changed_codes.end(), code) == changed_codes.end())
            changed_codes.push_back(code);
    }
    // Nothing changed: every letter is mapped already, and the server is not asked.
    if (changed_codes.empty()) return;
    QStringList argv{"xmodmap"};
    for (size_t i = 0; i < d->spare_codes.size(); ++i) {
        if (std::find(changed_codes.begin(), changed_codes.end(), d->spare_codes[i]) == changed_codes.end()) continue;
        // U+00E9 becomes "U00E9"; a free slot becomes NoSymbol.
        auto sym = [](char32_t c) { return c ? QStringLiteral("U%1").arg(uint(c), 4, 16, QChar('0')).toUpper() : QStringLiteral("NoSymbol"); };
        argv << "-e" << QStringLiteral("keycode %1 = %2 %3").arg(d->spare_codes[i]).arg(sym(d->key_slots[2 * i]), sym(d->key_slots[2 * i + 1]));
    }
    int status = 0;
    x_command(argv, 10s, &status);
    if (status != 0) fail("xmodmap could not map the letters of \"" + text + "\"");
}

// Runs of ASCII go in one xdotool type call; each other letter is sent on its own key and waited
// for, up to 5 s, in the focus widget. "ab中c" is sent as "ab", then the one letter, then "c".
void Session::type(const QString& text) {
    // Letters the keyboard map lacks (Chinese) are given keys of their own
    // first: xdotool would map a key for each letter and take it back at
    // once, and the program, reading the map when it hears of the change,
    // may find it taken back already and lose the letter. Each such letter
    // is also waited for in the focus widget's text.
    map_letters(text);
    // The focus widget's text with its caret and selection, once the
    // program has dealt with the input sent before. A letter typed over a
    // selection that held just that letter leaves the text as it was: the
    // caret and the selection tell the change.
    struct Edit {
        // caret and anchor are -1 when unknown; comparing all three tells a change even when the
        // text itself stays the same.
        QString text;
        int caret = -1, anchor = -1;
        bool operator==(const Edit&) const = default;
    };
    // Nothing when the focus widget does not report a caret, and then the letter is sent without a
    // wait.
    auto focus_edit = [&]() -> std::optional<Edit> {
        auto answer = d->ask({{"op", "windows"}, {"sync", true}});
        if (!answer || !(*answer).contains("focus_caret")) return std::nullopt;
        return Edit{(*answer)["focus_text"].toString(), (*answer)["focus_caret"].toInt(), (*answer)["focus_anchor"].toInt()};
    };
    // Up to 60 s for a run, at 15 ms a character.
    auto send = [&](const QString& chunk) {
        int status = 0;
        x_command({"xdotool", "type", "--delay", "15", "--", chunk}, 60s, &status);
        if (status != 0) fail("xdotool type failed for \"" + chunk + "\"");
    };
    QString ascii;
    for (const char32_t c : text.toUcs4()) {
        if (c < 128) {
            ascii += QChar(c);
            continue;
        }
        if (!ascii.isEmpty()) send(ascii);
        ascii.clear();
        const QString letter = QString::fromUcs4(&c, 1);
        const auto before = focus_edit();
        // By its key symbol: xdotool's own choice of key for a letter can
        // pick a group the program does not switch to.
        int status = 0;
        // The key symbol's name is uppercase hex padded to four digits, the form map_letters gave
        // the key.
        x_command({"xdotool", "key", "--", QStringLiteral("U%1").arg(uint(c), 4, 16, QChar('0')).toUpper()}, 10s, &status);
        if (status != 0) fail("xdotool key failed for \"" + letter + "\"");
        if (!before) continue;
        wait_until("the letter \"" + letter + "\" of \"" + text + "\" in the focus widget", [&] {
            const auto now = focus_edit();
            // The text must have changed and must hold the letter.
            return now && *now != *before && now->text.contains(letter);
        }, 5s);
    }
    if (!ascii.isEmpty()) send(ascii);
    pace();
}

// The focus may lie in a control inside this one's rectangle, such as a combo box's line edit.
// Ctrl+A selects what is there, so the typed text replaces it.
void Session::type_into(const Window& w, const QString& control, const QString& text) {
    click(w, control);
    wait_until("the control \"" + control + "\" takes the keyboard", [&] {
        const Window now = window(w);
        const Control* c = now.find(control);
        if (!c) return false;
        if (c->focus) return true;
        // A composite control (a combo box's line edit) has the focus inside it.
        for (const Control& other : now.controls)
            if (other.focus && c->rect.contains(other.rect)) return true;
        return false;
    });
    key("ctrl+a");
    type(text);
}

// xdotool key names, for example "ctrl+a" or "Return", with 40 ms between keys.
void Session::key(const QString& keys) {
    int status = 0;
    x_command({"xdotool", "key", "--delay", "40", "--", keys}, 10s, &status);
    if (status != 0) fail("xdotool key failed for \"" + keys + "\"");
    pace();
}

// The first entry is found in the window's QMenuBar actions, each later one in any open QMenu
// window, by object name or by caption, and it must be enabled; an empty path does nothing.
void Session::menu(const Window& w, const QStringList& path) {
    if (path.isEmpty()) return;
    // The menu bar's entry.
    QRect target;
    wait_until("the menu \"" + path[0] + "\" in the menu bar", [&] {
        for (const Control& c : window(w).controls)
            if (c.cls == "QMenuBar")
                for (const QJsonValue& a : c.raw["actions"].toArray())
                    if ((a["name"].toString() == path[0] || plain_caption(a["text"].toString()) == plain_caption(path[0])) &&
                        a["enabled"].toBool()) {
                        target = QRect(a["x"].toInt(), a["y"].toInt(), a["w"].toInt(), a["h"].toInt());
                        return true;
                    }
        return false;
    });
    click_at(target.center());
    for (int i = 1; i < path.size(); ++i) {
        wait_until("the menu entry \"" + path[i] + "\"", [&] {
            for (const Window& m : windows())
                if (m.cls == "QMenu")
                    for (const QJsonValue& a : m.raw["actions"].toArray())
                        if ((a["name"].toString() == path[i] || plain_caption(a["text"].toString()) == plain_caption(path[i])) &&
                            a["enabled"].toBool()) {
                            target = QRect(a["x"].toInt(), a["y"].toInt(), a["w"].toInt(), a["h"].toInt());
                            return true;
                        }
            return false;
        });
        click_at(target.center());
    }
}

// Matches the button by caption only, not by object name; on failure the message lists the
// captions of the box's push buttons.
void Session::answer_box(const QString& button, Bound bound) {
    const Window box = wait_modal(bound);
    const Control* c = box.by_caption(button);
    if (!c) {
        QStringList captions;
        for (const Control* b : box.of_class("QPushButton")) captions << b->text;
        fail(QStringLiteral("the box %1 has no button \"%2\" (it has: %3)").arg(describe(box), button, captions.join(", ")));
    }
    click_at(c->centre());
}

// Waits for the modal box that has both the button and a control containing the message; it must
// be in front, is read again for its current place, and must close after the click.
void Session::answer_box(const QString& button, const QString& message, Bound bound) {
    Window box;
    wait_until("a box saying \"" + message + "\" with the button \"" + button + "\"", [&] {
        for (const Window& w : windows())
            if (w.id == d->modal && w.by_caption(button))
                for (const Control& c : w.controls)
                    if (c.text.contains(message)) {
                        box = w;
                        return true;
                    }
        return false;
    }, bound);
    // The box may be found before the window manager has raised it or given it the keyboard.
    expect_front(box);
    // Where the box is now: the window manager may have placed it since it
    // was first seen.
    const Window now = window(box);
    // The button is looked up again in the current state of the box.
    const Control* c = now.by_caption(button);
    if (!c) fail(QStringLiteral("the box %1 has lost its button \"%2\"").arg(describe(now), button));
    click_at(c->centre());
    wait_window_gone(box);
}

// Every second pixel in each direction is compared with the top-left one (a 400x300 window gives
// 30000 samples); a failed capture or one flat colour keeps the wait going.
void Session::expect_painted(const Window& w, Bound bound) {
    wait_until(describe(w) + " shows its picture (not one flat colour)", [&] {
        const QImage image = grab(w.id);
        if (image.isNull()) return false;
        const QRgb first = image.pixel(0, 0);
        for (int y = 0; y < image.height(); y += 2)
            for (int x = 0; x < image.width(); x += 2)
                if (image.pixel(x, y) != first) return true;
        return false;
    }, bound);
}

// Clicks the frame's close button, where the window manager draws it, which the program does not
// see as a press.
void Session::close_window(const Window& w) {
    // The frame openbox puts around the client: left, right, top, bottom.
    const QString out = x_command({"xprop", "-id", QString::number(w.id), "_NET_FRAME_EXTENTS"});
    // _NET_FRAME_EXTENTS gives left, right, top and bottom, in that order.
    static const QRegularExpression numbers("=\\s*(\\d+),\\s*(\\d+),\\s*(\\d+),\\s*(\\d+)");
    const auto m = numbers.match(out);
    if (!m.hasMatch()) fail(describe(w) + " has no frame of the window manager");
    const int right = m.captured(2).toInt(), top = m.captured(3).toInt();
    // Read now, because the window manager may have moved the window since the caller's look.
    const Window now = window(w);
    // The close button sits at the right end of the title bar; its centre is
    // half a title bar's height in from the frame's right edge.
    const int y = now.rect.top() - top / 2 - 1;
    // With a right border of 1, a title bar of 20 and a window whose top is 213 and right edge is
    // 860, the click goes to 851,202.
    const int x = now.rect.right() + right - top / 2;
    click_unseen(QPoint(x, y));
}

// Captures only the client window, without the window manager's frame; a null image means the
// capture failed.
QImage Session::grab(quint64 id) {
    // Through a file: the picture is binary.
    const QString file = d->temp.path() + "/capture.png";
    // Removed first, so that a failed capture cannot return the previous picture.
    QFile::remove(file);
    run({"sh", "-c", QStringLiteral("xwd -silent -id %1 | xwdtopnm 2>/dev/null | pnmtopng > '%2'").arg(id).arg(file)},
        d->x_env(), 20s, nullptr);
    return QImage(file);
}

// The control's rectangle minus the window's gives Qt's offset inside the window, which is where
// the control lies in the capture.
QImage Session::capture(const Window& w, const QString& control) {
    const Window now = window(w);
    const QImage image = grab(w.id);
    if (image.isNull()) fail("no capture of " + describe(w));
    if (control.isEmpty()) return image;
    const Control* c = now.find(control);
    if (!c) fail("no control \"" + control + "\" to capture");
    return image.copy(QRect(c->rect.topLeft() - now.rect.topLeft(), c->rect.size()));
}

// at is counted from the top-left corner of the captured control, or of the window when control is
// empty.
QColor Session::pixel(const Window& w, const QString& control, QPoint at) {
    const QImage image = capture(w, control);
    if (!image.rect().contains(at)) fail("the point lies outside the capture");
    return image.pixelColor(at);
}

// With a folder, the path of its data set, whether or not it exists; without one, the first folder
// in name order that has vnzb.vk, or an empty string when none does.
QString Session::data_set(const QString& folder) const {
    QDir data(d->run_dir + "Kvdata/data");
    if (!folder.isEmpty()) return data.filePath(folder + "/vnzb.vk");
    for (const QString& f : data.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        if (QFile::exists(data.filePath(f + "/vnzb.vk"))) return data.filePath(f + "/vnzb.vk");
    return QString();
}

// Opens read-only and gives every column as text, NULL as a null QString; a missing file, an open
// failure, a bad statement or an error while stepping all throw StepFailed.
std::vector<QStringList> Session::query(const QString& sql, const QString& database) const {
    const QString path = database.isEmpty() ? data_set() : database;
    std::vector<QStringList> rows;
    if (path.isEmpty() || !QFile::exists(path)) throw StepFailed(("no data set to read: " + path).toStdString());
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        throw StepFailed(("cannot open " + path).toStdString());
    }
    // The program may be writing at the same moment; a locked file is retried for up to 5 s.
    sqlite3_busy_timeout(db, 5000);
    // The books' functions and their GBK collation, as the program reads them.
    platform::db::register_jet_functions(db);
    // On every error path the statement is finalized and the database closed before the throw.
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK) {
        const std::string message = sqlite3_errmsg(db);
        sqlite3_close(db);
        throw StepFailed("query failed: " + message + ": " + sql.toStdString());
    }
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        QStringList row;
        for (int c = 0; c < sqlite3_column_count(st); ++c) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
            row << (text ? QString::fromUtf8(text) : QString());
        }
        rows.push_back(row);
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    if (rc != SQLITE_DONE) throw StepFailed("query failed: " + sql.toStdString());
    return rows;
}

// The first column of the first row; empty when there are no rows or no columns.
QString Session::query_value(const QString& sql, const QString& database) const {
    const auto rows = query(sql, database);
    return rows.empty() || rows[0].isEmpty() ? QString() : rows[0][0];
}

// At least this many rows; a query that fails, because the file is missing or locked for longer
// than the timeout, counts as not yet.
void Session::wait_rows(const QString& sql, int rows, const QString& database, Bound bound) {
    wait_until(QStringLiteral("%1 row(s) of: %2").arg(rows).arg(sql), [&] {
        try {
            return int(query(sql, database).size()) >= rows;
        } catch (const StepFailed&) {
            return false;
        }
    }, bound);
}

}  // namespace session
