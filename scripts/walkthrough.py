#!/usr/bin/python3
"""Drives the client from outside, as a user with a screen reader and a mouse would: finds the
controls through the accessibility tree, clicks and types with X input events, and takes a
screenshot of each step. Run it inside scripts/headless-session.sh.

    walkthrough.py PROGRAM OUT_DIR PDF_DIR   signs in as the demo user, lists the pending
                                             documents, prints one to the default printer and
                                             leaves the screenshots and the printed PDF in OUT_DIR
"""
import contextlib
import html
import os
import subprocess
import sys
import tempfile
import time
import urllib.request

import pyatspi

APP_NAME = "VexloGED Printer"
# Where a failed step leaves its screenshot (set by run_walk).
_failure_dir = None


class WalkError(Exception):
    pass


def log(text):
    print(f"walkthrough: {text}", flush=True)


def tell(text):
    """What a newcomer reads: on descriptor 3 where the caller opened it (the demo keeps the rest
    in its log), and in the log."""
    log(text)
    try:
        os.write(3, (text + "\n").encode())
    except OSError:
        pass


def wait_for(what, probe, timeout=60.0, interval=0.2):
    """Polls probe until it answers something true; raises WalkError after timeout seconds."""
    deadline = time.monotonic() + timeout
    while True:
        try:
            found = probe()
        except Exception:  # the tree changes under us while windows open and close
            found = None
        if found:
            return found
        if time.monotonic() > deadline:
            raise WalkError(f"gave up waiting for {what}")
        time.sleep(interval)


def application():
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is not None and app.name == APP_NAME:
            return app
    return None


def windows():
    app = application()
    return [w for w in app] if app else []


def window(title_prefix):
    """The shown top-level window whose title starts so; closed dialogs may stay in the tree."""
    for w in windows():
        if w is not None and w.name.startswith(title_prefix) and w.getState().contains(pyatspi.STATE_SHOWING):
            return w
    return None


def find(root, role, name=None, showing=True):
    """The first descendant with that role (and name), depth first."""
    def match(o):
        if o is None or o.getRoleName() != role:
            return False
        if name is not None and o.name != name:
            return False
        return not showing or o.getState().contains(pyatspi.STATE_SHOWING)
    return pyatspi.findDescendant(root, match)


def find_all(root, role):
    return pyatspi.findAllDescendants(root, lambda o: o is not None and o.getRoleName() == role)


def center(obj):
    ext = obj.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return ext.x + ext.width // 2, ext.y + ext.height // 2


def xdotool(*args):
    subprocess.run(["xdotool", *map(str, args)], check=True)


def click(obj):
    x, y = center(obj)
    xdotool("mousemove", "--sync", x, y, "click", 1)
    time.sleep(0.3)


def type_into(edit, text):
    click(edit)
    xdotool("key", "--clearmodifiers", "ctrl+a", "BackSpace")
    if text:
        xdotool("type", "--delay", 20, text)


def enabled(obj):
    return obj.getState().contains(pyatspi.STATE_ENABLED)


def screenshot(out_dir, name):
    path = os.path.join(out_dir, name)
    subprocess.run(["import", "-window", "root", path], check=True)
    log(f"screenshot {path}")
    return path


def table_rows(table):
    """The grid's cells as text, row by row (header and filter row excluded)."""
    t = table.queryTable()
    rows = []
    for r in range(t.nRows):
        rows.append([t.getAccessibleAt(r, c).name for c in range(t.nColumns)])
    return rows


def column_index(table, caption):
    t = table.queryTable()
    for c in range(t.nColumns):
        header = t.getColumnHeader(c)
        if header is not None and header.name == caption:
            return c
        if t.getColumnDescription(c) == caption:
            return c
    raise WalkError(f"no column {caption!r}")



def start_up_dialog():
    """The sign-in dialog that the main window opens once it has the focus. A window manager may
    leave a new window without it; then the user clicks into the window, and so does this."""
    def probe():
        dialog = window("Acesso")
        if dialog is None:
            main = window("GED - Vexlo")
            if main is not None and not main.getState().contains(pyatspi.STATE_ACTIVE):
                click(find(main, "label", "Documento pendentes para impressão") or main)
        return dialog
    return wait_for("the sign-in dialog", probe, interval=2.0)


def sign_in(user, password, out_dir=None, shot=None, at_start=False):
    dialog = start_up_dialog() if at_start else wait_for("the sign-in dialog", lambda: window("Acesso"))
    type_into(wait_for("the user edit", lambda: find(dialog, "text", "Usuario")), user)
    type_into(find(dialog, "password text", "Senha") or find(dialog, "text", "Senha"), password)
    if out_dir and shot:
        screenshot(out_dir, shot)
    click(find(dialog, "push button", "OK"))
    wait_for("the sign-in dialog to close", lambda: window("Acesso") is None)


def main_window():
    return wait_for("the main window", lambda: window("GED - Vexlo"))


def grid(main):
    return wait_for("the document list", lambda: find(main, "table"))


def wait_rows(main, at_least=1):
    return wait_for("rows in the list", lambda: len(table_rows(grid(main))) >= at_least and table_rows(grid(main)))


def cell(main, column_caption, key_caption, key):
    """The text under column_caption in the row whose key_caption column reads key."""
    table = grid(main)
    t = table.queryTable()
    k, c = column_index(table, key_caption), column_index(table, column_caption)
    for r in range(t.nRows):
        if t.getAccessibleAt(r, k).name == key:
            return t.getAccessibleAt(r, c)
    return None


def select_row(main, key_caption, key):
    target = wait_for(f"the row {key}", lambda: cell(main, key_caption, key_caption, key))
    click(target)
    return target


def button(win, caption):
    return wait_for(f"the button {caption}", lambda: find(win, "push button", caption))


