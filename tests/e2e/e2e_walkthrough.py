#!/usr/bin/python3
"""End to end: the real program's windows against the real substitute service and the virtual
printers, driven from outside through the accessibility tree. Run inside headless-session.sh.

    e2e_walkthrough.py PROGRAM SERVICE_URL COMPANY_TOKEN PDF_DIR OUT_DIR
"""
import base64
import http.client
import http.server
import json
import os
import re
import subprocess
import sys
import threading
import time
import urllib.parse
import urllib.request

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
import walkthrough as w  # noqa: E402

PASSWORD = "vexlo-demo"
ANA = "ana@vexlo.example"
BRUNO = "bruno@vexlo.example"


class Service:
    """Reads counts straight from the service, as an administrator's report would."""

    def __init__(self, url, company_token):
        self.url = url
        self.company_token = company_token
        basic = base64.b64encode(f"{ANA}:{PASSWORD}".encode()).decode()
        answer = self._request("/ged/login", method="POST", data=b"{}", auth=f"Basic {basic}")
        self.token = answer["token"]

    def _request(self, path, method="GET", data=None, auth=None):
        request = urllib.request.Request(self.url + path, data=data, method=method)
        request.add_header("companytoken", self.company_token)
        request.add_header("Content-Type", "application/json")
        request.add_header("authorization", auth or f"Bearer {self.token}")
        with urllib.request.urlopen(request, timeout=30) as answer:
            return json.loads(answer.read().decode())

    def count(self, id_doc_ctrl_usr):
        query = urllib.parse.urlencode({
            "entity": "ged_doc_ctrl_usr",
            "fields": "qtde_impressao",
            "where": f"id_doc_ctrl_usr = {id_doc_ctrl_usr}",
        }, quote_via=urllib.parse.quote)
        return int(self._request(f"/ged/generico/?{query}")[0]["qtde_impressao"])


