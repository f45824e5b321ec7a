// What a file is by its first bytes: a text, or one of the archive and
// program formats that a nodelist is often packed in or confused with.
#pragma once

#include <string>
#include <string_view>

enum class FileKind { text, zip, gzip, bzip2, xz, sevenzip, rar, lha, cab, tar, arj, arc, executable };

// The bytes a decision needs at most: a tar shows itself at 257.
constexpr std::size_t filekindheadsize = 512;

// The kind shown by the first bytes of a file (fewer when the file is
// shorter); text when no known signature is found.
FileKind filekindof(std::string_view head);
// The kind of the file at path; text when it cannot be read (the caller
// finds out why when it opens it).
FileKind readfilekind(const std::string& path);
// "a zip archive", "an executable", ...; "a text" for text.
std::string_view kindname(FileKind kind);
