#pragma once
// Runs part of a test in a child process that may grow its address space by
// a bound only and must end within a time: for files from elsewhere that
// made the program hold memory or wait without bound, so that such a fault
// fails the test instead of taking the machine or hanging the run.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace boundedchild {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressLimit = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressLimit = false;
#else
constexpr bool kAddressLimit = true;
#endif
#else
constexpr bool kAddressLimit = true;
#endif

// The bytes of the address space the process takes now.
inline std::uint64_t address_space_now() {
    unsigned long long pages = 0;
    if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%llu", &pages) != 1) pages = 0;
        std::fclose(statm);
    }
    return pages * std::uint64_t(sysconf(_SC_PAGESIZE));
}

struct Outcome {
    bool timed_out = false;
    int signal = 0;  // the signal that ended the child, when one did
    int code = -1;   // its exit code otherwise: what `body` returned, 255 for an exception

    bool ok() const { return !timed_out && signal == 0 && code == 0; }
    std::string what() const {
        if (timed_out) return "the child did not end in time";
        if (signal) return "the child ended by signal " + std::to_string(signal);
        return "the child exited with " + std::to_string(code);
    }
};

// Runs `body` in a child whose address space may grow by `more_bytes` (not
// under the address sanitizer, whose shadow memory does not fit a limit),
// killed when it has not ended after `limit`. `body` returns 0 when all
// went well.
inline Outcome run(const std::function<int()>& body, std::uint64_t more_bytes, std::chrono::milliseconds limit) {
    const pid_t child = fork();
    if (child == 0) {
        if (kAddressLimit) {
            const rlimit bound{address_space_now() + more_bytes, RLIM_INFINITY};
            if (setrlimit(RLIMIT_AS, &bound) != 0) _exit(254);
        }
        int code = 255;
        try {
            code = body();
        } catch (...) {
            code = 255;
        }
        _exit(code);
    }
    Outcome out;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    for (;;) {
        const pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child) break;
        if (done < 0) return out;
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            out.timed_out = true;
            return out;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (WIFSIGNALED(status)) out.signal = WTERMSIG(status);
    else if (WIFEXITED(status)) out.code = WEXITSTATUS(status);
    return out;
}

}  // namespace boundedchild
