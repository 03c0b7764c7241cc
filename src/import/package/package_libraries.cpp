// libzip and SQLite, loaded the first time a package needs one of their functions. Linked, they
// were loaded at every start of memora-import (libzip with OpenSSL's libcrypto, bzip2 and zlib),
// which took 0.9 ms, an eighth of the import of a tab-separated file that calls none of them.
// Each function the package import calls is defined here under its own name and hands its call
// to the library's, found once; the headers' declarations check every signature.
#include <dlfcn.h>
#include <sqlite3.h>
#include <zip.h>

#include <cstdarg>
#include <cstring>
#include <stdexcept>
#include <string>

namespace {

void* open_library(const char* name) {
  void* library = ::dlopen(name, RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    std::string message = "cannot load ";
    message += ::dlerror();
    throw std::runtime_error(message);
  }
  return library;
}

// The libraries of the ABI the headers describe (Debian's libzip4 and libsqlite3-0).
void* zip_library() {
  static void* const library = open_library("libzip.so.4");
  return library;
}

void* sqlite_library() {
  static void* const library = open_library("libsqlite3.so.0");
  return library;
}

template <class Function>
Function find(void* library, const char* name) {
  void* address = ::dlsym(library, name);
  if (!address) throw std::runtime_error(std::string("no ") + name + " in its library");
  Function function = nullptr;
  std::memcpy(&function, &address, sizeof function);
  return function;
}

}  // namespace

// The function of that name in library, found at its first call.
#define MEMORA_LIBRARY_FUNCTION(library, name) \
  static const auto real = find<decltype(&::name)>(library(), #name)

extern "C" {

zip_t* zip_open(const char* path, int flags, int* error) {
  MEMORA_LIBRARY_FUNCTION(zip_library, zip_open);
  return real(path, flags, error);
}

void zip_discard(zip_t* archive) {
  MEMORA_LIBRARY_FUNCTION(zip_library, zip_discard);
  real(archive);
}

void zip_error_init_with_code(zip_error_t* error, int code) {
  MEMORA_LIBRARY_FUNCTION(zip_library, zip_error_init_with_code);
  real(error, code);
}

const char* zip_error_strerror(zip_error_t* error) {
  MEMORA_LIBRARY_FUNCTION(zip_library, zip_error_strerror);
  return real(error);
}

void zip_error_fini(zip_error_t* error) {
  MEMORA_LIBRARY_FUNCTION(zip_library, zip_error_fini);
  real(error);
}

zip_int64_t zip_get_num_entries(zip_t* archive, zip_flags_t flags) {
  MEMORA_LIBRARY_FUNCTION(zip_library, zip_get_num_entries);
  return real(archive, flags);
}

const char* zip_get_name(zip_t* archive, zip_uint64_t index, zip_flags_t flags) {
  MEMORA_LIBRARY_FUNCTION(zip_library, zip_get_name);
  return real(archive, index, flags);
}

void zip_stat_init(zip_stat_t* stat) {
  MEMORA_LIBRARY_FUNCTION(zip_library, zip_stat_init);
  real(stat);
}

int zip_stat_index(zip_t* archive, zip_uint64_t index, zip_flags_t flags, zip_stat_t* stat) {
  MEMORA_LIBRARY_FUNCTION(zip_library, zip_stat_index);
  return real(archive, index, flags, stat);
}

zip_file_t* zip_fopen_index(zip_t* archive, zip_uint64_t index, zip_flags_t flags) {
  MEMORA_LIBRARY_FUNCTION(zip_library, zip_fopen_index);
  return real(archive, index, flags);
}

zip_int64_t zip_fread(zip_file_t* file, void* bytes, zip_uint64_t count) {
  MEMORA_LIBRARY_FUNCTION(zip_library, zip_fread);
  return real(file, bytes, count);
}

int zip_fclose(zip_file_t* file) {
  MEMORA_LIBRARY_FUNCTION(zip_library, zip_fclose);
  return real(file);
}

const char* zip_strerror(zip_t* archive) {
  MEMORA_LIBRARY_FUNCTION(zip_library, zip_strerror);
  return real(archive);
}

const char* zip_file_strerror(zip_file_t* file) {
  MEMORA_LIBRARY_FUNCTION(zip_library, zip_file_strerror);
  return real(file);
}

int sqlite3_open_v2(const char* name, sqlite3** database, int flags, const char* vfs) {
  MEMORA_LIBRARY_FUNCTION(sqlite_library, sqlite3_open_v2);
  return real(name, database, flags, vfs);
}

int sqlite3_close_v2(sqlite3* database) {
  MEMORA_LIBRARY_FUNCTION(sqlite_library, sqlite3_close_v2);
  return real(database);
}

const char* sqlite3_errmsg(sqlite3* database) {
  MEMORA_LIBRARY_FUNCTION(sqlite_library, sqlite3_errmsg);
  return real(database);
}

int sqlite3_extended_result_codes(sqlite3* database, int on) {
  MEMORA_LIBRARY_FUNCTION(sqlite_library, sqlite3_extended_result_codes);
  return real(database, on);
}

// Every option the import sets takes an int and an int* for the value it then has.
int sqlite3_db_config(sqlite3* database, int option, ...) {
  MEMORA_LIBRARY_FUNCTION(sqlite_library, sqlite3_db_config);
  std::va_list arguments;
  va_start(arguments, option);
  const int value = va_arg(arguments, int);
  int* const now = va_arg(arguments, int*);
  va_end(arguments);
  return real(database, option, value, now);
}

int sqlite3_create_collation_v2(sqlite3* database, const char* name, int text_form, void* context,
                                int (*compare)(void*, int, const void*, int, const void*),
                                void (*destroy)(void*)) {
  MEMORA_LIBRARY_FUNCTION(sqlite_library, sqlite3_create_collation_v2);
  return real(database, name, text_form, context, compare, destroy);
}

int sqlite3_prepare_v2(sqlite3* database, const char* query, int bytes, sqlite3_stmt** statement,
                       const char** rest) {
  MEMORA_LIBRARY_FUNCTION(sqlite_library, sqlite3_prepare_v2);
  return real(database, query, bytes, statement, rest);
}

int sqlite3_step(sqlite3_stmt* statement) {
  MEMORA_LIBRARY_FUNCTION(sqlite_library, sqlite3_step);
  return real(statement);
}

const unsigned char* sqlite3_column_text(sqlite3_stmt* statement, int column) {
  MEMORA_LIBRARY_FUNCTION(sqlite_library, sqlite3_column_text);
  return real(statement, column);
}

const void* sqlite3_column_blob(sqlite3_stmt* statement, int column) {
  MEMORA_LIBRARY_FUNCTION(sqlite_library, sqlite3_column_blob);
  return real(statement, column);
}

int sqlite3_column_bytes(sqlite3_stmt* statement, int column) {
  MEMORA_LIBRARY_FUNCTION(sqlite_library, sqlite3_column_bytes);
  return real(statement, column);
}

sqlite3_int64 sqlite3_column_int64(sqlite3_stmt* statement, int column) {
  MEMORA_LIBRARY_FUNCTION(sqlite_library, sqlite3_column_int64);
  return real(statement, column);
}

int sqlite3_finalize(sqlite3_stmt* statement) {
  MEMORA_LIBRARY_FUNCTION(sqlite_library, sqlite3_finalize);
  return real(statement);
}

}  // extern "C"