def open_document(main):
    imprimir = button(main, "Imprimir")
    wait_for("Imprimir to be enabled", lambda: enabled(imprimir))
    click(imprimir)
    doc = wait_for("the document window", lambda: window("Documento"))
    time.sleep(1.5)  # the page renders once the window is shown
    return doc


def print_dialog():
    return wait_for("the print dialog", lambda: window("Print") or window("Imprimir"))


def confirm_print(dialog):
    for caption in ("Print", "&Print", "Imprimir", "OK"):
        b = find(dialog, "push button", caption)
        if b is not None:
            click(b)
            wait_for("the print dialog to close", lambda: window(dialog.name) is None)
            return
    raise WalkError("the print dialog has no Print button")


def close_window(win):
    """Clicks the window's title bar, so that it has the focus, and closes it with the window
    manager's shortcut, as a user would. (After a message box closes, the window manager may give
    the focus to another window than the one under the pointer.)"""
    ext = win.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    xdotool("mousemove", "--sync", ext.x + ext.width // 2, max(0, ext.y - 8), "click", 1)
    time.sleep(0.3)
    xdotool("key", "--clearmodifiers", "alt+F4")


def newest_pdf(folder, after):
    pdfs = [os.path.join(folder, f) for f in os.listdir(folder) if f.endswith(".pdf")] if os.path.isdir(folder) else []
    pdfs = [p for p in pdfs if os.path.getmtime(p) >= after and os.path.getsize(p) > 0]
    return max(pdfs, key=os.path.getmtime) if pdfs else None


def page_codes(pdf):
    """The QR codes zbarimg reads on each page of the PDF, rendered as a printer would."""
    with tempfile.TemporaryDirectory() as tmp:
        subprocess.run(["pdftoppm", "-gray", "-r", "300", "-png", pdf, os.path.join(tmp, "page")], check=True)
        return [subprocess.run(["zbarimg", "--quiet", "--raw", "-Sdisable", "-Sqrcode.enable",
                                os.path.join(tmp, name)], capture_output=True, text=True).stdout.split()
                for name in sorted(os.listdir(tmp))]


def check_code(pdf, description):
    """Every page carries one code, the same address, and the service's page there names the
    document; answers the address."""
    codes = page_codes(pdf)
    if not codes or any(len(c) != 1 or c[0] != codes[0][0] for c in codes):
        raise WalkError(f"every page of {pdf} carries one and the same QR code: {codes}")
    address = codes[0][0]
    with urllib.request.urlopen(address, timeout=20) as answer:
        page = answer.read().decode("utf-8")
    if html.escape(description) not in page:
        raise WalkError(f"the page of the QR code {address} names {description!r}")
    log(f"ok: the QR code on every page opens {address}, which names {description!r}")
    return address


def demo(program, out_dir, pdf_dir):
    os.makedirs(out_dir, exist_ok=True)
    with running(program) as client:
        sign_in("ana@vexlo.example", "vexlo-demo", out_dir, "1-sign-in.png", at_start=True)
        main = main_window()
        rows = wait_rows(main)
        time.sleep(0.5)
        screenshot(out_dir, "2-list.png")
        tell(f"Signed in as ana@vexlo.example: {len(rows)} pending documents listed.")

        # Tabela de precos 2026: one print allowed, preview and printer choice free.
        select_row(main, "ID", "107")
        doc = open_document(main)
        screenshot(out_dir, "3-document.png")
        started = time.time() - 1
        click(button(doc, "Imprimir"))
        dialog = print_dialog()
        screenshot(out_dir, "4-print-dialog.png")
        confirm_print(dialog)
        printed = wait_for("the virtual printer's PDF", lambda: newest_pdf(pdf_dir, started), timeout=60)
        wait_for("Imprimir to be disabled once the quota is used", lambda: not enabled(button(doc, "Imprimir")))
        screenshot(out_dir, "5-printed.png")
        close_window(doc)
        wait_for("the document window to close", lambda: window("Documento") is None)
        wait_for("the count to rise", lambda: cell(main, "Qtde Impressão", "ID", "107").name == "1")
        time.sleep(0.5)
        screenshot(out_dir, "6-list-after-print.png")
        subprocess.run(["cp", printed, os.path.join(out_dir, "printed.pdf")], check=True)
        log(f"printed {printed}; the list counts it")
        tell(f"Printed \"Tabela de preços 2026\" on VexloPDF ({printed}); the list counts the print.")
        address = check_code(os.path.join(out_dir, "printed.pdf"), "Tabela de preços 2026")
        tell(f"The QR code on every page of the printed copy opens the document: {address}")
        click(button(main, "Fechar"))
        client.wait(timeout=20)


@contextlib.contextmanager
def running(program, env=None, stderr=None):
    """The client, started with its accessibility bridge on; ended if the walk leaves it open."""
    env = dict(env or os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    client = subprocess.Popen([program], env=env, stderr=stderr)
    try:
        yield client
    except WalkError:
        # The screen as the failed step left it, before the client is ended.
        if _failure_dir:
            screenshot(_failure_dir, "failure.png")
        raise
    finally:
        if client.poll() is None:
            client.terminate()
            client.wait(timeout=10)


def run_walk(walk, usage, argument_count, out_dir_index):
    """Runs a walk with the command line's arguments; a failed step leaves a screenshot."""
    if len(sys.argv) != argument_count + 1:
        print(usage, file=sys.stderr)
        sys.exit(2)
    global _failure_dir
    _failure_dir = sys.argv[out_dir_index]
    try:
        walk(*sys.argv[1:])
    except WalkError as error:
        log(f"failed: {error}")
        tell(f"The walk-through failed: {error}")
        sys.exit(1)


if __name__ == "__main__":
    run_walk(demo, __doc__, 3, 2)
