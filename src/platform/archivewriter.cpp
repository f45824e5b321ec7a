/*
 * Builds an archive on disk from names and contents held in memory. writearchive loads the
 * library, has setformat choose the container and compression, opens the output, writes a header
 * and then the bytes of each file, and closes the archive. The format must be set before the
 * output is opened, because libarchive needs it from then on. Smart pointers own the handle and
 * the entries, so an early return of false frees them, though a partly written file can stay at
 * the path.
 */
#include "platform/archivewriter.h"

#include <memory>

#include "platform/libarchive.h"

namespace {

// libarchive's functions; writearchive has loaded it first.
const LibArchive& la() {
  std::string why;
  return *libarchive(why);
}

struct WriterFree {
  void operator()(archive* a) const { la().archive_write_free(a); }
};
struct EntryFree {
  void operator()(archive_entry* e) const { la().archive_entry_free(e); }
};

// Each && chain stops at the first call that is refused. Only ARCHIVE_OK passes, so a mere warning
// from libarchive also gives false.
bool setformat(archive* a, ArchiveFormat format) {
  switch (format) {
    case ArchiveFormat::zip: return la().archive_write_set_format_zip(a) == ARCHIVE_OK;
    case ArchiveFormat::zipstored:
      return la().archive_write_set_format_zip(a) == ARCHIVE_OK &&
             la().archive_write_set_options(a, "zip:compression=store") == ARCHIVE_OK;
    case ArchiveFormat::zipcrypt:
      return la().archive_write_set_format_zip(a) == ARCHIVE_OK &&
             la().archive_write_set_options(a, "zip:encryption=zipcrypt") == ARCHIVE_OK &&
             la().archive_write_set_passphrase(a, "secret") == ARCHIVE_OK;
    case ArchiveFormat::sevenzip: return la().archive_write_set_format_7zip(a) == ARCHIVE_OK;
    case ArchiveFormat::tar: return la().archive_write_set_format_pax_restricted(a) == ARCHIVE_OK;
    case ArchiveFormat::targz:
      return la().archive_write_set_format_pax_restricted(a) == ARCHIVE_OK &&
             la().archive_write_add_filter_gzip(a) == ARCHIVE_OK;
    case ArchiveFormat::tarbz2:
      return la().archive_write_set_format_pax_restricted(a) == ARCHIVE_OK &&
             la().archive_write_add_filter_bzip2(a) == ARCHIVE_OK;
    case ArchiveFormat::tarxz:
      return la().archive_write_set_format_pax_restricted(a) == ARCHIVE_OK &&
             la().archive_write_add_filter_xz(a) == ARCHIVE_OK;
    // The raw format stores no header, so the member's name is lost and a second entry is refused.
    case ArchiveFormat::gz:
      return la().archive_write_set_format_raw(a) == ARCHIVE_OK && la().archive_write_add_filter_gzip(a) == ARCHIVE_OK;
    case ArchiveFormat::bz2:
      return la().archive_write_set_format_raw(a) == ARCHIVE_OK && la().archive_write_add_filter_bzip2(a) == ARCHIVE_OK;
    case ArchiveFormat::xz:
      return la().archive_write_set_format_raw(a) == ARCHIVE_OK && la().archive_write_add_filter_xz(a) == ARCHIVE_OK;
  }
  return false;
}

}  // namespace

bool writearchive(const std::string& path, ArchiveFormat format, const std::vector<ArchiveFile>& files) {
  std::string why;
  if (libarchive(why) == nullptr) return false;
  const std::unique_ptr<archive, WriterFree> a(la().archive_write_new());
  if (a == nullptr || !setformat(a.get(), format)) return false;
  if (la().archive_write_open_filename(a.get(), path.c_str()) != ARCHIVE_OK) return false;
  for (const ArchiveFile& file : files) {
    const std::unique_ptr<archive_entry, EntryFree> entry(la().archive_entry_new());
    if (entry == nullptr) return false;
    // "lists/" becomes a directory, "lists/a" a regular file; the empty test comes first because
    // back() needs a character.
    const bool directory = !file.name.empty() && file.name.back() == '/';
    la().archive_entry_set_pathname(entry.get(), file.name.c_str());
    la().archive_entry_set_filetype(entry.get(), directory ? AE_IFDIR : AE_IFREG);
    la().archive_entry_set_perm(entry.get(), directory ? 0755 : 0644);
    // The size has to be known before the header is written: a tar records it there, ahead of the
    // data.
    la().archive_entry_set_size(entry.get(), directory ? 0 : static_cast<la_int64_t>(file.content.size()));
    la().archive_entry_set_mtime(entry.get(), 1798070400, 0);  // 2026-12-24, so that the bytes are the same every time
    if (la().archive_write_header(a.get(), entry.get()) != ARCHIVE_OK) return false;
    std::size_t written = 0;
    // libarchive may take fewer bytes than offered, so the rest is offered again from the new
    // offset. Zero counts as failure, or the loop would never end.
    while (written < file.content.size()) {
      const la_ssize_t n =
          la().archive_write_data(a.get(), file.content.data() + written, file.content.size() - written);
      if (n <= 0) return false;
      written += static_cast<std::size_t>(n);
    }
  }
  // Closing writes what is still due, such as a zip's central directory, so only its result tells
  // whether the archive is complete.
  return la().archive_write_close(a.get()) == ARCHIVE_OK;
}
