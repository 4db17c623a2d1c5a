#include "platform/zip/staging.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::zip {

namespace fs = std::filesystem;

fs::path create_sibling(const fs::path& target, const char* tag, bool folder) {
    static thread_local std::mt19937_64 random{std::random_device{}()};
    const fs::path dir = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[24];
        std::snprintf(suffix, sizeof suffix, "-%012llx",
                      static_cast<unsigned long long>(random() & 0xffffffffffffULL));
        fs::path candidate = dir / ("." + target.filename().string() + "." + tag + suffix);
        if (folder) {
            if (::mkdir(candidate.c_str(), 0777) == 0) return candidate;
        } else {
            const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd >= 0) {
                ::close(fd);
                return candidate;
            }
        }
        if (errno != EEXIST) break;
    }
    return {};
}

bool sync_to_disk(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

StagedFile::StagedFile(fs::path target)
    : target_(std::move(target)), temp_(create_sibling(target_, "part", false)),
      create_errno_(temp_.empty() ? errno : 0) {}

StagedFile::~StagedFile() {
    if (!temp_.empty()) ::unlink(temp_.c_str());
}

namespace {

bool fail(std::string* error, const char* what, const fs::path& path, int err) {
    if (error) *error = std::string(what) + "：" + path.string() + "（" + std::strerror(err) + "）";
    return false;
}

}  // namespace

bool StagedFile::ready(std::string* error) const {
    return !temp_.empty() || fail(error, "无法建立文件", target_, create_errno_);
}

bool StagedFile::commit(std::string* error) {
    if (!ready(error)) return false;
    if (!sync_to_disk(temp_)) return fail(error, "无法写入文件", target_, errno);
    if (::rename(temp_.c_str(), target_.c_str()) != 0) return fail(error, "无法替换文件", target_, errno);
    temp_.clear();
    const fs::path dir = target_.parent_path();
    sync_to_disk(dir.empty() ? fs::path(".") : dir);
    return true;
}

namespace {

StepHook g_step_hook = nullptr;

void step(const char* name) {
    if (g_step_hook) g_step_hook(name);
}

fs::path parent_of(const fs::path& path) {
    return path.parent_path().empty() ? fs::path(".") : path.parent_path();
}

}  // namespace

void set_step_hook(StepHook hook) { g_step_hook = hook; }

bool discard_folder(const fs::path& folder, const char* tag, std::string* error) {
    const fs::path aside = create_sibling(folder, tag, true);
    // Renaming a folder over an empty one replaces it in one step.
    if (aside.empty() || ::rename(folder.c_str(), aside.c_str()) != 0) {
        const bool reported = fail(error, "无法删除文件夹", folder, errno);
        if (!aside.empty()) ::rmdir(aside.c_str());
        return reported;
    }
    sync_to_disk(parent_of(folder));
    step("discarding");
    std::error_code ec;
    fs::remove_all(aside, ec);
    step("discarded");
    return true;
}

bool replace_folder(const fs::path& staging, const fs::path& target, std::string* error) {
    auto failed = [&](int err) { return fail(error, "无法替换文件夹", target, err); };
    sync_to_disk(staging);
    step("staged");
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(target, ec))) {
        if (::renameat2(AT_FDCWD, staging.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) != 0)
            return failed(errno);
        sync_to_disk(parent_of(target));
        step("exchanged");
        return true;
    }
    if (::renameat2(AT_FDCWD, staging.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) == 0) {
        sync_to_disk(parent_of(target));
        step("exchanged");
        // The old content now lies under the staging name.
        std::string ignored;
        if (!discard_folder(staging, "discard", &ignored)) fs::remove_all(staging, ec);
        return true;
    }
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return failed(errno);

    // A file system without the exchange: two renames, the old content under
    // a name that the next start puts back should the second never happen.
    const fs::path old = create_sibling(target, "old", true);
    if (old.empty() || ::rename(target.c_str(), old.c_str()) != 0) {
        const bool reported = failed(errno);
        if (!old.empty()) ::rmdir(old.c_str());
        return reported;
    }
    if (::rename(staging.c_str(), target.c_str()) != 0) {
        const bool reported = failed(errno);
        ::rename(old.c_str(), target.c_str());
        return reported;
    }
    sync_to_disk(parent_of(target));
    step("exchanged");
    std::string ignored;
    if (!discard_folder(old, "discard", &ignored)) fs::remove_all(old, ec);
    return true;
}

}  // namespace platform::zip
