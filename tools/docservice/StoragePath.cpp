/*
 * Turns a client's relative file name into the canonical path of an existing regular file under
 * the storage root. The name is first checked and split as plain text, then joined to the root,
 * resolved on disk and compared with the root once more. Every refusal gives the same empty
 * result.
 */
#include "StoragePath.h"

#include <system_error>
#include <vector>

namespace fs = std::filesystem;

std::optional<fs::path> resolveStoredFile(const fs::path& storageRoot, std::string_view nomeArquivo)
{
    // System calls end a path at a zero byte, so the name checked here and the file reached could
    // differ.
    if (nomeArquivo.empty() || nomeArquivo.find('\0') != std::string_view::npos)
        return std::nullopt;
    // "C:..." or "\\server\..." or "/..." name places outside the folder.
    if (nomeArquivo.size() >= 2 && nomeArquivo[1] == ':')
        return std::nullopt;
    if (nomeArquivo.front() == '/' || nomeArquivo.front() == '\\')
        return std::nullopt;

    std::vector<std::string_view> parts;
    size_t start = 0;
    // Both slashes separate on every platform; empty parts and "." are skipped, so "A\\.\B" gives
    // A and B.
    while (start <= nomeArquivo.size()) {
        size_t end = nomeArquivo.find_first_of("/\\", start);
        if (end == std::string_view::npos)
            end = nomeArquivo.size();
        const std::string_view part = nomeArquivo.substr(start, end - start);
        if (part == "..")
            return std::nullopt;
        if (!part.empty() && part != ".")
            parts.push_back(part);
        start = end + 1;
    }
    if (parts.empty())
        return std::nullopt;

    std::error_code ec;
    // The root is resolved too, because the comparison below needs both paths free of links.
    const fs::path root = fs::canonical(storageRoot, ec);
    if (ec)
        return std::nullopt;
    fs::path candidate = root;
    for (std::string_view part : parts)
        candidate /= fs::path(std::string(part));
    const fs::path real = fs::canonical(candidate, ec);
    if (ec || !fs::is_regular_file(real, ec))
        return std::nullopt;
    // A symbolic link inside the folder must not lead out of it.
    const auto rel = real.lexically_relative(root);
    // With root /data, /data/DIR/NAME gives DIR/NAME, while /etc/x gives ../etc/x and is refused.
    if (rel.empty() || *rel.begin() == "..")
        return std::nullopt;
    return real;
}
