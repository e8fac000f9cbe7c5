#pragma once

#include <QString>
#include <optional>

// The values supplied at start-up by VexloGED.ini beside the program.
struct AppConfig {
    QString baseUrl;
    QString tokenCompany;
    QString passphrase;
    QString codePage = QStringLiteral("WINDOWS-1252");
    // [print]: the template of the stamp line on every printed page, and the watermark set
    // across each page; both empty: pages print as they are.
    QString stamp;
    QString watermark;
    // [print] QR: the template of the address in a QR code on every printed page; empty: none.
    QString qr;
    // [desktop] Notificacoes=0: no desktop notifications.
    bool notificacoes = true;
};

struct AppConfigResult {
    std::optional<AppConfig> config;
    QString error; // set when config is empty; never holds a secret
};

inline constexpr const char* kConfigFileName = "VexloGED.ini";

// Reads and checks VexloGED.ini in the given folder.
AppConfigResult loadAppConfig(const QString& folder);

// The process-wide configuration; set once at start-up, before the first call of gv().
void setAppConfig(const AppConfig& config);
const AppConfig& appConfig();
