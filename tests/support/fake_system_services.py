#!/usr/bin/python3
"""Stand-ins for logind and NetworkManager on a test's own system bus.

Usage: fake_system_services.py BUS_ADDRESS [--take-over | --no-names]

Owns org.freedesktop.login1 and org.freedesktop.NetworkManager on the bus at BUS_ADDRESS, letting a later stand-in
take them over, and prints "ready UNIQUE_NAME" (its connection's name). --take-over takes the names from the stand-in
that owns them (which keeps its connection); --no-names owns neither name, as any other client of the bus. The test
makes a stand-in speak through the method Emit(s) of its object /ombrel/test (interface org.ombrel.Test):
  "sleep true" / "sleep false"  logind's PrepareForSleep(b)
  "state N"                     NetworkManager's State becomes N: StateChanged(u) and PropertiesChanged
  "owner NAME"                  the bus's NameOwnerChanged(NAME, "", this connection); only with "to PID"
Each signal is broadcast, as the real services send theirs, or with "to PID" at the end sent straight to the
connection of the process PID, as any client of the bus can.
"""
import sys

import dbus
import dbus.lowlevel
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

LOGIND = "org.freedesktop.login1"
LOGIND_PATH = "/org/freedesktop/login1"
NM = "org.freedesktop.NetworkManager"
NM_PATH = "/org/freedesktop/NetworkManager"
DBUS = "org.freedesktop.DBus"
DBUS_PATH = "/org/freedesktop/DBus"


def connection_of(bus, pid):
    """The unique name of the connection of the process `pid`."""
    for name in bus.list_names():
        if name.startswith(":") and name != bus.get_unique_name():
            try:
                if bus.call_blocking(DBUS, DBUS_PATH, DBUS, "GetConnectionUnixProcessID", "s", (name,)) == pid:
                    return name
            except dbus.DBusException:
                pass  # gone in between
    raise ValueError("no connection of process %d" % pid)


class Control(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, "/ombrel/test")
        self.bus = bus

    def send(self, destination, path, interface, member, signature, *args):
        message = dbus.lowlevel.SignalMessage(path, interface, member)
        if destination is not None:
            message.set_destination(destination)
        message.append(*args, signature=signature)
        self.bus.send_message(message)

    @dbus.service.method("org.ombrel.Test", in_signature="s")
    def Emit(self, command):
        words = command.split()
        destination = None
        if len(words) == 4 and words[2] == "to":
            destination = connection_of(self.bus, int(words[3]))
            words = words[:2]
        what, value = words
        if what == "sleep":
            self.send(destination, LOGIND_PATH, "org.freedesktop.login1.Manager", "PrepareForSleep", "b",
                      value == "true")
        elif what == "state":
            state = dbus.UInt32(int(value))
            self.send(destination, NM_PATH, NM, "StateChanged", "u", state)
            self.send(destination, NM_PATH, "org.freedesktop.DBus.Properties", "PropertiesChanged", "sa{sv}as", NM,
                      {"State": state, "Connectivity": dbus.UInt32(4)}, dbus.Array([], signature="s"))
        elif what == "owner" and destination is not None:
            self.send(destination, DBUS_PATH, DBUS, "NameOwnerChanged", "sss", value, "", self.bus.get_unique_name())
        else:
            raise ValueError(command)


def main():
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.bus.BusConnection(sys.argv[1])
    mode = sys.argv[2] if len(sys.argv) > 2 else ""
    names = []
    if mode != "--no-names":
        names = [dbus.service.BusName(name, bus, allow_replacement=True, replace_existing=mode == "--take-over",
                                      do_not_queue=True) for name in (LOGIND, NM)]
    Control(bus)
    print("ready", bus.get_unique_name(), flush=True)
    GLib.MainLoop().run()
    del names  # owned while the loop runs


if __name__ == "__main__":
    main()
