#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "shell/menu.h"
#include "shell/notice.h"

namespace ombrel::shell::console {

// The block printed whenever the tray menu is set: "menu", one "ID<TAB>LABEL"
// line per item ("<TAB>disabled" appended for a disabled item), then "end".
// Tabs and line breaks inside an id or label become blanks so one item stays one line.
std::string format_menu_block(const MenuModel& menu);

// The line printed for a notice: "notice", its id, title and body, and its action
// URL when it has one, separated by tabs; tabs and line breaks inside become blanks.
std::string format_notice_line(const Notice& notice);

// Splits standard input into command lines. Trailing CR and LF are removed and
// empty lines skipped. A line longer than kMaxLine is dropped whole.
class LineSplitter {
public:
    static constexpr std::size_t kMaxLine = std::size_t{64} * 1024;

    // Appends the complete lines found in `bytes` to `lines`.
    void feed(std::string_view bytes, std::vector<std::string>& lines);
    // End of input: a last line without a line feed still counts.
    void finish(std::vector<std::string>& lines);

private:
    void emit(std::vector<std::string>& lines);

    std::string pending_;
    bool overlong_ = false;
};

}  // namespace ombrel::shell::console
