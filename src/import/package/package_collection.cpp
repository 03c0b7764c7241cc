/*
 * Turns the SQLite database of a package into one PackageCollection held in memory, or throws
 * FileRefused. A read-only connection is opened and restricted first, and each query runs through
 * one helper that hands its rows to a callback. The tables are checked, then the schema number in
 * col decides whether note types and decks come from JSON columns or from tables of their own.
 * Both ways fill the same maps by id, so notes, cards and reviews are read alike afterwards. Rows
 * are copied out as they are stepped, so the result does not depend on the connection once it
 * closes.
 */
#include "import/package/package_collection.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>

#include "import/package/protobuf_fields.hpp"
#include "import/source/findings.hpp"

namespace memora::import {

namespace {

// The first schema version with tables of its own for note types, fields, templates and decks.
constexpr int kFirstTableSchema = 15;

// Case-insensitive comparison of text, as the collation "unicase" of the newer schema orders
// names: ASCII letters folded, other bytes compared as they are.
int unicase_compare(void*, int left_size, const void* left, int right_size, const void* right) {
  const auto* a = static_cast<const unsigned char*>(left);
  const auto* b = static_cast<const unsigned char*>(right);
  // Only the length both have is compared byte by byte. "Deck" and "deck" are equal, and when one
  // name begins the other the shorter sorts first, as "deck" before "decks".
  int shorter = std::min(left_size, right_size);
  for (int i = 0; i < shorter; ++i) {
    int x = a[i] >= 'A' && a[i] <= 'Z' ? a[i] + 32 : a[i];
    int y = b[i] >= 'A' && b[i] <= 'Z' ? b[i] + 32 : b[i];
    if (x != y) return x < y ? -1 : 1;
  }
  return left_size == right_size ? 0 : (left_size < right_size ? -1 : 1);
}

// "file:" URI of a path: every byte but unreserved ones percent-encoded.
std::string file_uri(const std::string& path) {
  // A "?", "#" or "%" in the path would otherwise be taken as URI syntax. "/tmp/a b" becomes
  // "file:/tmp/a%20b?mode=ro&immutable=1".
  std::string uri = "file:";
  static constexpr char kHex[] = "0123456789ABCDEF";
  // The bytes are taken as unsigned so that the shift below gives an index from 0 to 15. The byte
  // 0xC3 gives "%C3"; as a negative char it would index before the table.
  for (unsigned char c : path) {
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                 c == '/' || c == '-' || c == '_' || c == '.' || c == '~';
    if (plain) {
      uri += static_cast<char>(c);
    } else {
      uri += '%';
      uri += kHex[c >> 4];
      uri += kHex[c & 15];
    }
  }
  // With immutable, SQLite takes no locks and looks for no changes, so the file must stay as it is
  // while the connection is open.
  return uri + "?mode=ro&immutable=1";
}

struct DatabaseCloser {
  void operator()(sqlite3* database) const { sqlite3_close_v2(database); }
};
struct StatementFinalizer {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};

class Database {
 public:
  // If a check in here throws, the destructor of Database does not run, but the members already
  // built are destroyed, so the handle is still closed.
  Database(const std::string& path, const std::string& member) : member_(member) {
    sqlite3* opened = nullptr;
    int result =
        sqlite3_open_v2(file_uri(path).c_str(), &opened,
                        SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr);
    // The handle is owned before the result is looked at: SQLite usually gives one even when
    // opening fails, and it must be closed and holds the error message. It is null only when there
    // was no memory for it.
    database_.reset(opened);
    if (result != SQLITE_OK) fail(opened ? sqlite3_errmsg(opened) : "out of memory");
    sqlite3_extended_result_codes(opened, 1);
    sqlite3_db_config(opened, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(opened, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(opened, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
    sqlite3_db_config(opened, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    sqlite3_db_config(opened, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
    // SQLite does not know this collation by itself, and a statement that has to compare or sort a
    // column declared with it would fail to prepare.
    sqlite3_create_collation_v2(opened, "unicase", SQLITE_UTF8, nullptr, unicase_compare, nullptr);
    // The file, private and never written while it is read, is mapped and its pages read where
    // they lie, not copied one read at a time into a cache of their own.
    each_row("pragma mmap_size = 2147418112", [](sqlite3_stmt*) {});
  }

  // Never returns, so callers go on without a check of their own. The reason is passed as a
  // string, which copies SQLite's message before the statement or connection it belongs to goes
  // away.
  [[noreturn]] void fail(const std::string& why) const {
    throw FileRefused({0, 0}, member_ + ": a damaged database, or no collection: " + why);
  }

  // Runs the query, calling row for each row of it.
  void each_row(const char* query, const std::function<void(sqlite3_stmt*)>& row) {
    sqlite3_stmt* prepared = nullptr;
    if (sqlite3_prepare_v2(database_.get(), query, -1, &prepared, nullptr) != SQLITE_OK) {
      fail(sqlite3_errmsg(database_.get()));
    }
    // Finalizes the statement on each way out, also when the callback or fail throws.
    std::unique_ptr<sqlite3_stmt, StatementFinalizer> statement(prepared);
    // The callback is not called for an empty result, so a caller that needs a row must keep a
    // flag. Pointers got from a row hold only until the next step, so the callback has to copy
    // what it keeps.
    for (;;) {
      int result = sqlite3_step(prepared);
      if (result == SQLITE_DONE) return;
      if (result != SQLITE_ROW) fail(sqlite3_errmsg(database_.get()));
      row(prepared);
    }
  }

  std::set<std::string> tables() {
    std::set<std::string> names;
    // Views are not listed, so a view named like a required table does not pass for it.
    each_row("select name from sqlite_master where type = 'table'",
             [&](sqlite3_stmt* row) { names.insert(text(row, 0)); });
    return names;
  }

  static std::string text(sqlite3_stmt* row, int column) {
    // The text is asked for before its size, since the first call may convert the value to UTF-8
    // and the size is that of the converted text. NULL gives an empty string, and zero bytes
    // inside the text are kept.
    const unsigned char* bytes = sqlite3_column_text(row, column);
    return bytes ? std::string(reinterpret_cast<const char*>(bytes),
                               static_cast<std::size_t>(sqlite3_column_bytes(row, column)))
                 : std::string();
  }
  static std::string blob(sqlite3_stmt* row, int column) {
    // SQLite gives a null pointer for a blob of no bytes as well as for NULL; both become an empty
    // string.
    const void* bytes = sqlite3_column_blob(row, column);
    return bytes ? std::string(static_cast<const char*>(bytes),
                               static_cast<std::size_t>(sqlite3_column_bytes(row, column)))
                 : std::string();
  }
  static std::int64_t integer(sqlite3_stmt* row, int column) {
    // SQLite converts the value: NULL, and text that does not begin with a number, give 0.
    return sqlite3_column_int64(row, column);
  }

  const std::string& member() const { return member_; }

 private:
  std::string member_;
  std::unique_ptr<sqlite3, DatabaseCloser> database_;
};

// The fields a list holds, in ord order: a template's or a field's place.
template <typename Item>
void sort_by_ord(std::vector<Item>& items) {
  // Entries with the same ord keep the order in which the JSON listed them. Only the first of each
  // pair is compared, so the second needs no ordering.
  std::stable_sort(items.begin(), items.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
}

void read_json_schema(Database& database, PackageCollection& collection) {
  // Stays false when col has no row or models is NULL. The query tests json_valid first because
  // json_type raises an error on malformed text, which would hide the clearer message below. An
  // empty object passes.
  bool any = false;
  database.each_row(
      "select case when json_valid(models) then json_type(models) = 'object' else 0 end from col",
      [&](sqlite3_stmt* row) { any = Database::integer(row, 0) != 0; });
  if (!any) {
    database.fail("it says schema " + std::to_string(collection.schema) +
                  ", whose note types are JSON in col.models, and col.models holds none");
  }
  database.each_row(
      "select cast(key as integer), json_extract(value, '$.name'), "
      "json_extract(value, '$.type') from col, json_each(col.models)",
      [&](sqlite3_stmt* row) {
        // The object's key, text in JSON, is cast to the integer id. The entry made here is the
        // one the fields and templates are added to below.
        NoteType& type = collection.note_types[Database::integer(row, 0)];
        type.name = Database::text(row, 1);
        type.cloze = Database::integer(row, 2) == 1;
      });
  // Fields are gathered by note type before they are stored, because the JSON array need not be in
  // ord order. "Back" with ord 1 listed before "Front" with ord 0 ends as "Front", "Back".
  std::map<std::int64_t, std::vector<std::pair<std::int64_t, std::string>>> fields;
  database.each_row(
      "select cast(m.key as integer), json_extract(f.value, '$.ord'), "
      "json_extract(f.value, '$.name') from col, json_each(col.models) m, "
      "json_each(m.value, '$.flds') f",
      [&](sqlite3_stmt* row) {
        fields[Database::integer(row, 0)].emplace_back(Database::integer(row, 1),
                                                       Database::text(row, 2));
      });
  for (auto& [id, list] : fields) {
    sort_by_ord(list);
    for (auto& [ord, name] : list) collection.note_types[id].field_names.push_back(name);
  }
  std::map<std::int64_t, std::vector<std::pair<std::int64_t, CardTemplate>>> templates;
  database.each_row(
      "select cast(m.key as integer), json_extract(t.value, '$.ord'), "
      "json_extract(t.value, '$.name'), json_extract(t.value, '$.qfmt'), "
      "json_extract(t.value, '$.afmt') from col, json_each(col.models) m, "
      "json_each(m.value, '$.tmpls') t",
      [&](sqlite3_stmt* row) {
        std::int64_t ord = Database::integer(row, 1);
        // The ord is kept twice: as the key to sort by, and in the template itself, where it
        // outlives the sort.
        templates[Database::integer(row, 0)].emplace_back(
            ord, CardTemplate{Database::text(row, 2), static_cast<int>(ord), Database::text(row, 3),
                              Database::text(row, 4)});
      });
  for (auto& [id, list] : templates) {
    sort_by_ord(list);
    for (auto& [ord, made] : list) collection.note_types[id].templates.push_back(made);
  }
  bool decks = false;
  database.each_row(
      "select case when json_valid(decks) then json_type(decks) = 'object' else 0 end from col",
      [&](sqlite3_stmt* row) { decks = Database::integer(row, 0) != 0; });
  if (!decks) database.fail("col.decks holds no decks");
  database.each_row(
      "select cast(key as integer), json_extract(value, '$.name') from col, json_each(col.decks)",
      [&](sqlite3_stmt* row) {
        // The name is taken as it stands; the separator is replaced only in the table schema.
        collection.decks[Database::integer(row, 0)] = Database::text(row, 1);
      });
}

void read_table_schema(Database& database, PackageCollection& collection) {
  std::set<std::string> tables = database.tables();
  // Checked before any of them is queried, so that a database whose schema number does not match
  // its tables is refused with that reason rather than with an SQL error.
  for (const char* table : {"notetypes", "fields", "templates", "decks"}) {
    if (tables.count(table) == 0) {
      database.fail("it says schema " + std::to_string(collection.schema) + " and has no table " +
                    table);
    }
  }
  database.each_row("select id, name, config from notetypes", [&](sqlite3_stmt* row) {
    NoteType& type = collection.note_types[Database::integer(row, 0)];
    type.name = Database::text(row, 1);
    std::string config = Database::blob(row, 2);
    bool whole = for_each_protobuf_field(config, [&](const ProtobufField& field) {
      // Protobuf may omit a field that has its default value, so a config without field 1 leaves
      // cloze false. Number and wire kind are both tested, and other fields are passed over.
      if (field.number == 1 && !field.is_bytes) type.cloze = field.varint == 1;
    });
    if (!whole) database.fail("the note type \"" + type.name + "\" has a malformed config");
  });
  // The query's order puts the names in field order, so there is no sort afterwards as there is
  // for JSON; without "ord" in it, names and note fields would no longer match by place.
  database.each_row("select ntid, name from fields order by ntid, ord", [&](sqlite3_stmt* row) {
    collection.note_types[Database::integer(row, 0)].field_names.push_back(Database::text(row, 1));
  });
  database.each_row(
      "select ntid, ord, name, config from templates order by ntid, ord", [&](sqlite3_stmt* row) {
        CardTemplate made;
        made.ord = static_cast<int>(Database::integer(row, 1));
        made.name = Database::text(row, 2);
        std::string config = Database::blob(row, 3);
        bool whole = for_each_protobuf_field(config, [&](const ProtobufField& field) {
          // The two formats are fields 1 and 2, copied out of the config. One that is absent stays
          // an empty string.
          if (field.number == 1 && field.is_bytes) made.question_format = field.bytes;
          if (field.number == 2 && field.is_bytes) made.answer_format = field.bytes;
        });
        if (!whole) database.fail("the template \"" + made.name + "\" has a malformed config");
        collection.note_types[Database::integer(row, 0)].templates.push_back(std::move(made));
      });
  database.each_row("select id, name from decks", [&](sqlite3_stmt* row) {
    std::string name = Database::text(row, 1);
    std::string joined;
    // Deck levels are separated by the byte 0x1F here: "A", 0x1F, "B" becomes "A::B", the form the
    // rest of the collection uses.
    for (char c : name) {
      if (c == '\x1f') {
        joined += "::";
      } else {
        joined += c;
      }
    }
    collection.decks[Database::integer(row, 0)] = joined;
  });
}

// The note's fields, cut at the byte 0x1F.
std::vector<std::string> split_fields(const unsigned char* bytes, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(bytes), size);
  std::vector<std::string> fields;
  // There is one field more than there are separators, and empty ones are kept so that places do
  // not shift: "a", 0x1F, 0x1F, "b" gives "a", "" and "b". Empty text gives one empty field, and a
  // separator at the end gives an empty last one.
  for (std::size_t start = 0;;) {
    std::size_t end = text.find('\x1f', start);
    fields.emplace_back(text.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) return fields;
    start = end + 1;
  }
}

}  // namespace

PackageCollection read_package_collection(const std::string& path, const std::string& member) {
  Database database(path, member);
  PackageCollection collection;
  std::set<std::string> tables = database.tables();
  for (const char* table : {"col", "notes", "cards"}) {
    if (tables.count(table) == 0) database.fail(std::string("it has no table ") + table);
  }
  // Tells an empty col from one that says 0: without the flag, schema would keep its default 0 and
  // the JSON way would be taken.
  bool one_row = false;
  database.each_row("select ver from col", [&](sqlite3_stmt* row) {
    collection.schema = static_cast<int>(Database::integer(row, 0));
    one_row = true;
  });
  if (!one_row) database.fail("its table col is empty");
  // Schema 11 goes to the JSON columns and 18 to the tables; the split lies at 15.
  if (collection.schema < kFirstTableSchema) {
    read_json_schema(database, collection);
  } else {
    read_table_schema(database, collection);
  }
  // A note's fields are measured before they are copied: fields of a gigabyte are refused as
  // SQLite holds them, once.
  database.each_row("select id, mid, tags, flds from notes order by id", [&](sqlite3_stmt* row) {
    PackageNote note;
    note.id = Database::integer(row, 0);
    note.note_type = Database::integer(row, 1);
    note.tags = Database::text(row, 2);
    // Points into SQLite's own memory for this row, so it is measured and split before the next
    // step.
    const unsigned char* fields = sqlite3_column_text(row, 3);
    auto size = static_cast<std::size_t>(sqlite3_column_bytes(row, 3));
    // Exactly 16 MB is accepted. The message counts whole megabytes, rounded down: 40000000 bytes
    // are reported as 38 MB. It is thrown here and not through fail, whose words would call the
    // database damaged.
    if (size > kMostNoteBytes) {
      throw FileRefused({0, 0}, member + ": note " + std::to_string(note.id) + " holds " +
                                    std::to_string(size >> 20) + " MB of fields, more than the " +
                                    std::to_string(kMostNoteBytes >> 20) +
                                    " MB memora-import reads of one note");
    }
    // NULL leaves the note with no fields at all, whereas empty text gives it one empty field.
    if (fields) note.fields = split_fields(fields, size);
    collection.notes.push_back(std::move(note));
  });
  database.each_row("select id, nid, did, odid, ord, type, queue from cards",
                    [&](sqlite3_stmt* row) {
                      PackageCard card;
                      // The column numbers follow the order of the select list, so a column added
                      // to or moved in the query has to be changed here too.
                      card.id = Database::integer(row, 0);
                      card.note = Database::integer(row, 1);
                      card.deck = Database::integer(row, 2);
                      card.original_deck = Database::integer(row, 3);
                      card.ord = static_cast<int>(Database::integer(row, 4));
                      card.type = static_cast<int>(Database::integer(row, 5));
                      card.queue = static_cast<int>(Database::integer(row, 6));
                      collection.cards.push_back(card);
                    });
  // The review history is optional: a package without this table gives a collection with no
  // reviews and is not refused.
  if (tables.count("revlog") > 0) {
    database.each_row("select id, cid, ease, ivl, factor, time, type from revlog order by cid, id",
                      [&](sqlite3_stmt* row) {
                        PackageReview review;
                        // The row's id is the time of the review, so the order by cid, then id,
                        // puts each card's reviews together, oldest first.
                        review.time = Database::integer(row, 0);
                        review.card = Database::integer(row, 1);
                        review.ease = static_cast<int>(Database::integer(row, 2));
                        review.interval = Database::integer(row, 3);
                        review.factor = Database::integer(row, 4);
                        review.answer_ms = Database::integer(row, 5);
                        review.type = static_cast<int>(Database::integer(row, 6));
                        collection.reviews.push_back(review);
                      });
  }
  return collection;
}

}  // namespace memora::import
