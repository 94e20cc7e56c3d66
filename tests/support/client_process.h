#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <sys/types.h>

namespace ombrel::testing {

// How a standard stream of the client is connected.
enum class StreamMode {
    pipe,         // read (stdout, stderr) or written (stdin) by the test
    closed,       // the descriptor is closed when the client starts
    broken_pipe,  // a pipe whose other end is already closed
};

struct ClientOptions {
    std::string executable;
    std::vector<std::string> args;    // after the program's name
    std::optional<std::string> home;  // nullopt: HOME is not set at all
    std::string path = "/usr/bin:/bin";
    std::map<std::string, std::string> extra_env;  // nothing else is inherited
    StreamMode stdin_mode = StreamMode::pipe;
    StreamMode stdout_mode = StreamMode::pipe;
    StreamMode stderr_mode = StreamMode::pipe;
};

// One "ID<TAB>LABEL[<TAB>disabled]" line of a printed menu block.
struct PrintedItem {
    std::string id;
    std::string label;
    bool enabled = true;
    bool operator==(const PrintedItem&) const = default;
};
using PrintedMenu = std::vector<PrintedItem>;

// How the client ended.
struct ClientExit {
    bool exited = false;  // true: `code` holds the exit status; false: `signal` killed it
    int code = -1;
    int signal = 0;
};

// The built client running as a child process, its output collected in the
// background. The destructor kills and reaps a client that is still running.
class ClientProcess {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::seconds kDefaultTimeout{20};

    explicit ClientProcess(ClientOptions options);
    ~ClientProcess();
    ClientProcess(const ClientProcess&) = delete;
    ClientProcess& operator=(const ClientProcess&) = delete;

    pid_t pid() const { return pid_; }

    // Writes `line` and a line feed to the client's standard input.
    bool send_line(const std::string& line);
    void close_stdin();
    void send_signal(int signal);

    // Menu blocks complete so far, and a wait for the n-th one (counting from 1).
    std::vector<PrintedMenu> menus() const;
    std::optional<PrintedMenu> wait_for_menu(std::size_t n, Clock::duration timeout = kDefaultTimeout);

    // The "notice" lines printed so far (outside menu blocks), whole, without their line feeds.
    std::vector<std::string> notice_lines() const;

    // Complete standard-error lines so far, without their line feeds.
    std::vector<std::string> stderr_lines() const;
    std::string stderr_text() const;
    // Waits until a complete stderr line satisfies `match`; returns that line.
    std::optional<std::string> wait_for_stderr_line(const std::function<bool(const std::string&)>& match,
                                                    Clock::duration timeout = kDefaultTimeout);
    std::optional<std::string> wait_for_stderr_prefix(const std::string& prefix,
                                                      Clock::duration timeout = kDefaultTimeout);

    // Waits for the client to end; nullopt when it still runs after `timeout`.
    // Once it has ended, its whole output has been collected.
    std::optional<ClientExit> wait_for_exit(Clock::duration timeout = kDefaultTimeout);
    // True when the client is still running after `period`.
    bool still_running_after(Clock::duration period);

private:
    void collect_output();
    void parse_stdout_locked();

    pid_t pid_ = -1;
    int stdin_fd_ = -1;
    int stdout_fd_ = -1;
    int stderr_fd_ = -1;
    std::optional<ClientExit> exit_;

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::string stdout_bytes_;
    std::size_t stdout_parsed_ = 0;
    std::vector<PrintedMenu> menus_;
    std::optional<PrintedMenu> open_menu_;
    std::vector<std::string> notice_lines_;
    std::string stderr_bytes_;
    std::thread reader_;
};

std::string describe(const ClientExit& exit);

}  // namespace ombrel::testing
