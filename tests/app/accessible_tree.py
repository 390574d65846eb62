#!/usr/bin/env python3
"""What a screen reader reads of the running program, through the desktop's accessibility bus (AT-SPI).

  accessible_tree.py tree APP      every object of the application APP, one a line:
                                   depth, role, name, description, text (tabs between them)
  accessible_tree.py focus APP KEY the object that gets the focus when xdotool presses KEY in the active
                                   window ("role<TAB>name"), from the bus's focus events
"""
import subprocess
import sys

import pyatspi
from gi.repository import GLib


def application(name):
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is not None and app.name == name:
            return app
    sys.exit(f"no application {name!r} on the accessibility bus: "
             f"{[a.name for a in desktop if a is not None]}")


def clean(value):
    return " ".join((value or "").replace("\ufffc", "*").split())


def text_of(obj):
    try:
        text = obj.queryText()
    except NotImplementedError:
        return ""
    return clean(text.getText(0, text.characterCount))


def walk(obj, depth, out):
    if obj is None or depth > 40:
        return
    out.append("\t".join([str(depth), obj.getRoleName(), clean(obj.name), clean(obj.description), text_of(obj)]))
    for i in range(obj.childCount):
        walk(obj.getChildAtIndex(i), depth + 1, out)


def tree(app_name):
    out = []
    walk(application(app_name), 0, out)
    print("\n".join(out))


def table_cell(app_name, row, column):
    """The text of the cell at ROW, COLUMN of the first table, asked of the table interface."""
    found = []

    def search(obj):
        if obj is None or found:
            return
        if obj.getRole() == pyatspi.ROLE_TABLE:
            found.append(obj)
            return
        for i in range(obj.childCount):
            search(obj.getChildAtIndex(i))

    search(application(app_name))
    if not found:
        sys.exit("no table")
    print(text_of(found[0].queryTable().getAccessibleAt(row, column)))


def focus(app_name, key):
    application(app_name)
    focused = []

    def on_focus(event):
        if event.detail1 == 1 and event.source is not None and event.source.getApplication().name == app_name:
            focused.append(f"{event.source.getRoleName()}\t{clean(event.source.name)}")

    pyatspi.Registry.registerEventListener(on_focus, "object:state-changed:focused")

    def press():
        subprocess.run(["xdotool", "key", key], check=True)
        return False

    GLib.timeout_add(300, press)
    GLib.timeout_add(3000, lambda: pyatspi.Registry.stop() or False)
    pyatspi.Registry.start()
    print(focused[-1] if focused else "")


if __name__ == "__main__":
    command = sys.argv[1]
    if command == "tree":
        tree(sys.argv[2])
    elif command == "cell":
        table_cell(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]))
    elif command == "focus":
        focus(sys.argv[2], sys.argv[3])
    else:
        sys.exit(__doc__)
