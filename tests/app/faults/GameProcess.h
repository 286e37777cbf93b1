#pragma once

// The game binary run headless in a child process with a whole script on standard input, under a
// watchdog, optionally as an unprivileged user or with a file size limit (writes fail as on a full
// disk), its standard output and error collected through pipes.

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

struct GameRun {
    int exitCode = -1;  ///< the exit code, or 128 + the signal that ended it
    bool hung = false;  ///< killed by the watchdog
    bool started = false;
    std::string out, err;
};

struct GameProcessOptions {
    /// Run as nobody (uid and gid 65534) when this process is root: permissions bind every other user.
    bool unprivileged = false;
    /// RLIMIT_FSIZE of the child (bytes) when >= 0, SIGXFSZ ignored: every write past it fails with
    /// EFBIG, as writes fail on a full disk.
    long long fileSizeLimit = -1;
    /// Real seconds before the watchdog kills the child.
    double timeoutSeconds = 120;
};

constexpr uid_t NOBODY = 65534;
/// The child's exit code when it could not become nobody.
constexpr int CANNOT_DROP_PRIVILEGES = 126;

/// True when the child's user is not this process's and permissions can be made to bind it.
inline bool runsAsAnotherUser(const GameProcessOptions& o) {
    return o.unprivileged && ::geteuid() == 0;
}

inline GameRun runGame(const std::filesystem::path& binary, const std::vector<std::string>& arguments,
                       const std::string& script, const GameProcessOptions& options = {}) {
    GameRun run;
    int in[2], out[2], err[2];
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0)
        return run;
    std::vector<std::string> args{binary.string(), "--headless"};
    args.insert(args.end(), arguments.begin(), arguments.end());
    args.push_back("--script");
    args.push_back("-");
    const pid_t pid = ::fork();
    if (pid < 0) return run;
    if (pid == 0) {
        ::dup2(in[0], STDIN_FILENO);
        ::dup2(out[1], STDOUT_FILENO);
        ::dup2(err[1], STDERR_FILENO);
        ::setpgid(0, 0);
        if (runsAsAnotherUser(options)) {
            const gid_t group = NOBODY;
            if (::setgroups(1, &group) != 0 || ::setgid(NOBODY) != 0 || ::setuid(NOBODY) != 0)
                ::_exit(CANNOT_DROP_PRIVILEGES);
            ::prctl(PR_SET_DUMPABLE, 1);
        }
        if (options.fileSizeLimit >= 0) {
            ::signal(SIGXFSZ, SIG_IGN);  // inherited through exec: a write fails instead of killing
            const rlimit limit{static_cast<rlim_t>(options.fileSizeLimit),
                               static_cast<rlim_t>(options.fileSizeLimit)};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(126);
        }
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    run.started = true;
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    // The script goes first and whole (a few lines: the pipe holds them), then its end.
    std::size_t done = 0;
    while (done < script.size()) {
        const ssize_t n = ::write(in[1], script.data() + done, script.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    ::close(in[1]);

    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(options.timeoutSeconds);
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* sinks[2] = {&run.out, &run.err};
    int open = 2;
    while (open > 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            run.hung = true;
            ::kill(-pid, SIGKILL);
            ::kill(pid, SIGKILL);
            break;
        }
        const int ready = ::poll(fds, 2, static_cast<int>(std::min<long long>(left.count(), 1000)));
        if (ready < 0 && errno != EINTR) break;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char chunk[65536];
            const ssize_t n = ::read(fds[i].fd, chunk, sizeof chunk);
            if (n > 0) {
                sinks[i]->append(chunk, static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                ::close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    for (auto& f : fds)
        if (f.fd >= 0) ::close(f.fd);
    int status = 0;
    ::waitpid(pid, &status, 0);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}
