#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

// Maps a stored-file name as the client sends it ("DIR\NAME", backslashes or slashes) to a
// regular file inside the storage folder. Nothing for a name that would leave the folder
// ("..", an absolute path, a drive letter, a link pointing out) or names no regular file.
std::optional<std::filesystem::path> resolveStoredFile(
    const std::filesystem::path& storageRoot, std::string_view nomeArquivo);
