#pragma once
// The statement builder: column/value pairs turned into the text of an
// INSERT, an UPDATE or a VALUES list, a WHERE fragment from a list of values,
// and the two statement forms that differ on Oracle.
//
// The pending pairs of the statement being built live in one program-wide
// list, gCamposSQL: the first pair of a statement restarts it, each further
// pair is added at its end, and building the statement resets it.
//
// Every value reaches the text through SQLValue: a text value keeps its
// apostrophes, doubled, so "D'Angelo" is stored as D'Angelo and a value can
// never end its literal early. A date reaches it as the database object's
// date literal, never in the workstation's format.
#include "platform/ado/recordset.h"
#include "platform/vb/value.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace db {

// A pair of texts: a column name and its value as they go into a statement
// (a quoted text, a number, a date literal or the word "Null"); the document
// grid's totals by group use the same record.
struct CampoValor {
    QString Campo;
    QString Valor;
    friend bool operator==(const CampoValor&, const CampoValor&) = default;
};

// A dynamic array as the program's modules keep them: it starts unallocated,
// ReDim gives it elements 0..ultimo, and any access to an element of an
// unallocated array, or outside 0..UBound, raises error 9 (subscript out of
// range), which reaches the caller.
class ArregloCampoValor {
public:
    bool asignado() const { return asignado_; }
    // Fresh elements 0..ultimo, all empty. ultimo < 0 raises error 9.
    void ReDim(int ultimo);
    // Elements 0..ultimo keeping the present ones; on an unallocated array it
    // behaves as ReDim. ultimo < 0 raises error 9.
    void ReDimPreserve(int ultimo);
    // Back to unallocated.
    void Erase();
    // Index of the last element; error 9 when unallocated.
    int UBound() const;
    int LBound() const;
    // Element i; error 9 when unallocated or out of range.
    CampoValor& operator[](int i);
    const CampoValor& operator[](int i) const;

private:
    void compruebaIndice(int i) const;
    std::vector<CampoValor> elementos_;
    bool asignado_ = false;
};

// The pairs of the statement being built (one statement at a time).
extern ArregloCampoValor gCamposSQL;

// Adds one pair to gCamposSQL; `primero` restarts the list as one empty
// element first, otherwise the list grows by one (error 9 when it was never
// dimensioned or was emptied by ArmaListaValues). The value "NULL" in any
// case, also written between apostrophes, becomes the SQL null "Null";
// anything else becomes SQLValue(valor, tipo): "'" a quoted text, "@" a
// number.
void AgregaCampoSQL(const QString& campo, const QString& valor, const QString& tipo, bool primero);

// The value text that AgregaCampoSegunTipo puts in a pair for a column of
// the given ADO type and defined size: a blank text is the null, a short
// text (under 30) takes its code's stored form, a longer one is trimmed;
// numbers and amounts go as numbers; a Boolean is '1' or '0' by the lenient
// yes/no reading; a date column gets the date literal, or the null for a
// value that is no date.
QString valorSegunTipo(int tipoAdo, long tamanoDefinido, const QString& valor);

// Whether the running program is the suite's technicians program, whose
// column "RutaImagen" is stored as "Fotografia".
bool esProgramaTecnicos();

// Adds one pair quoted by the type of the column `campo` of `rs` (an open
// recordset on the target table). The brackets of `campo` are removed, in the
// caller's variable too. A column that `rs` lacks raises the data-access
// error 3265.
void AgregaCampoSegunTipo(const ado::Recordset& rs, QString& campo, const QString& valor, bool primero);

// Appends to `script` the INSERT (or, with `esUpdate`, the UPDATE) of the
// pairs, followed by one empty element. An UPDATE condition without the word
// "where" (any case, anywhere) is given " WHERE " in front, in the caller's
// variable too. Unless `conservarPares`, the pairs become one empty element.
//   INSERT INTO T (A,B) VALUES ('x',2)
//   UPDATE T SET A = 'x',B = 2  WHERE Id = 1
void ArmaSentenciaSQL(ArregloCampoValor& pares, QStringList& script, const QString& tabla, bool esUpdate,
                      QString& condicion, bool conservarPares = false);
void ArmaSentenciaSQL(ArregloCampoValor& pares, QStringList& script, const QString& tabla, bool esUpdate,
                      const QString& condicion = {}, bool conservarPares = false);

// Appends "(A,B) VALUES ('x',2)" to `texto`; with `borrarPares` the pairs are
// then emptied completely (no element left).
void ArmaListaValues(QString& texto, ArregloCampoValor& pares, bool borrarPares);

// campo + operador + comilla + value + comilla for element 0 and each further
// element (with `conector` before it; blank ones skipped with
// `omitirVacios`), then conector + campo + " is null " when `incluirNulos`
// holds true (Empty or Null count as false). Nothing else is added: the
// caller brings the blanks and the parentheses. Any failure, an empty list
// first of all, gives "1=1".
//   (" idarticulo ", "=", {A, B}, " OR ", "'")  ->  " idarticulo ='A' OR  idarticulo ='B'"
// The caller names the quote; a value's own quotes are doubled
// ({O'Brien}, "'" -> 'O''Brien'), so no value ends its literal early.
QString ArmaCondicionLista(const QString& campo, const QString& operador, const QStringList& listaValores,
                           const QString& conector, const QString& comilla,
                           const vb::Value& incluirNulos = {}, bool omitirVacios = false);

// The statement adapted to Oracle when the connection text `conexion` opens
// Oracle (its provider is Oracle's), else unchanged. A one-word text "LEN" becomes
// "LENGTH"; "SELECT TOP n * FROM T" becomes "SELECT  *  FROM T WHERE ROWNUM
// <=  n " (with " AND ROWNUM <= " when the text already has a WHERE). A
// "top " that no "*" follows raises error 5.
QString AdaptaSQLPlataforma(const QString& texto, const QString& conexion);
// The same for the main database object's connection text.
QString AdaptaSQLPlataforma(const QString& texto);

} // namespace db
