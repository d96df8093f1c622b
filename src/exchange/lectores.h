#pragma once
// The line layouts of the collectors' count files, as pure splitters: a line
// of text in, a code, a sign and a quantity text out. No database, no file.
//
// Every splitter says whether its line can be counted. A line that gives no
// code, or no quantity that reads as a number, is never counted under
// another line's values: the import lists such lines with their numbers
// and refuses the file, so the user fixes it in one pass. An empty line
// (blanks only) is skipped and counted apart.
#include <QString>

namespace exchange {

struct LineaConteo {
    enum Estado {
        Valida,          // code and quantity present
        Vacia,           // nothing but blanks: skipped
        SinCodigo,       // no code
        SinCantidad,     // no quantity, or one that is not a number
        SinSeparador,    // no field separator (delimited layouts)
        SoloCodigo,      // layout "C": a code whose quantity only the article finder gives
    };
    Estado estado = Vacia;
    QString codigo;      // normalised as the layout says
    QString signo;       // "+" for a positive count
    QString cantidad;    // as the layout gives it, for TextoANumero

    bool valida() const { return estado == Valida; }
    bool positiva() const { return signo.compare(QLatin1String("+"), Qt::CaseInsensitive) == 0; }
};

// Spanish text of a state that keeps a line out, for the report to the user.
QString motivoLinea(const LineaConteo& l);

// Whether a quantity text reads as a number: optional sign, digits, one
// decimal mark ("," or "."), blanks around.
bool esCantidad(const QString& texto);

// The number of a quantity text exactly as TextoANumero reads it (amounts
// of four decimals), plain whole numbers read without the general reader.
double numeroDeCantidad(const QString& texto);

// Symbol: columns 1-14 code (two leading zeros dropped, else the first
// character; the GS1 check digit appended), 15 sign, 17-23 whole part and
// 24-26 thousandths of the quantity.
LineaConteo separaSymbol(const QString& linea);

// PSion: columns 2-13 code (check digit appended, then trimmed), 16-25
// quantity; no sign (always positive unless the quantity reads negative).
LineaConteo separaPSion(const QString& linea);

// Unitech basic: quantity "+" code, else code "," quantity; the separator
// is its first occurrence.
LineaConteo separaUnitechBasico(const QString& linea);

// s.o.s: columns 2-7 the article's internal id (trimmed), 43-50 the
// quantity read the lenient way (blanks ignored, "." the decimal point,
// reading stops at the first other character: "-12,50" is -12). A negative
// quantity gives the sign "-" and its absolute value. A quantity field that
// does not begin with a number is not a quantity.
LineaConteo separaSos(const QString& linea);

// Unitech: columns 1-14 code (trimmed; under 13 characters right-aligned in
// 13 with zeros), 15 sign ("+" positive, anything else negative), 16-23
// whole part and 24-26 thousandths of the quantity.
LineaConteo separaUnitech(const QString& linea);

// Layout of the general delimited files, from the setting "ImportaMov".
enum class Disposicion { CDC, CC, CCD, C };
struct FormatoImportacion {
    QString texto;          // the setting's trimmed text, or the label that replaced it
    Disposicion disposicion = Disposicion::CDC;
    QString separador;      // "\t", ",", "+", ";" or "" (layout C)
};
// Reads the setting text (already fetched) and names the layout: one of
// seven labels compared without case; any other text gives "CDC" with Tab.
FormatoImportacion formatoImportacion(const QString& valorSetting);
// The labels in the order of the settings list.
QStringList etiquetasFormatoImportacion();

// General delimited line in the run's layout. Fields are cleaned of
// apostrophes, quotes and control characters; a one-field line is read as
// quantity "+" code, a "," standing for the "+".
LineaConteo separaGeneral(const QString& linea, const FormatoImportacion& formato);

// The second lookup's code: a code under 14 characters right-aligned in 14
// with zeros (blanks inside it too); `respetaBalanza` keeps a 13-character
// code that begins with "2" (a scale barcode) as it is, trimmed.
QString codigoRelleno14(const QString& codigo, bool respetaBalanza);

} // namespace exchange
