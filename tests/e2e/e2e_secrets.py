#!/usr/bin/python3
"""Nothing secret in what the program writes: the program, with every log line of its own on,
signs in, prints a document the service counts, then prints one while the service is down (the
registration fails and waits in the journal). Its standard error, the settings tool's and the
journal are then scanned for the password, the tokens, the passphrase and the remembered values.
Run inside headless-session.sh.

    e2e_secrets.py BIN_DIR OUT_DIR
"""
import base64
import os
import pwd
import re
import secrets
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
import walkthrough as w  # noqa: E402

USER = "ana@vexlo.example"
PASSWORD = "vexlo-demo"
COMPANY_TOKEN = "VEXLO-DEMO-COMPANY-TOKEN"
# The service's bearer tokens are 64 hexadecimal digits; nothing else the program writes is.
TOKEN_SHAPE = re.compile(r"[0-9a-fA-F]{64}")


def start_service(bin_dir, data):
    listening = open(os.path.join(data, "listening"), "w+")
    service = subprocess.Popen([os.path.join(bin_dir, "vexloged-docservice"), "--demo", "--data", data,
                                "--port", "0"], stdout=listening, stderr=subprocess.DEVNULL)
    url = w.wait_for("the service", lambda: (open(listening.name).read().partition("listening on ")[2].strip()
                                             or None), timeout=30)
    return service, url


def print_document(main, doc_id, pdf_dir, before_print=None):
    w.select_row(main, "ID", doc_id)
    doc = w.open_document(main)
    if before_print:
        before_print()
    started = time.time() - 1
    w.click(w.button(doc, "Imprimir"))
    w.confirm_print(w.print_dialog())
    w.wait_for("the virtual printer's PDF", lambda: w.newest_pdf(pdf_dir, started), timeout=60)
    w.close_window(doc)
    w.wait_for("the document window to close", lambda: w.window("Documento") is None)


def dismiss_messages():
    """Message boxes the program shows while the service is down."""
    while True:
        box = w.window("VexloGED")
        if box is None:
            return
        w.click(w.find(box, "push button", "OK"))
        time.sleep(0.5)


def run(bin_dir, out_dir):
    os.makedirs(out_dir, exist_ok=True)
    # Where the virtual printer (cups-pdf) leaves the PDFs of this account.
    pdf_dir = os.path.join(pwd.getpwuid(os.getuid()).pw_dir, "PDF")
    work = tempfile.mkdtemp()
    service = None
    try:
        program_dir = os.path.join(work, "program")
        os.makedirs(os.path.join(program_dir, "x86"))
        os.makedirs(os.path.join(work, "data"))
        for name in ("vexloged-printer", "vexloged-settings"):
            shutil.copy2(os.path.join(bin_dir, name), program_dir)
        shutil.copy2(os.path.join(bin_dir, "x86", "libpdfium.so"), os.path.join(program_dir, "x86"))
        service, url = start_service(bin_dir, os.path.join(work, "data"))
        passphrase = "pass-" + secrets.token_hex(12)
        with open(os.path.join(program_dir, "VexloGED.ini"), "w") as ini:
            ini.write(f"[service]\nBaseURL={url}\nTokenCompany={COMPANY_TOKEN}\n\n"
                      f"[settings]\nPassphrase={passphrase}\n")

        env = dict(os.environ, QT_LOGGING_RULES="vexlo.*=true")
        if env.get("ASAN_OPTIONS"):
            # As in run_e2e.sh: libxkbcommon-x11 hands strndup names that end at their length.
            env["ASAN_OPTIONS"] += ":strict_string_checks=0"
        written = []
        program_log = os.path.join(out_dir, "program.stderr")
        with open(program_log, "w") as err, w.running(os.path.join(program_dir, "vexloged-printer"),
                                                      env=env, stderr=err) as client:
            w.sign_in(USER, PASSWORD, at_start=True)
            main = w.main_window()
            w.wait_rows(main)
            print_document(main, "107", pdf_dir)

            # The document is downloaded; the service goes down before it is printed.
            def stop_service():
                service.send_signal(signal.SIGTERM)
                service.wait(timeout=20)
            print_document(main, "102", pdf_dir, before_print=stop_service)
            time.sleep(2)
            dismiss_messages()
            w.screenshot(out_dir, "secrets-service-down.png")
            w.click(w.button(main, "Fechar"))
            client.wait(timeout=20)

        with open(program_log, encoding="utf-8", errors="replace") as f:
            written.append(("the program's standard error", f.read()))
        tool = subprocess.run([os.path.join(program_dir, "vexloged-settings"), "--dir", program_dir, "show"],
                              env=env, capture_output=True, text=True, check=True)
        written.append(("the settings tool's standard error", tool.stderr))
        journal = os.path.join(program_dir, "VexloGED.journal")
        if os.path.exists(journal):
            written.append(("the journal", open(journal, encoding="utf-8", errors="replace").read()))

        # The remembered values as the settings file keeps them (enciphered), and the user name in
        # the clear.
        forbidden = {
            "the password": PASSWORD,
            "the company token": COMPANY_TOKEN,
            "the passphrase": passphrase,
            "the sign-in header": base64.b64encode(f"{USER}:{PASSWORD}".encode()).decode(),
            "the user name": USER,
        }
        with open(os.path.join(program_dir, "VexloGED.cfg"), "rb") as cfg:
            for line in cfg.read().decode("latin-1").splitlines():
                key, _, value = line.partition("=")
                if len(value.strip()) >= 8:
                    forbidden[f"the settings value {key.strip()}"] = value.strip()

        log = written[0][1]
        registration = [line for line in log.splitlines()
                        if line.startswith("vexlo.service: warning: print registration failed:")]
        w.log("\n".join(registration))
        if len(registration) != 1:
            raise w.WalkError(f"expected one line for the failed registration, found {len(registration)}")
        if "/ged/adicionaimpressaodocumento/ not sent: connection refused" not in registration[0] or "?" in registration[0]:
            raise w.WalkError("the failed registration's line does not say where and why, or shows the query")
        if not re.search(r"^vexlo\.service: debug: sign-in POST .* answered status 200", log, re.M):
            raise w.WalkError("the debug lines of the service category are missing")
        for where, text in written:
            for what, value in forbidden.items():
                if value in text:
                    raise w.WalkError(f"{what} appears in {where}")
            if TOKEN_SHAPE.search(text):
                raise w.WalkError(f"a bearer token appears in {where}")
        w.log(f"scanned {sum(len(t) for _, t in written)} characters: no secret")
    finally:
        if service and service.poll() is None:
            service.terminate()
            service.wait(timeout=20)
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    w.run_walk(run, __doc__, 2, 2)
    print("1 passed, 0 failed")
