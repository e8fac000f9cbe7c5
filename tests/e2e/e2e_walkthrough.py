#!/usr/bin/python3
"""End to end: the real program's windows against the real substitute service and the virtual
printers, driven from outside through the accessibility tree. Run inside headless-session.sh.

    e2e_walkthrough.py PROGRAM SERVICE_URL COMPANY_TOKEN PDF_DIR OUT_DIR
"""
import base64
import json
import os
import sys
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


def check(condition, what):
    if not condition:
        raise w.WalkError(f"check failed: {what}")
    w.log(f"ok: {what}")


def ids(main):
    col = w.column_index(w.grid(main), "ID")
    return [row[col] for row in w.table_rows(w.grid(main))]


def print_once(main, doc_id, pdf_dir):
    """Opens the first row of the control record, prints it on the dialog's printer, closes."""
    w.select_row(main, "ID", doc_id)
    doc = w.open_document(main)
    started = time.time() - 1
    w.click(w.button(doc, "Imprimir"))
    w.confirm_print(w.print_dialog())
    printed = w.wait_for("the virtual printer's PDF", lambda: w.newest_pdf(pdf_dir, started), timeout=60)
    w.close_window(doc)
    w.wait_for("the document window to close", lambda: w.window("Documento") is None)
    return printed


def sign_off_and_in(main, user):
    w.click(w.button(main, "LogOff"))
    w.wait_for("the list to empty", lambda: not w.table_rows(w.grid(main)))
    w.click(w.button(main, "Login"))
    w.sign_in(user, PASSWORD)
    return w.wait_rows(main)


def run(program, url, company_token, pdf_dir, out_dir):
    os.makedirs(out_dir, exist_ok=True)
    service = Service(url, company_token)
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

        # The other user sees his own list; back as Ana, the refresh brings the service's counts.
        rows = sign_off_and_in(main, BRUNO)
        check(set(ids(main)) == {"201", "203"}, "Bruno's pending list")
        rows = sign_off_and_in(main, ANA)
        check("101" not in ids(main), "Contrato left the list once the service counted its quota")
        check(w.cell(main, "Qtde Impressão", "ID", "103").name == "0", "Nota fiscal still unprinted")
        w.screenshot(out_dir, "e2e-after-refresh.png")
        w.log(f"{len(rows)} rows after the refresh")
        w.click(w.button(main, "Fechar"))
        client.wait(timeout=20)


if __name__ == "__main__":
    w.run_walk(run, __doc__, 5, 5)
    print("1 passed, 0 failed")
