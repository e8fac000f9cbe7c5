#pragma once

#include "Sqlite.h"

#include <filesystem>
#include <string>

// The demo company: users, categories, print rules, documents and their generated PDFs.
// README.md ("Demo data") lists what each document shows.
namespace Demo {
constexpr const char* kCompanyToken = "VEXLO-DEMO-COMPANY-TOKEN";
constexpr const char* kPassword = "vexlo-demo";
constexpr long long kCompanyId = 1;
}

bool seedDemoCompany(SqliteDb& db, const std::filesystem::path& storageRoot, std::string& error);
