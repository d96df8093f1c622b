// A loadable SQLite extension with what the embedded database's definitions
// name besides SQLite's own: the collation ci_as of its text columns and
// the length check sqlserver_fits of their CHECK constraints. (LIKE stays
// SQLite's own there, which ignores the case of unaccented letters only.) With it the sqlite3 shell (or any SQLite tool that loads
// extensions) can read, query and repair the database:
//
//     sqlite3 ~/.local/share/contarios/contalia.sqlite
//     sqlite> .load build/sqlite/libcontarios_ci_as
//
// The rules are the program's own (platform/sql/textrules.cpp, compiled into
// this library); only the registration is here, through the extension
// interface, so the library works in whichever SQLite loads it.
#include "platform/sql/textrules.h"

#include <sqlite3ext.h>
SQLITE_EXTENSION_INIT1

namespace {

int collate(void*, int la, const void* a, int lb, const void* b) {
    return sql::text::compare(QStringView(static_cast<const char16_t*>(a), la / 2),
                              QStringView(static_cast<const char16_t*>(b), lb / 2));
}

int collateUtf8(void*, int la, const void* a, int lb, const void* b) {
    return sql::text::compareUtf8(static_cast<const char*>(a), la, static_cast<const char*>(b), lb);
}

void fitsFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // The text first, then its byte count, as SQLite asks.
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    if (text && !sql::text::fitsUtf8(text, sqlite3_value_bytes(argv[0]), sqlite3_value_int64(argv[1]))) {
        sqlite3_result_error(ctx, "String or binary data would be truncated.", -1);
        sqlite3_result_error_code(ctx, SQLITE_CONSTRAINT_CHECK);
        return;
    }
    sqlite3_result_int(ctx, 1);
}

int install(sqlite3* db, char** errorText) {
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    // Both forms of the collation: SQLite takes the one of the database's encoding.
    int rc = sqlite3_create_collation_v2(db, "ci_as", SQLITE_UTF8, nullptr, collateUtf8, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_collation_v2(db, "ci_as", SQLITE_UTF16_ALIGNED, nullptr, collate, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function_v2(db, "sqlserver_fits", 2, flags, nullptr, fitsFn, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK && errorText)
        *errorText = sqlite3_mprintf("contarios_ci_as: %s", sqlite3_errmsg(db));
    return rc;
}

} // namespace

// The entry point SQLite derives from the library's name, and the generic one.
extern "C" __attribute__((visibility("default"))) int sqlite3_contarioscias_init(sqlite3* db, char** errorText,
                                                                                   const sqlite3_api_routines* api) {
    SQLITE_EXTENSION_INIT2(api);
    return install(db, errorText);
}

extern "C" __attribute__((visibility("default"))) int sqlite3_extension_init(sqlite3* db, char** errorText,
                                                                               const sqlite3_api_routines* api) {
    SQLITE_EXTENSION_INIT2(api);
    return install(db, errorText);
}
