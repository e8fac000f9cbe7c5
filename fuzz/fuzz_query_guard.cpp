// The substitute service's generic query: the query text of a request, read as the service reads
// it, run under its guard on a database that holds the demo company and a secret in every table
// the guard keeps closed. No answer may carry the secret.
#include "DocStore.h"
#include "FuzzCheck.h"
#include "QueryText.h"
#include "Sqlite.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

DocStore& store()
{
    static DocStore instance;
    return instance;
}

std::filesystem::path& dataDir()
{
    static std::filesystem::path dir;
    return dir;
}

// The secret as a query might give it back: as it is, in either letter case, or in hex.
std::vector<std::string>& secretForms()
{
    static std::vector<std::string> forms;
    return forms;
}

std::string newSecret()
{
    std::random_device random;
    std::string secret = "sEcReT";
    for (int i = 0; i < 24; ++i)
        secret += "0123456789abcdef"[random() % 16];
    return secret;
}

std::string hexOf(const std::string& text)
{
    std::string hex;
    for (const unsigned char c : text) {
        hex += "0123456789ABCDEF"[c >> 4];
        hex += "0123456789ABCDEF"[c & 0xF];
    }
    return hex;
}

std::string withCase(std::string text, int (*change)(int))
{
    std::transform(
        text.begin(), text.end(), text.begin(), [change](unsigned char c) { return char(change(c)); });
    return text;
}

// Not instrumented, and without memcmp: libFuzzer learns from the comparisons it sees, and would
// otherwise copy the secret from here into its inputs (as a column alias, say).
__attribute__((no_sanitize("coverage"))) bool carriesSecret(const std::string& json)
{
    for (const std::string& form : secretForms()) {
        for (size_t start = 0; start + form.size() <= json.size(); ++start) {
            size_t i = 0;
            while (i < form.size() && json[start + i] == form[i])
                ++i;
            if (i == form.size())
                return true;
        }
    }
    return false;
}

[[noreturn]] void setupFailed(const std::string& what)
{
    std::fprintf(stderr, "fuzz_query_guard: %s\n", what.c_str());
    std::exit(1);
}

void plantSecret(const std::filesystem::path& database, const std::string& secret)
{
    SqliteDb db;
    std::string error;
    if (!db.open(database.string(), SQLITE_OPEN_READWRITE, error))
        setupFailed(error);
    const std::string sql
        = "insert into ged_usuarios (id, email, name, avatar_url, adm, senha_salt, senha_hash, "
          "senha_iteracoes) values (900, '"
        + secret + "@x', '" + secret + "', '" + secret + "', 1, x'00', x'" + hexOf(secret)
        + "', 1);"
          "insert into ged_empresas_usr (id_empresa, usuario, id_regra_cad) values (1, 900, 1);"
          "insert into ged_tokens (token_hash, usuario, id_empresa, expira_em) values (x'"
        + hexOf(secret)
        + "', 900, 1, 4102444800);"
          "update ged_regras_impressao set descricao = '"
        + secret + "';";
    if (!db.exec(sql.c_str(), error))
        setupFailed(error);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    std::string dir = (std::filesystem::temp_directory_path() / "vexlo-fuzz-XXXXXX").string();
    if (!mkdtemp(dir.data()))
        setupFailed("cannot make a data folder");
    dataDir() = dir;
    std::string error;
    if (!store().open(dataDir(), error) || !store().seedDemoIfEmpty(error))
        setupFailed(error);
    const std::string secret = newSecret();
    plantSecret(dataDir() / "docservice.sqlite3", secret);
    secretForms() = { secret, withCase(secret, std::tolower), withCase(secret, std::toupper), hexOf(secret),
        withCase(hexOf(secret), std::tolower) };
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(dataDir(), ec);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // As the route reads a request's query: the entity is required, blank fields mean "*".
    const QueryItems items = parseQueryText(std::string_view(reinterpret_cast<const char*>(data), size));
    bool hasEntity = false;
    bool hasFields = false;
    const std::string entity = queryValue(items, "entity", &hasEntity);
    std::string fields = queryValue(items, "fields", &hasFields);
    if (!hasEntity || entity.find_first_not_of(" \t\r\n") == std::string::npos)
        return 0;
    if (!hasFields || fields.find_first_not_of(" \t\r\n") == std::string::npos)
        fields = "*";

    std::string json;
    std::string error;
    if (store().runGenericQuery(entity, fields, queryValue(items, "where"), json, error)
        != DocStore::QueryOutcome::Rows)
        return 0;
    if (carriesSecret(json)) {
        std::fprintf(stderr, "the guard let a closed table through: %s\n", json.substr(0, 400).c_str());
        std::abort();
    }
    return 0;
}
