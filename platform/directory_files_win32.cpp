#include <windows.h>

#include <algorithm>
#include <array>

#include "platform/directory_files.h"
#include "platform/windows_text.h"

namespace ombrel::platform {

namespace {

// FILETIME counts 100 ns steps since 1601-01-01.
std::int64_t unix_ns(FILETIME time) {
    constexpr std::int64_t kSteps1601To1970 = 116444736000000000LL;
    const auto steps =
        static_cast<std::int64_t>((static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime);
    return (steps - kSteps1601To1970) * 100;
}

// Volume serial number and file index: what Windows offers as a file's identity.
std::optional<FileIdentity> identity_of_native(const std::wstring& path, DWORD flags) {
    HANDLE file =
        ::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, flags | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = ::GetFileInformationByHandle(file, &info) != 0;
    ::CloseHandle(file);
    if (!known) return std::nullopt;
    return FileIdentity{info.dwVolumeSerialNumber,
                        (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

}  // namespace

std::vector<DirectoryFile> regular_files_in(const std::string& dir) {
    std::vector<DirectoryFile> files;
    std::wstring folder = to_native_path(dir);
    if (!folder.empty() && folder.back() != L'\\') folder.push_back(L'\\');
    WIN32_FIND_DATAW entry{};
    HANDLE listing =
        ::FindFirstFileExW((folder + L"*").c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch, nullptr, 0);
    if (listing == INVALID_HANDLE_VALUE) return files;
    do {
        // Directories, links and other reparse points are not the program's files.
        if (entry.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE))
            continue;
        const auto identity = identity_of_native(folder + entry.cFileName, FILE_FLAG_OPEN_REPARSE_POINT);
        if (!identity) continue;
        files.push_back({from_wide(entry.cFileName),
                         (static_cast<std::uintmax_t>(entry.nFileSizeHigh) << 32) | entry.nFileSizeLow,
                         unix_ns(entry.ftLastWriteTime), *identity});
    } while (::FindNextFileW(listing, &entry));
    ::FindClose(listing);
    return files;
}

std::optional<FileIdentity> identity_of(const std::string& path) { return identity_of_native(to_native_path(path), 0); }

EntryKind entry_kind(const std::string& path) {
    const DWORD attributes = ::GetFileAttributesW(to_native_path(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return EntryKind::absent;
    return (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) ? EntryKind::other
                                                                             : EntryKind::regular_file;
}

namespace {

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// CON, PRN, AUX, NUL, COM1-9, LPT1-9 (and their superscript-digit forms), with or without an extension.
bool names_device(std::string_view name) {
    std::string stem(name.substr(0, name.find('.')));
    while (!stem.empty() && stem.back() == ' ') stem.pop_back();
    std::transform(stem.begin(), stem.end(), stem.begin(), upper);
    for (const char* device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"})
        if (stem == device) return true;
    if (stem.size() >= 4 && (stem.starts_with("COM") || stem.starts_with("LPT"))) {
        const std::string_view digit = std::string_view(stem).substr(3);
        if (digit.size() == 1 && digit[0] >= '0' && digit[0] <= '9') return true;
        if (digit == "\xC2\xB9" || digit == "\xC2\xB2" || digit == "\xC2\xB3") return true;  // ¹ ² ³
    }
    return false;
}

}  // namespace

std::optional<std::string> file_name_refusal(std::string_view name) {
    if (name.find_first_of("\\:*?\"<>|") != std::string_view::npos)
        return "it holds a character Windows does not allow in a file name";
    if (!name.empty() && (name.back() == '.' || name.back() == ' '))
        return "it ends in a dot or a blank, which Windows drops";
    if (names_device(name)) return "it names a Windows device";
    // "CONFIG~1.JSO" may be the 8.3 short name of another file in the folder.
    for (std::size_t tilde = name.find('~'); tilde != std::string_view::npos; tilde = name.find('~', tilde + 1))
        if (tilde + 1 < name.size() && name[tilde + 1] >= '0' && name[tilde + 1] <= '9')
            return "it may be the short name of another file";
    return std::nullopt;
}

}  // namespace ombrel::platform
