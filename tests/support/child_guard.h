#pragma once
// Children a test forks to stand for another program (one holding a year, a
// second writer) and ends itself when it is done with them. The guard ends
// every child the test has not ended, however the test ends: a failed
// assertion returning from the test between the fork and the kill included.
// A child also ends with the test program, should that die first. A child
// left running keeps the test program's output open, and the run would wait
// for its timeout instead of reporting the failure.
//
//     testsupport::ChildGuard children;  // a member of the fixture
//     const pid_t child = children.fork();
//     if (child == 0) { ...; for (;;) pause(); }  // the child ends by _exit or a kill only
//     ...
//     children.end(child);
//
// A test of two OS users, run as root, has a child become another user
// (become_user) or runs work as one and reads what it says (as_user).
#include <algorithm>
#include <csignal>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <grp.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

class ChildGuard {
public:
    ChildGuard() = default;
    ~ChildGuard() { end_all(); }
    ChildGuard(const ChildGuard&) = delete;
    ChildGuard& operator=(const ChildGuard&) = delete;

    // fork(): 0 in the child, which is killed when the test program ends;
    // the child's id in the test program, where the guard keeps it; -1 when
    // no child could be made.
    pid_t fork() {
        const pid_t parent = getpid();
        const pid_t child = ::fork();
        if (child == 0) {
            children_.clear();  // the test program's, not this child's
            // The test program may have ended before the request took effect.
            if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent) _exit(120);
            return 0;
        }
        if (child > 0) children_.push_back(child);
        return child;
    }

    // Kills the child and waits for its end.
    void end(pid_t child) {
        const auto it = std::find(children_.begin(), children_.end(), child);
        if (it == children_.end()) return;
        children_.erase(it);
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
    }

    void end_all() {
        while (!children_.empty()) end(children_.back());
    }

    // What `work` says, run by a program of the OS user `uid`: a child
    // (of this guard) that becomes that user (become_user), does it, and
    // ends. Nothing when the child could not become the user.
    std::optional<std::string> as_user(uid_t uid, const std::function<std::string()>& work);

private:
    std::vector<pid_t> children_;
};

// Makes this process a program of the OS user `uid` (its group the same
// number, no other groups); false where the system does not let it. Only
// root may; a test of two OS users runs as root and makes the users in
// children.
inline bool become_user(uid_t uid) {
    const pid_t parent = getppid();
    if (setgroups(0, nullptr) != 0 || setresgid(uid, uid, uid) != 0 || setresuid(uid, uid, uid) != 0) return false;
    // A change of user drops the request to end with the test program.
    return prctl(PR_SET_PDEATHSIG, SIGKILL) == 0 && getppid() == parent;
}

inline std::optional<std::string> ChildGuard::as_user(uid_t uid, const std::function<std::string()>& work) {
    int said[2];
    if (pipe(said) != 0) return std::nullopt;
    const pid_t child = fork();
    if (child == 0) {
        close(said[0]);
        const std::string words = become_user(uid) ? "+" + work() : std::string("-");
        _exit(write(said[1], words.data(), words.size()) == ssize_t(words.size()) ? 0 : 2);
    }
    close(said[1]);
    std::string words;
    char buffer[4096];
    for (ssize_t n; (n = read(said[0], buffer, sizeof buffer)) > 0;) words.append(buffer, size_t(n));
    close(said[0]);
    end(child);
    if (words.empty() || words[0] != '+') return std::nullopt;
    return words.substr(1);
}

}  // namespace testsupport
