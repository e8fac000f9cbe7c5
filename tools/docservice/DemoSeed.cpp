/*
 * Builds a demo company in two stages: first the PDF files on disk, then the database rows that
 * point to them. The two constant tables drive both stages, so a file's folder and name on disk
 * match its row. The rows go in as one transaction, with users first, then the fixed SQL, then
 * documents and images. A failure while inserting rows rolls them back, but PDFs already written
 * stay on disk.
 */
#include "DemoSeed.h"

#include "MiniPdf.h"
#include "Secrets.h"

#include <fstream>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A4 in PDF points of 1/72 inch, upright; pdfFor swaps the two for a landscape page.
constexpr double kA4Width = 595.28;
constexpr double kA4Height = 841.89;

// The docId must match an entry of kDocuments, because the PDF takes its title and date from that
// entry.
struct DemoFile {
    long long imgId;
    long long docId;
    const char* folder; // as the service stores it, with backslashes
    const char* name;
    int pages;
    int landscapePage; // 1-based; 0 for none
};

// Documents: id, category, date, subject. Files per document below.
struct DemoDocument {
    long long docId;
    long long catId;
    const char* date;
    const char* subject;
};

// The category ids are the ones kDemoSql inserts, 1 to 7, so a new category here needs a row there
// too.
const DemoDocument kDocuments[] = {
    { 1, 3, "2026-01-12", "Contrato de prestação de serviços" },
    { 2, 4, "2026-02-03", "Política de segurança da informação" },
    { 3, 5, "2026-02-20", "Nota fiscal 2026/0815" },
    { 4, 6, "2026-03-02", "Relatório anual de atividades" },
    { 5, 7, "2026-03-15", "Manual do operador" },
    { 6, 1, "2026-04-01", "Comunicado interno 12/2026" },
    { 7, 2, "2026-04-10", "Escala de plantão do financeiro" },
    { 8, 6, "2026-05-05", "Tabela de preços 2026" },
};

// Document 1 has two files and the others one each. Pages are drawn from the counts given here,
// and a landscapePage of 2 turns only the second page.
const DemoFile kFiles[] = {
    { 1, 1, "documentos\\2026\\Contratos", "contrato-prestacao-servicos.pdf", 3, 0 },
    { 2, 1, "documentos\\2026\\Contratos", "contrato-anexo-i.pdf", 2, 0 },
    { 3, 2, "documentos\\2026\\Políticas internas", "politica-seguranca.pdf", 4, 0 },
    { 4, 3, "documentos\\2026\\Notas fiscais", "nf-2026-0815.pdf", 2, 2 },
    { 5, 4, "documentos\\2026\\Relatórios", "relatorio-anual.pdf", 6, 3 },
    { 6, 5, "documentos\\2026\\Manuais", "manual-operador.pdf", 240, 0 },
    { 7, 6, "documentos\\2026\\Administrativo", "comunicado-12-2026.pdf", 1, 0 },
    { 8, 7, "documentos\\2026\\Financeiro", "escala-plantao.pdf", 2, 0 },
    { 9, 8, "documentos\\2026\\Relatórios", "tabela-precos-2026.pdf", 3, 0 },
};

// These inserts mostly name no columns, so their values must follow the column order of the
// tables. The control records already refer to documents that seedRows inserts later, which works
// only because key checks wait for the commit.
const char* const kDemoSql = R"sql(
insert into ged_empresas (id_empresa, nome) values (1, 'Vexlo Demonstração Ltda.');

insert into ged_regras_impressao values (1, 'Sem limite', 0, 'S', 'S');
insert into ged_regras_impressao values (2, 'Até 2 impressões', 2, 'S', 'S');
insert into ged_regras_impressao values (3, 'Uma impressão', 1, 'S', 'S');
insert into ged_regras_impressao values (4, 'Sem visualização', 3, 'N', 'S');
insert into ged_regras_impressao values (5, 'Impressora da estação', 2, 'S', 'N');

insert into ged_categorias values (1, null, 'Administrativo');
insert into ged_categorias values (2, null, 'Financeiro');
insert into ged_categorias values (3, 1, 'Contratos');
insert into ged_categorias values (4, 1, 'Políticas internas');
insert into ged_categorias values (5, 2, 'Notas fiscais');
insert into ged_categorias values (6, 2, 'Relatórios');
insert into ged_categorias values (7, 1, 'Manuais');

