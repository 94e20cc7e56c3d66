#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "shell/menu.h"

namespace ombrel::shell::sni {

// A property of a com.canonical.dbusmenu item: a text or a flag.
using MenuValue = std::variant<std::string, bool>;

struct MenuProperty {
    std::string name;
    MenuValue value;
    bool operator==(const MenuProperty&) const = default;
};

// Properties of one item that a rebuild changed.
struct ItemUpdate {
    int id = 0;
    std::vector<MenuProperty> properties;
    bool operator==(const ItemUpdate&) const = default;
};

// The tray menu as com.canonical.dbusmenu describes it: item 0 is the root,
// items 1..N are the model's items in model order. Each rebuild gets a higher
// revision; the numbers of the items stay their positions.
class MenuLayout {
public:
    static constexpr int kRoot = 0;

    // Takes a whole new menu; returns the new revision.
    std::uint32_t replace(const MenuModel& menu);
    std::uint32_t revision() const { return revision_; }

    bool has(int id) const { return id >= 0 && static_cast<std::size_t>(id) <= items_.size(); }
    // The model's item behind a number, or null for the root and unknown numbers.
    const MenuItem* item(int id) const;
    // Numbers of the children of `id`: the root has every item, an item none.
    std::vector<int> children(int id) const;
    // The root and every item.
    std::vector<int> all_ids() const;

    // The properties of `id` whose names are in `names` (all of them when
    // `names` is empty), in a fixed order.
    std::vector<MenuProperty> properties(int id, const std::vector<std::string>& names = {}) const;

    // The labels and enabled flags that differ from `before`, item by item, for
    // the items both layouts have (hosts learn of other changes from the layout).
    std::vector<ItemUpdate> changes_from(const MenuLayout& before) const;

private:
    std::vector<MenuItem> items_;
    std::uint32_t revision_ = 0;
};

// A label as dbusmenu shows it: a single '_' marks an access key there, so
// every '_' of the text is doubled to show as itself.
std::string dbusmenu_label(std::string_view label);

}  // namespace ombrel::shell::sni
