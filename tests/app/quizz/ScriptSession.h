#pragma once

// The game binary run headless with its script on standard input, fed a line at a time, so that a test
// reads `dump state` and chooses the next command from it, as a player's script would.

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

class ScriptSession {
public:
    /// Starts `binary` with `arguments` (the script is "-"); its standard error goes to `errorFile`.
    ScriptSession(const std::filesystem::path& binary, const std::vector<std::string>& arguments,
                  std::filesystem::path errorFile)
        : _errorFile(std::move(errorFile)) {
        int toChild[2], fromChild[2];
        if (pipe(toChild) != 0 || pipe(fromChild) != 0) return;
        std::vector<std::string> args{binary.string()};
        args.insert(args.end(), arguments.begin(), arguments.end());
        args.push_back("--script");
        args.push_back("-");
        _pid = fork();
        if (_pid == 0) {
            dup2(toChild[0], STDIN_FILENO);
            dup2(fromChild[1], STDOUT_FILENO);
            if (FILE* err = std::fopen(_errorFile.c_str(), "w")) dup2(fileno(err), STDERR_FILENO);
            close(toChild[1]);
            close(fromChild[0]);
            std::vector<char*> argv;
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(toChild[0]);
        close(fromChild[1]);
        _in = toChild[1];
        _out = fromChild[0];
    }
    ~ScriptSession() {
        if (_in >= 0) close(_in);
        if (_out >= 0) close(_out);
        if (_pid > 0 && !_exited) {
            kill(_pid, SIGKILL);
            waitpid(_pid, nullptr, 0);
        }
    }
    ScriptSession(const ScriptSession&) = delete;
    ScriptSession& operator=(const ScriptSession&) = delete;

    bool started() const { return _pid > 0 && _in >= 0; }

    /// Sends one script line.
    bool send(const std::string& line) {
        const std::string text = line + "\n";
        std::size_t done = 0;
        while (done < text.size()) {
            const ssize_t n = write(_in, text.data() + done, text.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            done += static_cast<std::size_t>(n);
        }
        return true;
    }
    /// The next line the game prints (a `dump state`); empty once it has stopped or after `seconds`.
    std::string readLine(double seconds = 300) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        for (;;) {
            if (auto end = _buffer.find('\n'); end != std::string::npos) {
                std::string line = _buffer.substr(0, end);
                _buffer.erase(0, end + 1);
                return line;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return {};
            pollfd p{_out, POLLIN, 0};
            const int ready = poll(&p, 1, static_cast<int>(left.count()));
            if (ready < 0 && errno == EINTR) continue;
            if (ready <= 0) return {};
            char chunk[65536];
            const ssize_t n = read(_out, chunk, sizeof chunk);
            if (n <= 0) return {};
            _buffer.append(chunk, static_cast<std::size_t>(n));
        }
    }
    /// `dump state`, parsed; null when the game printed nothing.
    nlohmann::json state() {
        send("dump state");
        const std::string line = readLine();
        if (line.empty()) return nullptr;
        return nlohmann::json::parse(line, nullptr, false);
    }
    /// Sends "quit" (when still running) and waits for the exit code.
    int finish() {
        send("quit");
        close(_in);
        _in = -1;
        int status = 0;
        waitpid(_pid, &status, 0);
        _exited = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    /// The end of what the game wrote on standard error.
    std::string errors(std::size_t last = 3000) const {
        std::ifstream in(_errorFile);
        std::stringstream text;
        text << in.rdbuf();
        const std::string s = text.str();
        return s.size() > last ? s.substr(s.size() - last) : s;
    }

private:
    std::filesystem::path _errorFile;
    pid_t _pid = -1;
    int _in = -1;
    int _out = -1;
    bool _exited = false;
    std::string _buffer;
};
