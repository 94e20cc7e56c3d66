#include "shell/sni/menu_layout.h"

#include <algorithm>

namespace ombrel::shell::sni {

std::uint32_t MenuLayout::replace(const MenuModel& menu) {
    items_ = menu;
    return ++revision_;
}

const MenuItem* MenuLayout::item(int id) const {
    if (id <= kRoot || !has(id)) return nullptr;
    return &items_[static_cast<std::size_t>(id) - 1];
}

std::vector<int> MenuLayout::children(int id) const {
    std::vector<int> ids;
    if (id != kRoot) return ids;
    for (std::size_t i = 1; i <= items_.size(); ++i) ids.push_back(static_cast<int>(i));
    return ids;
}

std::vector<int> MenuLayout::all_ids() const {
    auto ids = children(kRoot);
    ids.insert(ids.begin(), kRoot);
    return ids;
}

std::vector<MenuProperty> MenuLayout::properties(int id, const std::vector<std::string>& names) const {
    std::vector<MenuProperty> all;
    if (id == kRoot) {
        all.push_back({"children-display", std::string("submenu")});
    } else if (const MenuItem* entry = item(id)) {
        // Every item is a plain one: the model has no native separators, and its
        // "separator1" stays an ordinary disabled item with its label.
        all.push_back({"type", std::string("standard")});
        all.push_back({"label", dbusmenu_label(entry->label)});
        all.push_back({"enabled", entry->enabled});
        all.push_back({"visible", true});
    }
    if (names.empty()) return all;
    std::vector<MenuProperty> chosen;
    for (auto& property : all)
        if (std::find(names.begin(), names.end(), property.name) != names.end()) chosen.push_back(std::move(property));
    return chosen;
}

std::vector<ItemUpdate> MenuLayout::changes_from(const MenuLayout& before) const {
    std::vector<ItemUpdate> updates;
    for (const int id : children(kRoot)) {
        if (before.item(id) == nullptr) continue;
        ItemUpdate update{id, {}};
        const auto now = properties(id, {"label", "enabled"});
        const auto then = before.properties(id, {"label", "enabled"});
        for (std::size_t i = 0; i < now.size(); ++i)
            if (i >= then.size() || now[i] != then[i]) update.properties.push_back(now[i]);
        if (!update.properties.empty()) updates.push_back(std::move(update));
    }
    return updates;
}

std::string dbusmenu_label(std::string_view label) {
    std::string out;
    out.reserve(label.size());
    for (const char c : label) {
        out.push_back(c);
        if (c == '_') out.push_back('_');
    }
    return out;
}

}  // namespace ombrel::shell::sni
