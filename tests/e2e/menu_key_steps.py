#!/usr/bin/python3
"""Prints how many presses of Down, in a freshly opened tray menu, reach the item
with the given label: its place among the items a keyboard can land on (visible,
enabled, not separators), counted from 1.

Usage: menu_key_steps.py LABEL   (on the session bus of DBUS_SESSION_BUS_ADDRESS)

The menu is read the way a tray host reads it: the watcher names the registered
item, the item's Menu property names the dbusmenu object, GetLayout lists the
items. Exits 1 when there is no registered item or no such label.
"""

import sys

import dbus

WATCHER = "org.kde.StatusNotifierWatcher"
PROPERTIES = "org.freedesktop.DBus.Properties"


def registered_item(bus):
    watcher = bus.get_object(WATCHER, "/StatusNotifierWatcher")
    items = watcher.Get(WATCHER, "RegisteredStatusNotifierItems", dbus_interface=PROPERTIES)
    if len(items) != 1:
        raise SystemExit(f"expected one registered tray item, found {list(map(str, items))}")
    # Either "bus.name/object/path" or a bare bus name with the usual path.
    entry = str(items[0])
    name, slash, path = entry.partition("/")
    return name, (slash + path) if slash else "/StatusNotifierItem"


def keyboard_items(bus, name, item_path):
    item = bus.get_object(name, item_path)
    menu_path = item.Get("org.kde.StatusNotifierItem", "Menu", dbus_interface=PROPERTIES)
    menu = bus.get_object(name, menu_path)
    _, (_, _, children) = menu.GetLayout(0, 1, dbus.Array([], signature="s"),
                                         dbus_interface="com.canonical.dbusmenu")
    for _, props, _ in children:
        if not props.get("visible", True) or not props.get("enabled", True):
            continue
        if props.get("type", "standard") == "separator":
            continue
        yield str(props.get("label", ""))


def main():
    if len(sys.argv) != 2:
        raise SystemExit(__doc__)
    wanted = sys.argv[1]
    bus = dbus.SessionBus()
    labels = list(keyboard_items(bus, *registered_item(bus)))
    if wanted not in labels:
        raise SystemExit(f"no menu item labelled {wanted!r} among {labels}")
    print(labels.index(wanted) + 1)


if __name__ == "__main__":
    main()
