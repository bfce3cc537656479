/*
 * Builds the private homes once per test program through a googletest global environment. SetUp
 * makes a temporary root and writes there a copy of /etc/passwd whose homes all lie under
 * root/home. It then enters the namespaces, bind-mounts the copy over /etc/passwd, and checks that
 * getcnvoptpath() resolves inside those homes. Any step that fails stores its reason in g_why and
 * stops; unavailable() and REQUIRE_PRIVATE_HOME() then report that reason, while g_root and
 * g_mounted tell TearDown what to undo. ScopedLoginUid bind-mounts over /proc/<pid>/loginuid for
 * one test's length and points standard input at /dev/null until it is destroyed.
 */
#include "private_home.h"

#include <fcntl.h>
#include <pwd.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "cnvopts.h"

namespace private_home {
namespace {

std::string g_root;     // temporary directory holding passwd and the homes
// Non-empty from the start, so tests skip when SetUp has not run or stopped early.
std::string g_why = "not set up yet";
bool g_mounted = false;

std::string errno_text(const std::string &what) { return what + ": " + std::strerror(errno); }

bool write_file(const std::string &path, const std::string &text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return bool(out.flush());
}

// getline yields nothing for the empty field after a trailing separator, so that field is added:
// "a:b:" gives "a", "b", "". A seventh field left empty therefore still counts.
std::vector<std::string> split(const std::string &line, char sep) {
    std::vector<std::string> parts;
    std::stringstream in(line);
    std::string part;
    while (std::getline(in, part, sep)) parts.push_back(part);
    if (!line.empty() && line.back() == sep) parts.emplace_back();
    return parts;
}

// A copy of /etc/passwd whose every home directory is <root>/home/<name>.
std::string private_passwd() {
    std::ifstream in("/etc/passwd");
    std::string line, out;
    while (std::getline(in, line)) {
        std::vector<std::string> f = split(line, ':');
        // Lines without seven fields or without a name are dropped from the copy.
        if (f.size() != 7 || f[0].empty()) continue;
        // home_of() needs g_root, which SetUp sets before calling this. Each home is also created
        // on disk.
        f[5] = home_of(f[0]);
        std::filesystem::create_directories(f[5]);
        for (std::size_t i = 0; i < f.size(); ++i) out += (i ? ":" : "") + f[i];
        out += '\n';
    }
    return out;
}

std::string enter_namespace() {
    // Read before unshare, because in a fresh user namespace the ids show as unmapped until
    // uid_map is written.
    uid_t uid = geteuid();
    gid_t gid = getegid();
    if (uid == 0) {
        if (unshare(CLONE_NEWNS) != 0) return errno_text("unshare(CLONE_NEWNS)");
    } else {
        if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
            return errno_text("unshare(CLONE_NEWUSER|CLONE_NEWNS)");
        // Keep our own ids inside, so the effective user stays the same.
        if (!write_file("/proc/self/setgroups", "deny") ||
            !write_file("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1") ||
            !write_file("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1"))
            return "cannot map the user in the new user namespace";
    }
    // Nothing mounted here may reach the rest of the system.
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return errno_text("making / private");
    return {};
}

class Environment : public ::testing::Environment {
public:
    void SetUp() override {
        // mkdtemp replaces the XXXXXX in tmpl with the name of the directory it made.
        char tmpl[] = "/tmp/veldopts-XXXXXX";
        if (!mkdtemp(tmpl)) {
            g_why = errno_text("mkdtemp");
            return;
        }
        g_root = tmpl;
        std::string passwd = g_root + "/passwd";
        if (!write_file(passwd, private_passwd())) {
            g_why = "cannot write " + passwd;
            return;
        }
        if (std::string why = enter_namespace(); !why.empty()) {
            g_why = why;
            return;
        }
        // Done inside the private mount namespace, so only this process sees the copy.
        if (mount(passwd.c_str(), "/etc/passwd", nullptr, MS_BIND, nullptr) != 0) {
            g_why = errno_text("bind-mounting the private /etc/passwd");
            return;
        }
        g_mounted = true;
        // Never go on unless the lookup really ends in the private homes (a
        // name service other than the files, or a cache, could answer).
        g_why.clear();
        std::string path = options_path();
        // rfind at position 0 is a prefix test.
        if (path.rfind(g_root + "/home/", 0) != 0)
            g_why = "the options file would be " + path + ", outside the private homes";
    }

    void TearDown() override {
        // Lazy unmount, then the whole temporary tree goes: the passwd copy and the homes.
        if (g_mounted) umount2("/etc/passwd", MNT_DETACH);
        if (!g_root.empty()) std::filesystem::remove_all(g_root);
    }
};

// Registered during static initialisation. googletest takes ownership and runs SetUp before the
// first test.
const auto *const g_env = ::testing::AddGlobalTestEnvironment(new Environment);

}  // namespace

const std::string &unavailable() { return g_why; }

std::string home_of(const std::string &user) { return g_root + "/home/" + user; }

// Reads /etc/passwd, which after SetUp is the private copy. Returns the first name whose uid field
// differs from the effective uid written in decimal.
std::string other_user() {
    std::ifstream in("/etc/passwd");
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> f = split(line, ':');
        if (f.size() == 7 && !f[0].empty() && f[2] != std::to_string(geteuid())) return f[0];
    }
    return {};
}

// stdout is flushed before its capture ends, so buffered text from the lookup goes into the
// capture and not later to the real output.
std::string options_path() {
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    std::string path = getcnvoptpath();
    std::fflush(stdout);
    ::testing::internal::GetCapturedStdout();
    ::testing::internal::GetCapturedStderr();
    return path;
}

// target_ is cleared on each failure so the destructor unmounts nothing, and saved_stdin_ stays -1
// unless every step passed.
ScopedLoginUid::ScopedLoginUid(unsigned uid) {
    if (!unavailable().empty()) {
        why_ = unavailable();
        return;
    }
    // getlogin() takes the audit login uid of the process when it is set, and
    // otherwise asks the terminal on standard input.
    std::string source = g_root + "/loginuid";
    target_ = "/proc/" + std::to_string(getpid()) + "/loginuid";
    if (access(target_.c_str(), F_OK) != 0) {
        why_ = "this kernel keeps no login uid";
        target_.clear();
        return;
    }
    // The uid is written in decimal, so a uid of -1 passed as unsigned is written as 4294967295.
    if (!write_file(source, std::to_string(uid))) {
        why_ = "cannot write " + source;
        target_.clear();
        return;
    }
    if (mount(source.c_str(), target_.c_str(), nullptr, MS_BIND, nullptr) != 0) {
        why_ = errno_text("bind-mounting over " + target_);
        target_.clear();
        return;
    }
    std::fflush(stdin);
    // The real stdin is kept for the destructor. fd 0 then reads /dev/null, so it is not a
    // terminal, and the extra descriptor is closed.
    saved_stdin_ = dup(0);
    int null = open("/dev/null", O_RDONLY);
    dup2(null, 0);
    close(null);
}

// Undoes the constructor: unmounts the loginuid file, then puts the saved stdin back on fd 0.
ScopedLoginUid::~ScopedLoginUid() {
    if (!target_.empty()) umount2(target_.c_str(), MNT_DETACH);
    if (saved_stdin_ >= 0) {
        dup2(saved_stdin_, 0);
        close(saved_stdin_);
    }
}

}  // namespace private_home
