#pragma once
// Restricted views: users who are not administrators read the suite's
// sensitive tables through views named "SS_" + table, put in place of the
// table name before a statement runs. A table written "@Admin_" + name is
// exempt, and the marker never reaches the server.
//
// Both rewrites touch the statement's own text only: string literals are
// values and stay as written, except a literal that defines a view
// ('CREATE VIEW …' / 'ALTER VIEW …' run later), whose text is rewritten as
// SQL with its own literals kept.
#include <QString>

namespace db {

struct RestrictedViewContext {
    bool esAdmin = false;                  // administrators read the tables themselves
    bool confidencialidadActiva = false;   // the database's "SS_CONFIDENCIALIDAD" is "SI"
    // The stock-card query and stock report programs read the depots table
    // itself; this program is neither, so its database object passes false.
    bool depotsUnrestricted = false;
};

// Every "@Admin_" outside literals removed, in any case.
QString removeAdminMarker(const QString& sql);

// The text to execute for `sql`. The table names are recognised only
// between fixed delimiters (a blank, "(", "," or "{" before; a blank or "."
// after) and replaced by the upper-case view name; everything else,
// "with(nolock)" included, stays as written.
QString SS_TSinonimos(const QString& sql, const RestrictedViewContext& ctx);

// The rewrite the statement runner applies before executing a text: only a
// script that drops and creates objects goes through the restricted views
// (and not when it deletes rows or carries a marker); every other text only
// loses its markers.
QString rewriteForExecution(const QString& sql, const RestrictedViewContext& ctx);

// Empty when the text holds "SET NOCOUNT" or "IF NOT EXIST" (any case),
// otherwise the text itself. Used to drop such statements from scripts.
QString EsSentenciaControl(const QString& sql);

} // namespace db
