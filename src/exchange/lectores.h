#pragma once
// The line layouts of the collectors' count files, as pure splitters: a line
// of text in, a code, a sign and a quantity text out. No database, no file.
//
// Every splitter says whether its line can be counted. A line that gives no
// code, or no quantity that reads as a number, is never counted under
// another line's values: the import lists such lines with their numbers
// and refuses the file, so the user fixes it in one pass. An empty line
// (blanks only) is skipped and counted apart.
//
// Nothing a file holds is taken beyond what the sheet can store: a quantity
// out of the range of the stored amounts, a code with control characters or
// a line longer than any layout writes is a line that cannot be counted,
// named like the others. A code longer than the article code column (a
// GS1-128 label) is read like any other: no article has it. A refused line
// is named with its fields as they stand in it.
#include <QByteArray>
#include <QString>

class QIODevice;

namespace exchange {

class HuellaSha256;

struct LineaConteo {
    enum Estado {
        Valida,          // code and quantity present
        Vacia,           // nothing but blanks: skipped
        SinCodigo,       // no code
        SinCantidad,     // no quantity, or one that is not a number
        SinSeparador,    // no field separator (delimited layouts)
        SoloCodigo,      // layout "C": a code whose quantity only the article finder gives
        CodigoNoValido,  // control characters (a NUL, ...) inside the code
        FueraDeRango,    // a quantity beyond the amounts a sheet stores
        LineaLarga,      // longer than any layout writes: not read at all
        Ilegible,        // the line raised an error while read (`cantidad` says which)
        SinSigno,        // a sign column that holds neither "+" nor "-" (`signo` holds it)
        CamposDeMas,     // a comma-separated line with a field past its layout's (a decimal
                         // comma, a comma in a description): `cantidad` holds the line from
                         // its quantity field on
    };
    Estado estado = Vacia;
    QString codigo;      // normalised as the layout says
    QString signo;       // "+" for a positive count, "-" for a negative one
    QString cantidad;    // as the layout gives it, for TextoANumero; the field as it
                         // stands in the line when the line is refused
    QString leido;       // the code as the line holds it (trimmed) where the layout
                         // filled it beyond reading it; empty otherwise

    bool valida() const { return estado == Valida; }
    bool positiva() const { return signo.compare(QLatin1String("+"), Qt::CaseInsensitive) == 0; }
};

// Spanish text of a state that keeps a line out, for the report to the user.
QString motivoLinea(const LineaConteo& l);

// The article code column's width: a longer code is not looked up in the
// articles (only the article finder may read a prefix off it).
inline constexpr qsizetype kLargoMaximoCodigo = 25;
// The longest line read: the fixed layouts write some fifty characters and
// the delimited ones a code, a description and a quantity.
inline constexpr qsizetype kLargoMaximoLinea = 1024;
// Whole digits a quantity may have (the sheet's amounts hold fourteen),
// and the first amount beyond them.
inline constexpr qsizetype kDigitosEnterosCantidad = 14;
inline constexpr double kLimiteCantidad = 1e14;

// Reads a count file line by line from a device, holding one line at most:
// an over-long line is skipped to its end without being kept. CR LF, LF and
// a lone CR end a line; a last line without an end is read. The text is
// Windows-1252, or UTF-8 when the file begins with the UTF-8 byte-order mark
// (the mark itself is no part of the first line).
class LectorLineasConteo {
public:
    explicit LectorLineasConteo(QIODevice& origen);
    // The next line in `linea`; false at the end of the file. `larga` is
    // true for a line of more than kLargoMaximoLinea bytes (`linea` is then
    // empty).
    bool siguiente(QString& linea, bool& larga);
    // True when the device reported a read error (the lines given so far
    // are not the whole file).
    bool fallo() const { return fallo_; }
    // Every byte read from the device is also added to `h` (null: none).
    void sumaEn(HuellaSha256* h) { huella_ = h; }

private:
    bool llena();
    void decodifica(const char* d, qsizetype n, QString& linea) const;

    QIODevice& origen_;
    QByteArray buf_;
    qsizetype pos_ = 0;
    bool fin_ = false;
    bool fallo_ = false;
    bool primera_ = true;
    bool utf8_ = false;
    bool saltaLf_ = false;   // the last line ended in a CR at the buffer's end
    HuellaSha256* huella_ = nullptr;
};

// Whether a quantity text reads as a number: optional sign, digits, one
// decimal mark ("," or "."), blanks around.
bool esCantidad(const QString& texto);
// Whether a quantity text (one that esCantidad accepts) has no more than
// kDigitosEnterosCantidad whole digits, leading zeros aside.
bool cantidadEnRango(const QString& texto);

// The number of a quantity text exactly as TextoANumero reads it (amounts
// of four decimals), plain whole numbers read without the general reader.
double numeroDeCantidad(const QString& texto);

// Symbol: columns 1-14 code (two leading zeros dropped, else the first
// character; the GS1 check digit appended), 15 sign ("+" or "-"; any other
// character, a blank too, keeps the line out rather than count it with a
// sign the collector never wrote), 17-23 whole part and 24-26 thousandths
// of the quantity.
LineaConteo separaSymbol(const QString& linea);

// PSion: columns 2-13 code (check digit appended, then trimmed), 16-25
// quantity; no sign (always positive unless the quantity reads negative).
LineaConteo separaPSion(const QString& linea);

// Unitech basic: quantity "+" code, else code "," quantity; the separator
// is its first occurrence.
LineaConteo separaUnitechBasico(const QString& linea);

// The plainest Unitech basic line, a count of one to nine digits, "+" and a
// code of one to kLargoMaximoCodigo letters and digits, read without
// building any text: true with the code (a view of the line) and the count,
// exactly as separaUnitechBasico and numeroDeCantidad read that line; false
// for any other line, which separaUnitechBasico reads.
bool separaUnitechBasicoSimple(QStringView linea, QStringView& codigo, double& cantidad);

// s.o.s: columns 2-7 the article's internal id (trimmed), 43-50 the
// quantity as written: blanks ignored, an optional sign, digits with one
// decimal mark ("," or "."), and an exponent as Val takes it ("1E3"); a
// number that overflows is out of range. A negative quantity gives the sign
// "-" and its absolute value. A field that holds anything else ("12,5,0",
// "7 u") is not a quantity: a count is never cut short where the reading
// would stop.
LineaConteo separaSos(const QString& linea);

// Unitech: columns 1-14 code (trimmed; under 13 characters right-aligned in
// 13 with zeros, the code as read then kept in `leido`), 15 sign ("+" or
// "-", as in the Symbol layout), 16-23 whole part and 24-26 thousandths of
// the quantity.
LineaConteo separaUnitech(const QString& linea);
// The Unitech code as looked up first: the code as read, right-aligned in 13
// with zeros when shorter (and not empty).
QString codigoUnitech(const QString& leido);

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
// quantity "+" code, a "," standing for the "+". In the layouts separated by
// ",", a line with a field past the layout's that is not blank is kept out
// (the comma may be a decimal mark): its count is never cut. Elsewhere the
// fields past the layout's are not read.
LineaConteo separaGeneral(const QString& linea, const FormatoImportacion& formato);

// The second lookup's code: a code under 14 characters right-aligned in 14
// with zeros (blanks inside it too); `respetaBalanza` keeps a 13-character
// code that begins with "2" (a scale barcode) as it is, trimmed.
QString codigoRelleno14(const QString& codigo, bool respetaBalanza);

} // namespace exchange