-- Ana: company rule 2 (two prints); Bruno: company rule 3 (one print).
insert into ged_empresas_usr values (1, 1, 2);
insert into ged_empresas_usr values (1, 2, 3);

-- Category settings; rule 0 means none, so the company rule applies.
insert into ged_usuarios_cat values (1, 1, 3, 0);
insert into ged_usuarios_cat values (1, 1, 4, 4);
insert into ged_usuarios_cat values (1, 1, 5, 5);
insert into ged_usuarios_cat values (1, 1, 6, 3);
insert into ged_usuarios_cat values (1, 1, 7, 1);
insert into ged_usuarios_cat values (1, 2, 6, 1);

-- Control records: id, company, user, document, accesses, prints.
insert into ged_doc_ctrl_usr values (101, 1, 1, 1, 3, 0);
insert into ged_doc_ctrl_usr values (102, 1, 1, 2, 2, 1);
insert into ged_doc_ctrl_usr values (103, 1, 1, 3, 1, 0);
insert into ged_doc_ctrl_usr values (104, 1, 1, 4, 4, 1);
insert into ged_doc_ctrl_usr values (105, 1, 1, 5, 9, 5);
insert into ged_doc_ctrl_usr values (106, 1, 1, 6, 2, 2);
insert into ged_doc_ctrl_usr values (107, 1, 1, 8, 0, 0);
insert into ged_doc_ctrl_usr values (201, 1, 2, 1, 1, 0);
insert into ged_doc_ctrl_usr values (202, 1, 2, 7, 2, 1);
insert into ged_doc_ctrl_usr values (203, 1, 2, 8, 5, 3);
)sql";

// Draws every page from the same template and returns the finished PDF as bytes. The subject
// serves as both the document title and the heading of each page.
std::string pdfFor(const DemoDocument& doc, const DemoFile& file)
{
    MiniPdf pdf(doc.subject);
    for (int page = 1; page <= file.pages; ++page) {
        const bool landscape = page == file.landscapePage;
        const double width = landscape ? kA4Height : kA4Width;
        const double height = landscape ? kA4Width : kA4Height;
        pdf.addPage(width, height);
        // The frame leaves 36 points free on each side, hence 72 less in both width and height.
        pdf.rect(36, 36, width - 72, height - 72);
        pdf.text(56, height - 80, 18, doc.subject, true);
        pdf.text(56, height - 104, 10, std::string("Arquivo: ") + file.name + "  -  data " + doc.date);
        pdf.text(56, height - 140, 12,
            landscape ? "Página em paisagem (tabela larga)" : "Documento de demonstração do VexloGED.");
        // Twelve lines at 18 points each run from height - 180 to height - 378. Even on a
        // landscape page, 595.28 high, the last one sits at 217.28, well clear of the page number
        // at 50.
        for (int line = 0; line < 12; ++line) {
            pdf.text(56, height - 180 - line * 18, 11,
                "Linha " + std::to_string(line + 1) + " da página " + std::to_string(page)
                    + ": texto de exemplo para conferir a impressão controlada.");
        }
        pdf.text(
            width / 2 - 40, 50, 10, "Página " + std::to_string(page) + " de " + std::to_string(file.pages));
    }
    return pdf.toBytes();
}

// Splits the stored folder at its backslashes and joins the pieces with the platform's own
// separator. On Linux a backslash is an ordinary character, so the unsplit text would become one
// oddly named directory.
fs::path storedPath(const fs::path& root, const DemoFile& file)
{
    fs::path path = root;
    std::string folder = file.folder;
    size_t start = 0;
    // The last piece sets start to size + 1, which ends the loop. A trailing backslash gives one
    // more round with an empty piece, and that piece is skipped.
    while (start <= folder.size()) {
        size_t end = folder.find('\\', start);
        if (end == std::string::npos)
            end = folder.size();
        if (end > start)
            path /= folder.substr(start, end - start);
        start = end + 1;
    }
    return path / file.name;
}

