// Keeps the options tests away from every real user's options file.
//
// Before the first test, the process enters a private mount namespace (inside
// a private user namespace when not run as root) and mounts over /etc/passwd a
// copy whose home directories all lie in a fresh temporary directory. The
// options file is then looked up exactly as in production, but can only land
// in that directory. When the namespace cannot be had, the tests that touch
// the file skip with the reason.
#ifndef VELD_TESTS_PRIVATE_HOME_H
#define VELD_TESTS_PRIVATE_HOME_H

#include <string>

namespace private_home {

// Empty when the private homes are in place, otherwise why they are not.
const std::string &unavailable();

// Home directory of a user in the private password file.
std::string home_of(const std::string &user);

// A user of the password file other than the effective user, or "".
std::string other_user();

// Path that getcnvoptpath() gives (its trace is swallowed).
std::string options_path();

// While alive, the login user of this process is the user with the given uid
// (uid -1: none) and standard input is not a terminal, so getlogin() answers
// from that uid only. ok() is false, with the reason in why(), when the
// login uid cannot be overridden here.
class ScopedLoginUid {
public:
    explicit ScopedLoginUid(unsigned uid);
    ~ScopedLoginUid();
    ScopedLoginUid(const ScopedLoginUid &) = delete;
    ScopedLoginUid &operator=(const ScopedLoginUid &) = delete;
    bool ok() const { return why_.empty(); }
    const std::string &why() const { return why_; }

private:
    std::string target_;
    int saved_stdin_ = -1;
    std::string why_;
};

}  // namespace private_home

// Skips the current test when the private homes are not in place.
#define REQUIRE_PRIVATE_HOME()                                                  \
    do {                                                                        \
        if (!private_home::unavailable().empty())                               \
            GTEST_SKIP() << "no private home directories: "                     \
                         << private_home::unavailable();                        \
    } while (0)

#endif
