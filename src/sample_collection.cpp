/*
 * Locates the sample collection and copies it for a user. One test, a regular file index.dat,
 * serves both ends: it recognises the samples to copy from and a target that needs no copying.
 * Filesystem errors are gathered in a std::error_code, and the copy reports them as a sentence.
 */
#include "sample_collection.hpp"

#include <unistd.h>

#include <initializer_list>
#include <string_view>
#include <system_error>
#include <vector>

namespace memora {

namespace fs = std::filesystem;

namespace {

constexpr const char* kIndexFileName = "index.dat";

// The parts one after another (GCC 12 warns falsely on "literal" + std::string).
std::string joined(std::initializer_list<std::string_view> parts) {
  std::string text;
  for (std::string_view part : parts) text.append(part);
  return text;
}

bool holds_index(const fs::path& directory) {
  std::error_code error;
  return fs::is_regular_file(directory / kIndexFileName, error);
}

}  // namespace

fs::path find_sample_collection() {
  std::error_code error;
  // The link names the running executable, so the search depends neither on the current directory
  // nor on PATH.
  fs::path program = fs::read_symlink("/proc/self/exe", error);
  if (!error) {
    fs::path installed = program.parent_path() / MEMORA_INSTALLED_SAMPLES;
    if (holds_index(installed)) return installed.lexically_normal();
  }
  fs::path source = MEMORA_SOURCE_SAMPLES;
  return holds_index(source) ? source : fs::path();
}

std::string copy_sample_collection(const fs::path& samples, const fs::path& directory) {
  std::error_code error;
  const std::string where = joined({" ", directory.string(), ": "});
  if (holds_index(directory)) return "";
  fs::create_directories(directory, error);
  if (error) return joined({"cannot create", where, error.message()});
  std::vector<fs::path> files;
  for (const fs::directory_entry& entry : fs::directory_iterator(samples, error)) {
    // The iteration order is unspecified, so index.dat is held back here and appended after the
    // loop; subfolders are skipped.
    if (entry.is_regular_file(error) && entry.path().filename() != kIndexFileName) {
      files.push_back(entry.path());
    }
  }
  if (error)
    return joined({"cannot read the samples in ", samples.string(), ": ", error.message()});
  files.push_back(samples / kIndexFileName);
  for (const fs::path& file : files) {
    fs::path copy = directory / file.filename();
    // symlink_status does not follow links: even a dangling link counts as present, where the
    // rename below would replace it.
    if (fs::exists(fs::symlink_status(copy, error))) continue;
    // Written under another name and renamed when whole, so that no half-copied file stands
    // under a sample's name. The installed samples are read-only; the copy is the user's to edit.
    fs::path partial = directory / joined({".", file.filename().string(), ".copy"});
    // A partial file left by an interrupted run would make copy_file fail, as copy_options::none
    // refuses an existing target.
    fs::remove(partial, error);
    fs::copy_file(file, partial, fs::copy_options::none, error);
    if (!error) fs::permissions(partial, fs::perms::owner_write, fs::perm_options::add, error);
    if (!error) fs::rename(partial, copy, error);
    if (error) return joined({"cannot copy ", file.string(), " into", where, error.message()});
  }
  // A temp/ that is already there is no error.
  fs::create_directory(directory / "temp", error);
  if (error) return joined({"cannot create the folder temp in", where, error.message()});
  return "";
}

}  // namespace memora
