#!/usr/bin/python3
"""Finds the program's windows in the accessibility tree while it runs on a Wayland compositor:
the main window, then the sign-in window that the main window opens once it is activated.

    wayland_signin.py PROGRAM
"""
import os
import sys

# walkthrough.py lies beside this script when the test copied both, else in scripts/.
here = os.path.dirname(os.path.abspath(__file__))
sys.path[:0] = [here, os.path.join(here, "..", "..", "scripts")]
import walkthrough as w  # noqa: E402


def run(program):
    found = w.wait_for("the program on the accessibility bus", w.application)
    pid = found.get_process_id()
    if os.path.realpath(f"/proc/{pid}/exe") != os.path.realpath(program):
        raise w.WalkError("another program answers under the program's name")
    # Natively on Wayland: Qt's Wayland plugin is loaded, and there is no X display to use instead.
    with open(f"/proc/{pid}/maps") as maps:
        if "libqwayland" not in maps.read():
            raise w.WalkError("the program runs without Qt's Wayland plugin")
    main = w.wait_for("the main window", lambda: w.window("GED - Vexlo"))
    w.log(f"main window: {main.name!r}")
    dialog = w.wait_for("the sign-in window", lambda: w.window("Acesso"))
    user = w.wait_for("the user edit", lambda: w.find(dialog, "text", "Usuario"))
    password = w.find(dialog, "password text", "Senha") or w.find(dialog, "text", "Senha")
    if password is None or w.find(dialog, "push button", "OK") is None:
        raise w.WalkError("the sign-in window lacks its password edit or its OK button")
    w.log(f"sign-in window: {dialog.name!r} with {user.name!r} and {password.name!r}")


if __name__ == "__main__":
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    try:
        run(sys.argv[1])
    except w.WalkError as error:
        w.log(f"failed: {error}")
        sys.exit(1)
    print("1 passed, 0 failed")
