#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/result.h"
#include "shell/shell.h"

namespace ombrel {

// Launch at login through a per-user launch agent: a property list in
// ~/Library/LaunchAgents. The file's existence is the whole setting.
class LaunchAtLogin {
public:
    // program_path is used as given; enable() checks it.
    LaunchAtLogin(std::string entry_name, std::string program_path, std::vector<std::string> extra_arguments = {});

    // True when anything exists at the agent file's path.
    Result<bool> is_enabled() const;
    // Writes (or rewrites) the agent file, creating the LaunchAgents folder but not its parents.
    Status enable() const;
    // Removes the agent file; nothing there is success.
    Status disable() const;

    // $HOME (or the user database's home)/Library/LaunchAgents/<entry name>.plist
    Result<std::string> agent_file_path() const;

    const std::string& entry_name() const { return entry_name_; }
    const std::string& program_path() const { return program_path_; }

private:
    std::string entry_name_;
    std::string program_path_;
    std::vector<std::string> extra_arguments_;
};

// The agent's property list: Label, ProgramArguments and RunAtLoad true. Fails
// when a text holds a character an XML 1.0 document cannot carry.
Result<std::string> launch_agent_plist(const std::string& label, const std::vector<std::string>& program_arguments);

// The shell plug-in: on initialise it resolves the running executable's path and
// registers a LaunchAtLogin named after the product as managed state. A path
// that cannot be resolved fails the plug-in.
std::unique_ptr<shell::Plugin> launch_at_login_plugin();

}  // namespace ombrel