// Hashes the demo password for this user and stores the salt and iteration count beside the hash,
// since checking a password later needs the same values. On failure error is set and nothing is
// retried; the caller rolls back.
bool insertUser(SqliteDb& db, long long id, const char* email, const char* name, const char* avatar, bool adm,
    std::string& error)
{
    Secrets::PasswordHash hash;
    if (!Secrets::hashPassword(Demo::kPassword, hash)) {
        error = "cannot hash the demo password (no random source)";
        return false;
    }
    SqliteStmt stmt(db.get(),
        "insert into ged_usuarios (id, email, name, avatar_url, adm, senha_salt, senha_hash, "
        "senha_iteracoes) "
        "values (?, ?, ?, ?, ?, ?, ?, ?)");
    stmt.bind(1, static_cast<int64_t>(id))
        .bind(2, email)
        .bind(3, name)
        .bind(4, avatar)
        .bind(5, int64_t(adm ? 1 : 0));
    stmt.bindBlob(6, hash.salt.data(), static_cast<int>(hash.salt.size()));
    stmt.bindBlob(7, hash.hash.data(), static_cast<int>(hash.hash.size()));
    stmt.bind(8, static_cast<int64_t>(hash.iterations));
    if (!stmt.ok() || stmt.step() != SQLITE_DONE) {
        error = db.lastError();
        return false;
    }
    return true;
}

// Runs inside the transaction opened by seedDemoCompany and stops at the first failure, leaving
// the rollback to it. The literal 1 at the end of the document insert makes the first user the
// owner of every document.
bool seedRows(SqliteDb& db, std::string& error)
{
    if (!insertUser(db, 1, "ana@vexlo.example", "Ana Souza", "avatars/ana.png", true, error)
        || !insertUser(db, 2, "bruno@vexlo.example", "Bruno Lima", "avatars/bruno.png", false, error))
        return false;
    if (!db.exec(kDemoSql, error))
        return false;
    SqliteStmt doc(db.get(),
        "insert into ged_documentos (doc_id, cat_id, doc_data, assunto, usuario) values (?, ?, ?, ?, 1)");
    for (const DemoDocument& d : kDocuments) {
        // SQLite takes no new bindings on a statement that has been stepped until it is reset, so
        // the reset must come before each row's binds.
        doc.reset();
        doc.bind(1, static_cast<int64_t>(d.docId))
            .bind(2, static_cast<int64_t>(d.catId))
            .bind(3, d.date)
            .bind(4, d.subject);
        if (doc.step() != SQLITE_DONE) {
            error = db.lastError();
            return false;
        }
    }
    SqliteStmt img(db.get(),
        "insert into ged_imagens (img_id, doc_id, img_tipo, diretorio_arquivo, nome_arquivo, salvo_em_disco, "
        "zip) "
        "values (?, ?, 'PDF', ?, ?, 'S', 'N')");
    // Type, disk flag and zip flag are the same for every file, so only the ids, folder and name
    // are bound.
    for (const DemoFile& f : kFiles) {
        img.reset();
        img.bind(1, static_cast<int64_t>(f.imgId))
            .bind(2, static_cast<int64_t>(f.docId))
            .bind(3, f.folder)
            .bind(4, f.name);
        if (img.step() != SQLITE_DONE) {
            error = db.lastError();
            return false;
        }
    }
    return true;
}

}

// Returns false with error set at the first problem. Files are written before the transaction
// begins, so the database is not locked while the PDFs are generated, and an unwritable storage
// root leaves the rows untouched.
bool seedDemoCompany(SqliteDb& db, const fs::path& storageRoot, std::string& error)
{
    for (const DemoFile& file : kFiles) {
        const DemoDocument* doc = nullptr;
        for (const DemoDocument& d : kDocuments) {
            if (d.docId == file.docId)
                doc = &d;
        }
        const fs::path path = storedPath(storageRoot, file);
        std::error_code ec;
        fs::create_directories(path.parent_path(), ec);
        const std::string bytes = pdfFor(*doc, file);
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Closing first flushes the buffered bytes, so a full disk shows up in the check below.
        // That check also covers the error from creating the directories.
        out.close();
        if (ec || !out) {
            error = "cannot write the demo file " + path.string();
            return false;
        }
    }

    // Rows refer to each other in both directions; keys are checked at commit.
    if (!db.exec("begin immediate; pragma defer_foreign_keys = on;", error))
        return false;
    if (!seedRows(db, error)) {
        // The rollback reports into a throwaway string, because error still holds the reason the
        // seeding failed.
        std::string ignored;
        db.exec("rollback", ignored);
        error = "cannot seed the demo company: " + error;
        return false;
    }
    // Deferred key checks run here, so a row that refers to a missing one makes the commit fail
    // rather than its own insert.
    return db.exec("commit", error);
}
