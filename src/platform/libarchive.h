// libarchive, loaded when the first archive is read or written: a run on
// a plain list never maps it, nor the dozen libraries it pulls in
// (libxml2, ICU, nettle, the compressors), which took about 2 ms of a
// 10 ms run on the bundled sample. It is loaded by its fixed name from the
// system's library path, never from a path that input names.
#pragma once

#include <archive.h>
#include <archive_entry.h>

#include <string>

// Every libarchive function the platform layer calls, each loaded once.
#define ZORVANE_LIBARCHIVE_FUNCTIONS(X)      \
  X(archive_error_string)                    \
  X(archive_filter_code)                     \
  X(archive_filter_count)                    \
  X(archive_format)                          \
  X(archive_set_error)                       \
  X(archive_read_new)                        \
  X(archive_read_free)                       \
  X(archive_read_support_filter_bzip2)       \
  X(archive_read_support_filter_xz)          \
  X(archive_read_support_format_zip)         \
  X(archive_read_support_format_7zip)        \
  X(archive_read_support_format_rar)         \
  X(archive_read_support_format_rar5)        \
  X(archive_read_support_format_lha)         \
  X(archive_read_support_format_cab)         \
  X(archive_read_support_format_tar)         \
  X(archive_read_support_format_raw)         \
  X(archive_read_open)                       \
  X(archive_read_open_fd)                    \
  X(archive_read_next_header)                \
  X(archive_read_data)                       \
  X(archive_entry_filetype)                  \
  X(archive_entry_hardlink)                  \
  X(archive_entry_is_encrypted)              \
  X(archive_entry_pathname)                  \
  X(archive_entry_size)                      \
  X(archive_entry_size_is_set)               \
  X(archive_write_new)                       \
  X(archive_write_free)                      \
  X(archive_write_set_format_zip)            \
  X(archive_write_set_format_7zip)           \
  X(archive_write_set_format_pax_restricted) \
  X(archive_write_set_format_raw)            \
  X(archive_write_set_options)               \
  X(archive_write_set_passphrase)            \
  X(archive_write_add_filter_gzip)           \
  X(archive_write_add_filter_bzip2)          \
  X(archive_write_add_filter_xz)             \
  X(archive_write_open_filename)             \
  X(archive_write_header)                    \
  X(archive_write_data)                      \
  X(archive_write_close)                     \
  X(archive_entry_new)                       \
  X(archive_entry_free)                      \
  X(archive_entry_set_pathname)              \
  X(archive_entry_set_filetype)              \
  X(archive_entry_set_perm)                  \
  X(archive_entry_set_size)                  \
  X(archive_entry_set_mtime)

// The functions, named as libarchive names them.
struct LibArchive {
#define ZORVANE_LIBARCHIVE_MEMBER(name) decltype(&::name) name = nullptr;
  ZORVANE_LIBARCHIVE_FUNCTIONS(ZORVANE_LIBARCHIVE_MEMBER)
#undef ZORVANE_LIBARCHIVE_MEMBER
};

// The library, loaded on the first call (the same table for every thread
// afterwards); nullptr when it cannot be loaded, with why set to a
// sentence part ("libarchive.so.13 could not be loaded: ...").
const LibArchive* libarchive(std::string& why);
