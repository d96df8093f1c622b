// The "|"-separated serial, lot, size and position lists of a document line.
#include "documentos_fixture.h"

using namespace documentostest;

namespace {

// Pins how one ClsCmnCptes object reads texts whose items are separated by "|": splitting them
// into arrays, counting, finding and extracting items, and pairing positions with quantities and
// lots. Each test passes literals to the methods and compares what comes back; only the
// missing-quantity case also needs an answer queued in the fixture's ui_. The methods treat
// irregular lists differently, and the expectations hold those differences in place, so a change
// to one method must not be copied blindly to the others.
class ListasStock : public ConDocumentos {
protected:
    // Hands back the out parameter as a value. The array has an empty element after the last item,
    // so its size is the items plus one.
    QStringList arreglo(const QString& lista) const {
        QStringList a;
        doc_.DescomponeSerieLote(lista, a);
        return a;
    }
    documents::ClsCmnCptes doc_;
};

const QString kMarca255 = QString(QChar(0xFF));

TEST_F(ListasStock, ListaVacia) {
    EXPECT_EQ(doc_.StrSerieLote({}), QString());
    EXPECT_EQ(arreglo({}), QStringList{QString()});
    EXPECT_EQ(doc_.Cantidad_Series_Lotes({}), 0);
    EXPECT_EQ(doc_.Cuenta_Series_Lotes({}, {}, false), 0);
    EXPECT_EQ(doc_.Cuenta_Series_Lotes({}, {}, true), 0);
    // Positions start at 1; zero, negative or too high ones give an empty text, not an error.
    for (qint16 p : {qint16(-1), qint16(0), qint16(1), qint16(2)})
        EXPECT_EQ(doc_.ExtraeSerieLote({}, p), QString());
    EXPECT_EQ(doc_.Busca_Lotes_Series({}, QStringLiteral("A")), 0);
    EXPECT_EQ(doc_.InsertaCHR255({}), QStringLiteral("|"));
    QString serie, lote;
    EXPECT_EQ(doc_.ExtraeSerieLoteConValor(serie, lote), QString());
}

TEST_F(ListasStock, ListaConRepetidos) {
    const QString l = QStringLiteral("|A|B|A|");
    // Each distinct item is written once with a blank before it, so the second A adds nothing.
    EXPECT_EQ(doc_.StrSerieLote(l), QStringLiteral(" A B"));
    EXPECT_EQ(arreglo(l), (QStringList{"A", "B", "A", ""}));
    EXPECT_EQ(doc_.Cantidad_Series_Lotes(l), 3);
    // The last argument chooses what is counted: false gives the distinct items (A and B, 2), true
    // gives every item (3).
    EXPECT_EQ(doc_.Cuenta_Series_Lotes(l, {}, false), 2);
    EXPECT_EQ(doc_.Cuenta_Series_Lotes(l, {}, true), 3);
    // The search ignores case and answers the first match, so "a" gives 1 and not 3.
    EXPECT_EQ(doc_.Busca_Lotes_Series(l, QStringLiteral("a")), 1);
    EXPECT_EQ(doc_.Busca_Lotes_Series(l, QStringLiteral("B")), 2);
    // Absent: one past the last item, so above Cantidad_Series_Lotes.
    EXPECT_EQ(doc_.Busca_Lotes_Series(l, QStringLiteral("C")), 4);
    EXPECT_GT(doc_.Busca_Lotes_Series(l, QStringLiteral("C")), doc_.Cantidad_Series_Lotes(l));
    EXPECT_EQ(doc_.ExtraeSerieLote(l, 3), QStringLiteral("A"));
    EXPECT_EQ(doc_.ExtraeSerieLote(l, 4), QString());
}

TEST_F(ListasStock, FormasIrregulares) {
    // A single item without separators.
    EXPECT_EQ(arreglo(QStringLiteral("ABC")), (QStringList{"ABC", ""}));
    EXPECT_EQ(doc_.Cantidad_Series_Lotes(QStringLiteral("ABC")), 1);
    EXPECT_EQ(doc_.ExtraeSerieLote(QStringLiteral("ABC"), 1), QStringLiteral("ABC"));
    EXPECT_EQ(doc_.StrSerieLote(QStringLiteral("ABC")), QString());
    // A text without separators is answered 0, like the empty list, even when it equals the item
    // sought.
    EXPECT_EQ(doc_.Busca_Lotes_Series(QStringLiteral("ABC"), QStringLiteral("ABC")), 0);
    // The last item without its separator.
    EXPECT_EQ(arreglo(QStringLiteral("|A|B")), (QStringList{"A", "B", ""}));
    EXPECT_EQ(doc_.Cantidad_Series_Lotes(QStringLiteral("|A|B")), 2);
    EXPECT_EQ(doc_.StrSerieLote(QStringLiteral("|A|B")), QStringLiteral(" A"));
    // B has no closing separator, so it is counted but not extracted.
    EXPECT_EQ(doc_.ExtraeSerieLote(QStringLiteral("|A|B"), 2), QString());
    // Blanks around items: the array trims them, the extraction does not.
    EXPECT_EQ(arreglo(QStringLiteral("|A | B|")), (QStringList{"A", "B", ""}));
    EXPECT_EQ(doc_.ExtraeSerieLote(QStringLiteral("|A | B|"), 1), QStringLiteral("A "));
    // An empty item.
    EXPECT_EQ(arreglo(QStringLiteral("|A||B|")), (QStringList{"A", "", "B", ""}));
    // The empty item keeps its place in the array but is left out of this text.
    EXPECT_EQ(doc_.StrSerieLote(QStringLiteral("|A||B|")), QStringLiteral(" A B"));
    EXPECT_EQ(arreglo(QStringLiteral("||A|")), (QStringList{"", "A", ""}));
}

TEST_F(ListasStock, SeriesYLotesJuntos) {
    // When there are serials the lots are not added: the result is 2, not 3. The lots count only
    // when the serial list is empty.
    EXPECT_EQ(doc_.Cuenta_Series_Lotes(QStringLiteral("|S1|S2|"), QStringLiteral("|L1|L1|"), false), 2);
    EXPECT_EQ(doc_.Cuenta_Series_Lotes({}, QStringLiteral("|L1|L1|"), false), 1);
    EXPECT_EQ(doc_.Cuenta_Series_Lotes({}, QStringLiteral("|L1|L1|"), true), 2);
}

TEST_F(ListasStock, PosicionesConCantidad) {
    QStringList posiciones, cantidades, lotes;
    // Each item is cut at "*". The blank before it stays in "P2 ", and quantities remain text with
    // their decimal comma.
    doc_.DescomponePosicionCantidadLote(QStringLiteral("|P1*5|P2 *2,5|"), QStringLiteral("|L1|L2|"), posiciones,
                                        cantidades, lotes);
    EXPECT_EQ(posiciones, (QStringList{"P1", "P2 ", ""}));
    EXPECT_EQ(cantidades, (QStringList{"5", "2,5", ""}));
    EXPECT_EQ(lotes, (QStringList{"L1", "L2", ""}));
    doc_.DescomponePosicionCantidadLote(QStringLiteral("ABC"), {}, posiciones, cantidades, lotes);
    // The arrays still held the previous call's three elements; each call replaces them.
    EXPECT_EQ(posiciones, QStringList{QString()});
    EXPECT_EQ(cantidades, QStringList{QString()});

    // A position without its quantity is reported; ignoring it goes on.
    ui_->answer(ui::Ignore);
    doc_.DescomponePosicionCantidadLote(QStringLiteral("|P1|P2*3|"), {}, posiciones, cantidades, lotes);
    ASSERT_EQ(ui_->messages().size(), 1u);
    EXPECT_TRUE(ui_->messages().front().text.contains(QStringLiteral("P1")));
    // P1 stays among the positions but adds no quantity, so the 3 of P2 is at index 0 while P2 is
    // at index 1.
    EXPECT_EQ(posiciones, (QStringList{"P1", "P2", ""}));
    EXPECT_EQ(cantidades, (QStringList{"3", ""}));
}

TEST_F(ListasStock, ValorYMarca255) {
    QString valores = QStringLiteral("|0|3|"), lotes = QStringLiteral("|L1") + kMarca255 + QStringLiteral("|L2|");
    // The value 0 passes over the first lot; 3, in second place, selects L2.
    EXPECT_EQ(doc_.ExtraeSerieLoteConValor(valores, lotes), QStringLiteral("L2"));
    EXPECT_EQ(lotes, QStringLiteral("|L1|L2|"));   // the marker is gone from the caller's text
    QString sinLote = QStringLiteral("|0|3|"), uno = QStringLiteral("|L1|");
    // The nonzero value is second and there is only one lot, so nothing is answered.
    EXPECT_EQ(doc_.ExtraeSerieLoteConValor(sinLote, uno), QString());
    // The marker goes before every separator except the opening one.
    EXPECT_EQ(doc_.InsertaCHR255(QStringLiteral("|A|B|")),
              QStringLiteral("|A") + kMarca255 + QStringLiteral("|B") + kMarca255 + QStringLiteral("|"));
}

} // namespace
