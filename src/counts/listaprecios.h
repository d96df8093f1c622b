#pragma once
// Price-list scripts of the count-sheet window: choosing a price-list file,
// checking a price-list script and storing it in V_TA_SCRIPT.
//
// A script is one SELECT over the price view "V_MA_PRECIOS" and the work
// table "TMP_REPCAR": the check accepts that form and nothing else (it does
// not look for bad words), so a script can neither write nor reach other
// objects of the database.
#include <QString>

#include <utility>
#include <vector>

namespace counts {

inline constexpr char kFiltroArchivoLista[] = "Archivos de Listas *.mdb *.xls|*.mdb;*.xls";

// What the check found: when refused, the message to show and the part of
// the script to select (0-based start and length).
struct RevisionScript {
    bool valido = true;
    QString mensaje;
    int inicio = 0;
    int largo = 0;
};

// A table or view of the database: its name and type ("TABLE", "VIEW", …).
using ObjetoBase = std::pair<QString, QString>;

// Checks the script against the database's objects (in the order the
// schema gives them). Pure: shows nothing.
RevisionScript revisaScriptLista(const QString& sql, const std::vector<ObjetoBase>& objetos);

// The tables and views of the main connection (its table schema rowset).
std::vector<ObjetoBase> objetosDeLaBase();

// The check with its message ("ATENCIÓN", critical icon) when refused; the
// window then selects `revision->inicio`/`largo` in its script field.
bool ValidaScriptSQL(const QString& sql, RevisionScript* revision = nullptr);

// Stores the script of list `idLista` (4-character code form) and type
// `tipo`: a new row, or the existing one overwritten. Checks the script
// first; failures go to the error dialog (4 retry, 5 go on, else leave).
// True when the row was stored and the user told so.
bool GrabaScriptLista(const QString& idLista, const QString& tipo, const QString& sql);

// The statement of the stored row of a list.
QString sqlScriptLista(const QString& idLista, const QString& tipo);

// The file dialog for a price-list file; a cancelled dialog gives `actual`
// back.
QString SeleccionaArchivoLista(const QString& actual);

} // namespace counts