class Relay:
    """Stands between the program and the service, passing everything on, and can answer the
    print registrations 503 in the service's place, as a service that is down would."""

    def __init__(self, upstream):
        self.refuse_registrations = False
        self.refused = 0
        target = urllib.parse.urlsplit(upstream)
        relay = self

        class Handler(http.server.BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.1"

            def log_message(self, *args):
                pass

            def _pass_on(self):
                body = self.rfile.read(int(self.headers.get("Content-Length") or 0))
                if relay.refuse_registrations and self.path.startswith("/ged/adicionaimpressaodocumento/"):
                    relay.refused += 1
                    self._answer(503, [], b"indisponivel")
                    return
                conn = http.client.HTTPConnection(target.hostname, target.port, timeout=60)
                headers = {k: v for k, v in self.headers.items() if k.lower() not in ("connection", "host")}
                conn.request(self.command, self.path, body=body or None, headers=headers)
                answer = conn.getresponse()
                data = answer.read()
                kept = [(k, v) for k, v in answer.getheaders()
                        if k.lower() not in ("connection", "transfer-encoding", "content-length")]
                conn.close()
                self._answer(answer.status, kept, data)

            def _answer(self, status, headers, data):
                self.send_response(status)
                for k, v in headers:
                    self.send_header(k, v)
                self.send_header("Content-Length", str(len(data)))
                self.send_header("Connection", "close")
                self.end_headers()
                self.wfile.write(data)
                self.close_connection = True

            do_GET = do_POST = _pass_on

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.url = f"http://127.0.0.1:{self.server.server_address[1]}"
        threading.Thread(target=self.server.serve_forever, daemon=True).start()


def point_program_at(program, url):
    """Rewrites BaseURL in the configuration beside the program."""
    ini = os.path.join(os.path.dirname(program), "VexloGED.ini")
    with open(ini, encoding="utf-8") as f:
        text = f.read()
    with open(ini, "w", encoding="utf-8") as f:
        f.write(re.sub(r"(?m)^BaseURL=.*$", f"BaseURL={url}", text))


def check(condition, what):
    if not condition:
        raise w.WalkError(f"check failed: {what}")
    w.log(f"ok: {what}")


def ids(main):
    col = w.column_index(w.grid(main), "ID")
    return [row[col] for row in w.table_rows(w.grid(main))]


def print_in(doc, pdf_dir):
    """Prints once in an open document window on the dialog's printer; answers the new PDF (not
    one of an earlier job that the virtual printer was still writing)."""
    earlier = set(os.listdir(pdf_dir)) if os.path.isdir(pdf_dir) else set()
    started = time.time() - 1

    def new_pdf():
        found = w.newest_pdf(pdf_dir, started)
        return found if found and os.path.basename(found) not in earlier else None
    w.click(w.button(doc, "Imprimir"))
    w.confirm_print(w.print_dialog())
    return w.wait_for("the virtual printer's PDF", new_pdf, timeout=180)


def print_once(main, doc_id, pdf_dir):
    """Opens the first row of the control record, prints it on the dialog's printer, closes."""
    w.select_row(main, "ID", doc_id)
    doc = w.open_document(main)
    printed = print_in(doc, pdf_dir)
    w.close_window(doc)
    w.wait_for("the document window to close", lambda: w.window("Documento") is None)
    return printed


STAMP = re.compile(r"Cópia controlada nº (\d+) de 3 - Política de segurança da informação - impressa por .+? em "
                   r"\d\d/\d\d/\d{4} \d\d:\d\d - .+? - ([0-9a-f-]{36})")


DOC_POLITICA = 2


def check_stamp(printed, number, program_dir):
    """Every sheet of the print carries its code, which names the print and opens the document's
    page; the print's id finds its history line, with the stamp as printed. (The virtual printer
    turns the embedded fonts into shapes of its own, without the map back to the text, so the
    sheet's words are read from the history rather than from the sheet.)"""
    def pages():  # once the virtual printer has finished writing the file
        done = subprocess.run(["pdfinfo", printed], capture_output=True, text=True)
        return done.returncode == 0 and "Pages:" in done.stdout
    w.wait_for("the printed PDF to be whole", pages, timeout=300)
    address = w.check_code(printed, "Política de segurança da informação")
    query = urllib.parse.parse_qs(urllib.parse.urlparse(address).query)
    print_id = query.get("copia", [""])[0]
    check(urllib.parse.urlparse(address).path == f"/documento/{DOC_POLITICA}" and re.fullmatch(r"[0-9a-f-]{36}", print_id),
          "the code names the document and the print")
    with open(os.path.join(program_dir, "VexloGED.history"), encoding="utf-8") as history:
        # The print's own line; later lines with its id (how its job ended) say "evento".
        lines = [entry for entry in (json.loads(line) for line in history if print_id in line) if "evento" not in entry]
    check(len(lines) == 1 and lines[0]["id"] == print_id and lines[0]["id_doc_ctrl_usr"] == 102
          and lines[0]["confirmada"] and lines[0]["qr"] == address, "the code on the sheet finds its print in the history")
    found = STAMP.search(lines[0]["carimbo"])
    check(found and int(found.group(1)) == number and found.group(2) == print_id, f"the stamp numbers print {number}")


def sign_off_and_in(main, user):
    w.click(w.button(main, "LogOff"))
    w.wait_for("the list to empty", lambda: not w.table_rows(w.grid(main)))
    w.click(w.button(main, "Login"))
    w.sign_in(user, PASSWORD)
    return w.wait_rows(main)


def run(program, url, company_token, pdf_dir, out_dir):
    os.makedirs(out_dir, exist_ok=True)
    service = Service(url, company_token)
    relay = Relay(url)
    point_program_at(program, relay.url)
    with w.running(program) as client:
        w.sign_in(ANA, PASSWORD, at_start=True)
        main = w.main_window()
        w.wait_rows(main)
        check(set(ids(main)) == {"101", "102", "103", "104", "105", "107"}, "Ana's pending list")

        # Nota fiscal: printer pinned to VexloPDF-2 for this workstation; VexloPDF is refused.
        # (Before any free-choice print, which would remember the printer chosen for it.)
        w.select_row(main, "ID", "103")
        doc = w.open_document(main)
        w.click(w.button(doc, "Imprimir"))
        dialog = w.print_dialog()
        combo = w.wait_for("the printer list", lambda: w.find(dialog, "combo box"))
        check(combo.name == "VexloPDF-2", "the dialog opens on the pinned printer")
        w.click(combo)
        w.xdotool("key", "Home", "Return")
        # The other virtual printer by its name: the print system may list more printers before it.
        for _ in range(40):
            time.sleep(0.3)
            if combo.name == "VexloPDF":
                break
            w.click(combo)
            w.xdotool("key", "Down", "Return")
        check(combo.name == "VexloPDF", "the other virtual printer chosen")
        time.sleep(0.5)
        started = time.time()
        w.confirm_print(dialog)
        alert = w.wait_for("the refusal", lambda: w.window("VexloGED"))
        text = " ".join(label.name for label in w.find_all(alert, "label"))
        w.screenshot(out_dir, "e2e-pinned-refused.png")
        check("Favor selecionar a impressora VexloPDF-2" in text, "the refusal names the pinned printer")
        w.click(w.find(alert, "push button", "OK"))
        w.close_window(doc)
        w.wait_for("the document window to close", lambda: w.window("Documento") is None)
        time.sleep(2)
        check(w.newest_pdf(pdf_dir, started) is None, "nothing printed on the other printer")
        check(service.count(103) == 0, "nothing counted for the refused print")

        # Contrato: two prints allowed. Each opening prints once and is registered once.
        before = service.count(101)
        for n in (1, 2):
            print_once(main, "101", pdf_dir)
            w.wait_for("the local count", lambda: w.cell(main, "Qtde Impressão", "ID", "101").name == str(n))
            check(service.count(101) == before + n, f"the service counted print {n} of Contrato")
        imprimir = w.button(main, "Imprimir")
        w.select_row(main, "ID", "101")
        w.wait_for("Imprimir disabled on a used quota", lambda: not w.enabled(imprimir))
        w.screenshot(out_dir, "e2e-quota-used.png")

        # Política (no preview, three prints allowed, one made) printed twice in one opening: two
        # prints counted, each sheet stamped with its own number and id, which finds the print in
        # the history.
        before = service.count(102)
        w.select_row(main, "ID", "102")
        doc = w.open_document(main)
        for n in (1, 2):
            printed = print_in(doc, pdf_dir)
            w.wait_for(f"the service to count print {n}", lambda: service.count(102) == before + n)
            check_stamp(printed, before + n, os.path.dirname(program))
        w.close_window(doc)
        w.wait_for("the document window to close", lambda: w.window("Documento") is None)
        check(w.cell(main, "Qtde Impressão", "ID", "102").name == str(before + 2), "the list counts both prints")
        check(service.count(102) == before + 2, "the service counted both prints of one opening")

        # The other user sees his own list; back as Ana, the refresh brings the service's counts.
        rows = sign_off_and_in(main, BRUNO)
        check(set(ids(main)) == {"201", "203"}, "Bruno's pending list")
        rows = sign_off_and_in(main, ANA)
        check("101" not in ids(main), "Contrato left the list once the service counted its quota")
        check(w.cell(main, "Qtde Impressão", "ID", "103").name == "0", "Nota fiscal still unprinted")
        w.screenshot(out_dir, "e2e-after-refresh.png")
        w.log(f"{len(rows)} rows after the refresh")

        # Manual do operador (no limit): printed while the service cannot count it, then the
        # program dies with the document window still open.
        before = service.count(105)
        relay.refuse_registrations = True
        w.select_row(main, "ID", "105")
        doc = w.open_document(main)
        print_in(doc, pdf_dir)
        w.wait_for("the registration to be refused", lambda: relay.refused >= 1)
        time.sleep(0.5)
        client.kill()
        client.wait(timeout=20)
        check(service.count(105) == before, "nothing counted while the service was down")

    # Started again, once the service is back: signing in counts the print, once.
    relay.refuse_registrations = False
    with w.running(program) as client:
        w.sign_in(ANA, PASSWORD, at_start=True)
        main = w.main_window()
        w.wait_rows(main)
        w.wait_for("the waiting print to be counted", lambda: service.count(105) == before + 1)
        check(w.cell(main, "Qtde Impressão", "ID", "105").name == str(before + 1), "the list shows it")
        time.sleep(1)
        check(service.count(105) == before + 1, "the print killed with its window open counted once")
        w.click(w.button(main, "Fechar"))
        client.wait(timeout=20)


if __name__ == "__main__":
    w.run_walk(run, __doc__, 5, 5)
    print("1 passed, 0 failed")
