#include "shell/console/menu_protocol.h"

#include <initializer_list>

namespace ombrel::shell::console {

namespace {
void append_field(std::string& out, std::string_view text) {
    for (const char c : text) out.push_back(c == '\t' || c == '\n' || c == '\r' ? ' ' : c);
}
}  // namespace

std::string format_menu_block(const MenuModel& menu) {
    std::string out = "menu\n";
    for (const auto& item : menu) {
        append_field(out, item.id);
        out.push_back('\t');
        append_field(out, item.label);
        if (!item.enabled) out.append("\tdisabled");
        out.push_back('\n');
    }
    out.append("end\n");
    return out;
}

std::string format_notice_line(const Notice& notice) {
    std::string out = "notice";
    for (const std::string* field : {&notice.id, &notice.title, &notice.body}) {
        out.push_back('\t');
        append_field(out, *field);
    }
    if (!notice.action_url.empty()) {
        out.push_back('\t');
        append_field(out, notice.action_url);
    }
    out.push_back('\n');
    return out;
}

void LineSplitter::feed(std::string_view bytes, std::vector<std::string>& lines) {
    while (!bytes.empty()) {
        const auto newline = bytes.find('\n');
        const auto piece = bytes.substr(0, newline);
        if (!overlong_) {
            if (pending_.size() + piece.size() > kMaxLine) {
                overlong_ = true;
                pending_.clear();
            } else {
                pending_.append(piece);
            }
        }
        if (newline == std::string_view::npos) return;
        emit(lines);
        bytes.remove_prefix(newline + 1);
    }
}

void LineSplitter::finish(std::vector<std::string>& lines) { emit(lines); }

void LineSplitter::emit(std::vector<std::string>& lines) {
    if (!overlong_) {
        while (!pending_.empty() && (pending_.back() == '\r' || pending_.back() == '\n')) pending_.pop_back();
        if (!pending_.empty()) lines.push_back(pending_);
    }
    pending_.clear();
    overlong_ = false;
}

}  // namespace ombrel::shell::console
