// Serial, lot, size and position lists of a document line: items separated
// by "|", written by the entry windows as "|A|B|C|". The members keep no
// state; each reads the list it is given.
#include "documents/clscmncptes.h"

#include "db/dbdll.h"
#include "db/errordialogs.h"
#include "platform/companion/globales.h"
#include "platform/core/steps.h"
#include "platform/vb/text.h"

namespace documents {

namespace {

// Closes an item as well as parting it from the next, which is why the walkers below look for the
// separator that ends each item.
const QChar kSeparadorLista = QLatin1Char('|');
// InsertaCHR255 puts this mark before separators and ExtraeSerieLoteConValor takes it out again,
// so both must use the same character.
const QChar kMarcaLista = QChar(0xFF);

// The list trimmed and without one leading separator.
QString cuerpoLista(const QString& lista) {
    // Trimmed first, so blanks before the opening separator do not hide it. Only one separator
    // goes: "|A|B|" becomes "A|B|", while "||B|" becomes "|B|" and keeps its empty first item.
    QString t = vb::Trim(lista);
    if (t.startsWith(kSeparadorLista))
        t.remove(0, 1);
    return t;
}

bool igualesListas(const QString& a, const QString& b) {
    return vb::Trim(a).compare(vb::Trim(b), Qt::CaseInsensitive) == 0;
}

// The items of a list that holds separators, each up to its "|", stopping
// when the rest is blank; a last item without its separator is not taken.
QStringList itemsConSeparador(QString t) {
    QStringList items;
    for (;;) {
        const qsizetype p = t.indexOf(kSeparadorLista);
        if (p < 0)
            break;
        items << t.left(p);
        t = t.mid(p + 1);
        // Only a blank rest ends the walk. An empty item in the middle is kept, so "A||B|" gives
        // "A", "" and "B" and later items hold their positions.
        if (vb::Trim(t).isEmpty())
            break;
    }
    return items;
}

} // namespace

// The result ends with one empty slot after the items: "|A|B|" gives {"A", "B", ""} and an empty
// list gives {""}. Callers rely on that slot when they count with size() - 1.
void ClsCmnCptes::DescomponeSerieLote(const QString& Serie_Lote, QStringList& arreglo) const {
    arreglo = QStringList{QString()};
    QString t = cuerpoLista(Serie_Lote);
    if (!t.contains(kSeparadorLista)) {
        if (!t.isEmpty())
            arreglo = QStringList{vb::Trim(t), QString()};
        return;
    }
    // Closes an unfinished last item, which itemsConSeparador would otherwise drop: "A|B" is read
    // as "A|B|".
    if (t.size() > 1 && !t.endsWith(kSeparadorLista))
        t += kSeparadorLista;
    for (const QString& item : itemsConSeparador(t)) {
        // Fills the open slot, then opens the next one, so the array goes from {""} to {"A", ""}
        // to {"A", "B", ""}.
        arreglo.last() = vb::Trim(item);
        arreglo << QString();
    }
}

qint32 ClsCmnCptes::Cantidad_Series_Lotes(const QString& Pipes) const {
    if (Pipes.isEmpty())
        return 0;
    QStringList a;
    DescomponeSerieLote(Pipes, a);
    // Leaves out the closing empty slot. Repeated and empty items do count: "|A||A|" gives 3.
    return qint32(a.size() - 1);
}

// Joins the distinct items, each after a space, in the spelling met first: "|A|b|a|" gives " A b".
// A lone item without its closing separator gives an empty text.
QString ClsCmnCptes::StrSerieLote(const QString& Serie_Lote) const {
    const QString t = cuerpoLista(Serie_Lote);
    if (!t.contains(kSeparadorLista))
        return {};
    QString resultado;
    QStringList tomados;
    for (const QString& item : itemsConSeparador(t)) {
        const QString limpio = vb::Trim(item);
        if (limpio.isEmpty())
            continue;
        bool visto = false;
        for (const QString& previo : tomados)
            visto = visto || igualesListas(previo, limpio);
        if (!visto) {
            tomados << limpio;
            resultado += QLatin1Char(' ') + limpio;
        }
    }
    return resultado;
}

// Positions start at 1, and one outside the list gives an empty text. The item comes back
// untrimmed, unlike those of DescomponeSerieLote.
QString ClsCmnCptes::ExtraeSerieLote(const QString& Serie_Lote, qint16 QuePosicion) const {
    QString t = cuerpoLista(Serie_Lote);
    // Closes only a lone item. In "|A|B" the list already holds a separator, so "B" stays unclosed
    // and position 2 gives an empty text.
    if (!t.isEmpty() && !t.contains(kSeparadorLista))
        t += kSeparadorLista;
    const QStringList items = itemsConSeparador(t);
    if (QuePosicion < 1 || QuePosicion > items.size())
        return {};
    return items.at(QuePosicion - 1);
}

// Gives the position, from 1, of the first match ignoring case and outer blanks. A miss gives one
// past the last item, so "C" in "|A|B|" returns 3 and a caller must compare the result with the
// item count. 0 means the list had no separator to walk.
qint32 ClsCmnCptes::Busca_Lotes_Series(const QString& PipeSeriesLotes, const QString& QueSerieLote) const {
    QString t = cuerpoLista(PipeSeriesLotes);
    if (!t.contains(kSeparadorLista))
        return 0;
    // A last item without its separator is still compared, so the search
    // always ends.
    qint32 posicion = 1;
    for (;;) {
        const qsizetype p = t.indexOf(kSeparadorLista);
        const QString item = p < 0 ? t : t.left(p);
        if (igualesListas(item, QueSerieLote))
            return posicion;
        if (p < 0)
            return posicion + 1;
        t = t.mid(p + 1);
        if (vb::Trim(t).isEmpty())
            return posicion + 1;
        ++posicion;
    }
}

qint32 ClsCmnCptes::Cuenta_Series_Lotes(const QString& PipeSeries, const QString& PIPELotes, bool SinConsolidar) const {
    // Most lines a posting reads have neither: nothing to count.
    if (PipeSeries.isEmpty() && PIPELotes.isEmpty())
        return 0;
    QStringList series, lotes;
    DescomponeSerieLote(PipeSeries, series);
    DescomponeSerieLote(PIPELotes, lotes);
    // Lots are not counted when serials are present.
    if (!PipeSeries.isEmpty())
        lotes = QStringList(series.size(), QString());
    else if (!PIPELotes.isEmpty())
        series = QStringList(lotes.size(), QString());
    // Counts every item, repeated or empty: "|A|a|B|" gives 3 here and 2 when consolidated below.
    if (SinConsolidar)
        return qint32(series.size() - 1);
    QStringList contadas;
    for (qsizetype i = 0; i < series.size(); ++i) {
        const QString lote = i < lotes.size() ? lotes.at(i) : QString();
        const QString clave = vb::Trim(series.at(i)) + kSeparadorLista + vb::Trim(lote);
        // With the separator taken out, a pair with no serial and no lot is blank. This skips
        // empty items and also the closing slot of the arrays.
        if (vb::Trim(QString(clave).remove(kSeparadorLista)).isEmpty())
            continue;
        bool vista = false;
        for (const QString& c : contadas)
            vista = vista || c.compare(clave, Qt::CaseInsensitive) == 0;
        if (!vista)
            contadas << clave;
    }
    return qint32(contadas.size());
}

// Splits "|P1*5|P2*3|" into positions {"P1", "P2", ""} and quantities {"5", "3", ""}, matched by
// index. A position list without a closing separator leaves both arrays at {""}.
void ClsCmnCptes::DescomponePosicionCantidadLote(const QString& Posicion_Lote, const QString& PIPELotes,
                                                 QStringList& ArrPosiciones, QStringList& ArrCantidades,
                                                 QStringList& ArrLote) const {
    ArrPosiciones = QStringList{QString()};
    ArrCantidades = QStringList{QString()};
    ArrLote = QStringList{QString()};
    const QString t = cuerpoLista(Posicion_Lote);
    if (t.contains(kSeparadorLista)) {
        ArrPosiciones.clear();
        for (const QString& item : itemsConSeparador(t))
            ArrPosiciones << vb::Trim(item);
        ArrPosiciones << QString();
    }
    db::DB_Dll& base = db::gBaseDatos();
    const core::ErrorAnswer dialogo = [&base](const core::VbError& e) {
        return base.TratamientoErrores(e, db::EstiloErrorPorDefecto, QStringLiteral("DescomponePosicionCantidadLote"));
    };
    std::vector<core::Step> pasos;
    for (qsizetype i = 0; i + 1 < ArrPosiciones.size(); ++i) {
        // The steps run after this loop has ended, so i is captured by value. The arrays can go by
        // reference because runSteps is called before the method returns.
        pasos.push_back([&, i] {
            const QString item = ArrPosiciones.at(i);
            const qsizetype estrella = item.indexOf(QLatin1Char('*'));
            // Thrown before either array is changed, so the step leaves the item as it found it.
            if (estrella < 0)
                throw core::VbError(5, QStringLiteral("La posición \"%1\" no indica su cantidad (posición*cantidad)")
                                           .arg(item));
            ArrPosiciones[i] = item.left(estrella);
            ArrCantidades.last() = item.mid(estrella + 1);
            ArrCantidades << QString();
        });
    }
    pasos.push_back([&] { DescomponeSerieLote(PIPELotes, ArrLote); });
    core::runSteps(pasos, dialogo);
}

// Returns the lot at the index of the first entry in Serie whose number is above zero: "|0|2|"
// with "|L1|L2|" gives "L2". Both arguments are changed for the caller, since the marks are
// removed from them.
QString ClsCmnCptes::ExtraeSerieLoteConValor(QString& Serie, QString& Lote) const {
    Lote.remove(kMarcaLista);
    Serie.remove(kMarcaLista);
    QStringList series, lotes;
    DescomponeSerieLote(Serie, series);
    DescomponeSerieLote(Lote, lotes);
    const vexalon2::Utiles& u = vexalon2::gUtiles();
    for (qsizetype i = 0; i < series.size(); ++i) {
        if (u.TextoANumero(vb::Trim(series.at(i))) > vb::Currency())
            return i < lotes.size() ? lotes.at(i) : QString();   // fewer lots than values: no lot
    }
    return {};
}

// Marks the end of each item, so even an empty one holds a character: "|A||" becomes "|A", mark,
// "|", mark, "|". The first character is dropped unseen and replaced by a separator, so the list
// must start with one.
QString ClsCmnCptes::InsertaCHR255(const QString& iPipe) const {
    QString resto = iPipe.mid(1);
    resto.replace(kSeparadorLista, QString(kMarcaLista) + kSeparadorLista);
    return QString(kSeparadorLista) + resto;
}

} // namespace documents
