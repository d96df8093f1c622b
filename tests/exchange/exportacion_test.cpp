// Collector load files written from the articles through the work table,
// on both engines.
#include "exchange/exportacion.h"
#include "intercambio_fixture.h"

#include "app/fechas.h"
#include "app/settings.h"
#include "db/quoting.h"

namespace {

using exchange::Colector;
using exchange::InformeExportacion;
using exchange::PedidoExportacion;

// Work rows are marked with user and computer joined by a bar, as in "ana|PC1". The request made
// here carries those two names, so the tests can tell this run's rows from those of another
// computer.
class ExportaColector : public intercambiotest::EnMotoresIntercambio {
protected:
    PedidoExportacion pedido(const QString& lista = QStringLiteral("Costo")) const {
        return {lista, QString(), QStringLiteral("ana"), QStringLiteral("PC1")};
    }
    long filasTrabajo(const QString& usuario) const {
        return long(numero(QStringLiteral("SELECT COUNT(*) FROM AUX_INTERFACE_INVENTARIO WHERE USUARIO = ") + q(usuario)));
    }
    // A sale list "0001" whose rows hold PRECIO1 as price and PRECIO2 as offer.
    void precio(const QString& id, const QString& p1, const QString& p2, const QString& desde, const QString& hasta) {
        // The id is quoted here but prices and dates go in as given, so callers pass SQL: a
        // number, NULL or a date literal. The list code is held right-aligned in four characters,
        // '   1'.
        bd_.exec(QStringLiteral("INSERT INTO V_MA_PRECIOS (IDLISTA, TIPOLISTA, IDARTICULO, PRECIO1, PRECIO2, "
                                "FHOFERTADESDE, FHOFERTAHASTA) VALUES ('   1', 'V', %1, %2, %3, %4, %5)")
                     .arg(q(id), p1, p2, desde, hasta));
    }
};

// Covers code, description and price formatting, the order of the lines, the articles left out and
// whose work rows are cleared.
TEST_P(ExportaColector, SymbolAlCostoOrdenadoYSoloLasFilasPropias) {
    if (!listo())
        return;
    // Inserted before A1 on purpose: the file must be sorted, not follow the order of the table.
    articulo(QStringLiteral("A2"), QStringLiteral("7790000000002"), QString(), QStringLiteral("ARROZ O'HARA"),
             QStringLiteral("10.5"));
    // Two barcodes give two lines. Each code loses its last digit and is padded with zeros to 14:
    // 1234567890128 becomes 00123456789012, and 11234567890125 becomes 01123456789012.
    articulo(QStringLiteral("A1"), QStringLiteral("1234567890128"), QStringLiteral("11234567890125"),
             QStringLiteral("JABON EN POLVO 800 GRS"), QStringLiteral("1234.5"));
    articulo(QStringLiteral("A3"), QStringLiteral("5550000000003"), QString(), QStringLiteral("SUSPENDIDO"),
             QStringLiteral("1"), QStringLiteral(", SUSPENDIDO"), QStringLiteral(", 1"));
    // Rows of another computer stay; rows left by an earlier run of this one go.
    bd_.exec(QStringLiteral("INSERT INTO AUX_INTERFACE_INVENTARIO (CODIGOBARRA, LINEA, INTERFACE, USUARIO) VALUES "
                            "('0', 'AJENA', 'SYMBOL', 'ana|PC2'), ('0', 'VIEJA', 'SYMBOL', 'ana|PC1')"));
    const QString destino = ruta(QStringLiteral("QV_Symbol"));
    ui_->answerFile(destino).answer(ui::OK);

    const InformeExportacion inf = exchange::ExportaColector(Colector::Symbol, pedido());

    EXPECT_EQ(inf.resultado, InformeExportacion::Generado);
    // The order is by code, so the two lines of A1 stand on either side of A2. Descriptions are
    // cut or padded to 20 characters, and prices are written in hundredths over 8 digits: 1234.5
    // gives 00123450. The suspended A3 has no line.
    EXPECT_EQ(contenido(destino), QByteArray("00123456789012JABON EN POLVO 800 G00123450\r\n"
                                             "00779000000000ARROZ O'HARA        00001050\r\n"
                                             "01123456789012JABON EN POLVO 800 G00123450\r\n"));
    // Both the leftover row VIEJA and the rows of this run are gone once the export ends.
    EXPECT_EQ(filasTrabajo(QStringLiteral("ana|PC1")), 0);
    EXPECT_EQ(filasTrabajo(QStringLiteral("ana|PC2")), 1);
    const auto& dialogos = ui_->shown();
    ASSERT_FALSE(dialogos.empty());
    EXPECT_EQ(dialogos.front().file.filter, QStringLiteral("Archivos de Texto|*.TXT"));
    EXPECT_EQ(dialogos.front().file.fileName, QStringLiteral("QV_Symbol"));
    const auto msgs = ui_->messages();
    ASSERT_EQ(msgs.size(), 1u);
    EXPECT_EQ(msgs[0].text, QStringLiteral("Proceso finalizado\r\nArchivo Generado en: ") + destino);
    EXPECT_EQ(msgs[0].title, QStringLiteral("Aviso al Usuario"));
    EXPECT_EQ(msgs[0].icon, ui::Icon::Information);
}

// Every writer whose filter finds no article says so: Symbol, PSion and
// Unitech before asking for a file, the general and Unitech basic writers
// after it, leaving the file chosen as it was.
TEST_P(ExportaColector, SinDatosLoDiceYNoTocaNingunArchivo) {
    if (!listo())
        return;
    // No file answer is queued for these three: they must find out that there is no data before
    // they open the dialog.
    for (const Colector c : {Colector::Symbol, Colector::PSion, Colector::Unitech}) {
        ui_->clear();
        ui_->answer(ui::OK);
        EXPECT_EQ(exchange::ExportaColector(c, pedido()).resultado, InformeExportacion::SinDatos);
        ASSERT_EQ(ui_->messages().size(), 1u);
        EXPECT_EQ(ui_->messages()[0].text, QStringLiteral("No hay datos con esos filtros\r\n "));
        EXPECT_TRUE(ui_->allAnswered());
    }
    for (const Colector c : {Colector::General, Colector::UnitechBasico}) {
        ui_->clear();
        const QString destino = ruta(QStringLiteral("CARGA_ANTERIOR.TXT"));
        // The chosen file already holds a load, so a writer that opened it for writing before
        // looking for data would be caught by the comparison below.
        escribe(destino, "7790000000001,UNO,0,0\r\n");
        ui_->answerFile(destino).answer(ui::OK);
        EXPECT_EQ(exchange::ExportaColector(c, pedido()).resultado, InformeExportacion::SinDatos);
        ASSERT_EQ(ui_->messages().size(), 1u);
        EXPECT_EQ(ui_->messages()[0].text,
                  QStringLiteral("No hay datos con esos filtros\r\nEl archivo ") + destino + QStringLiteral(" no se modificó."));
        EXPECT_EQ(contenido(destino), QByteArray("7790000000001,UNO,0,0\r\n"));
    }
}

// A run that finds articles but stores no line of them (every one left out,
// or the run stopped before the first) keeps the file chosen as it was, says
// why and names the articles left out.
TEST_P(ExportaColector, SinNingunaLineaNoTocaElArchivoElegido) {
    if (!listo())
        return;
    // The price list asked for is the cost, and this article has none, so it passes the filter but
    // cannot get a line.
    articulo(QStringLiteral("B1"), QStringLiteral("7790000000099"), QString(), QStringLiteral("SIN COSTO"),
             QStringLiteral("NULL"));
    const QByteArray carga("7790000000001,UNO,0,0\r\n");
    const QString destino = ruta(QStringLiteral("CARGA_ANTERIOR.TXT"));
    for (const Colector c : {Colector::Symbol, Colector::PSion, Colector::Unitech}) {
        SCOPED_TRACE(int(c));
        ui_->clear();
        escribe(destino, carga);
        ui_->answerFile(destino).answer(ui::OK);
        EXPECT_EQ(exchange::ExportaColector(c, pedido()).resultado, InformeExportacion::SinDatos);
        ASSERT_EQ(ui_->messages().size(), 1u);
        // The message names the article by its full barcode and gives the reason, after saying
        // that the file was left alone.
        EXPECT_EQ(ui_->messages()[0].text, QStringLiteral("No hay datos con esos filtros\r\nEl archivo ") + destino +
                                               QStringLiteral(" no se modificó.\r\n\r\nArtículos no incluidos en el "
                                                              "archivo: 1\r\n7790000000099: sin precio"));
        EXPECT_EQ(contenido(destino), carga);
        EXPECT_EQ(filasTrabajo(QStringLiteral("ana|PC1")), 0);
    }

    // The general writer stopped at its first article.
    ui_->clear();
    escribe(destino, carga);
    // The first progress show is the waiting notice, so the second belongs to the first article:
    // the run is stopped with no line written.
    ui_->cancelProgressAt(2);
    // Yes confirms the cancel and OK closes the final message, hence the two messages counted
    // below.
    ui_->answerFile(destino).answer(ui::Yes).answer(ui::OK);
    const auto inf = exchange::ExportaColector(Colector::General, pedido());
    EXPECT_TRUE(inf.interrumpido);
    EXPECT_EQ(inf.resultado, InformeExportacion::SinDatos);
    const auto msgs = ui_->messages();
    ASSERT_EQ(msgs.size(), 2u);
    EXPECT_EQ(msgs[1].text, QStringLiteral("Proceso cancelado antes de generar alguna línea\r\nEl archivo ") + destino +
                                QStringLiteral(" no se modificó."));
    EXPECT_EQ(contenido(destino), carga);
    EXPECT_EQ(filasTrabajo(QStringLiteral("ana|PC1")), 0);
}

// An offer replaces the sale price only while it is running and above zero. The five articles take
// one condition each, and the expected file shows which price was used.
TEST_P(ExportaColector, PSionConListaDeVentaYOfertas) {
    if (!listo())
        return;
    // The classes choose the columns: 1 makes PRECIO1 the sale price and 2 makes PRECIO2 the
    // offer.
    ajuste(QStringLiteral("ClasePrecioVenta"), QStringLiteral("1"));
    ajuste(QStringLiteral("ClasePrecioOferta"), QStringLiteral("2"));
    // The offer dates are placed around FechaServidor(), so the cases do not depend on a fixed
    // calendar day.
    const vb::Date hoy = app::FechaServidor();
    const QString ayer = db::sqlDateLiteral(vb::Date(hoy.toDateTime().addDays(-1)));
    const QString manana = db::sqlDateLiteral(vb::Date(hoy.toDateTime().addDays(1)));
    const QString pasado = db::sqlDateLiteral(vb::Date(hoy.toDateTime().addDays(2)));
    // The cost is 1 in the five articles, unlike their list prices, so a writer that took the cost
    // by mistake would show it.
    articulo(QStringLiteral("A1"), QStringLiteral("1000000000001"), QString(), QStringLiteral("EN OFERTA"), QStringLiteral("1"));
    articulo(QStringLiteral("A2"), QStringLiteral("2000000000001"), QString(), QStringLiteral("OFERTA FUTURA"), QStringLiteral("1"));
    articulo(QStringLiteral("A3"), QStringLiteral("3000000000001"), QString(), QStringLiteral("OFERTA CERO"), QStringLiteral("1"));
    articulo(QStringLiteral("A4"), QStringLiteral("4000000000001"), QString(), QStringLiteral("SIN FECHAS"), QStringLiteral("1"));
    articulo(QStringLiteral("A5"), QStringLiteral("5000000000001"), QString(), QStringLiteral("SIN PRECIO"), QStringLiteral("1"));
    // A1 is inside its offer and gets 80. A2's offer starts tomorrow, A3's is zero and A4's has no
    // start date, so those three keep 100. A5 gets no price row and must have no line.
    precio(QStringLiteral("A1"), QStringLiteral("100"), QStringLiteral("80"), ayer, manana);
    precio(QStringLiteral("A2"), QStringLiteral("100"), QStringLiteral("80"), manana, pasado);
    precio(QStringLiteral("A3"), QStringLiteral("100"), QStringLiteral("0"), ayer, manana);
    precio(QStringLiteral("A4"), QStringLiteral("100"), QStringLiteral("80"), QStringLiteral("NULL"), manana);
    const QString destino = ruta(QStringLiteral("QV_PSion"));
    ui_->answerFile(destino).answer(ui::OK);

    // The list comes as the combo shows it: a name, a run of blanks and the code in the last four
    // characters. That code has to match the IDLISTA stored by precio().
    exchange::ExportaColector(Colector::PSion, pedido(QStringLiteral("Lista uno") + QString(100, QLatin1Char(' ')) +
                                                      QStringLiteral("   1")));

    // The code keeps its first 12 digits, and the price is written with six digits before the
    // point and three after it.
    EXPECT_EQ(contenido(destino), QByteArray("100000000000EN OFERTA                     000080.000\r\n"
                                             "200000000000OFERTA FUTURA                 000100.000\r\n"
                                             "300000000000OFERTA CERO                   000100.000\r\n"
                                             "400000000000SIN FECHAS                    000100.000\r\n"));
}

TEST_P(ExportaColector, ClasesDePrecio) {
    if (!listo())
        return;
    articulo(QStringLiteral("A1"), QStringLiteral("1000000000001"), QString(), QStringLiteral("UNO"), QStringLiteral("1"));
    // Sale and offer prices differ (7 and 5), so the value in the file tells which column was
    // read. With both dates NULL the offer does not apply.
    precio(QStringLiteral("A1"), QStringLiteral("7"), QStringLiteral("5"), QStringLiteral("NULL"), QStringLiteral("NULL"));
    const PedidoExportacion venta = pedido(QStringLiteral("Lista") + QString(100, QLatin1Char(' ')) + QStringLiteral("   1"));

    // Symbol with a blank sale class stores "1" and reads PRECIO1.
    const QString destino = ruta(QStringLiteral("QV_Symbol"));
    ui_->answerFile(destino).answer(ui::OK);
    exchange::ExportaColector(Colector::Symbol, venta);
    // The export itself stores the missing class, so a later run finds it set.
    EXPECT_EQ(app::Cfg(QStringLiteral("ClasePrecioVenta")).trimmed(), QStringLiteral("1"));
    EXPECT_EQ(contenido(destino), QByteArray("00100000000000UNO                 00000700\r\n"));

    // A class that is not a number never reaches the statement.
    ajuste(QStringLiteral("ClasePrecioOferta"), QStringLiteral("1 AS X FROM TA_USUARIOS --"));
    ui_->clear();
    // No file answer is queued: the refusal comes ahead of the dialog, and no file is created.
    ui_->answer(ui::OK);
    EXPECT_EQ(exchange::ExportaColector(Colector::Unitech, venta).resultado, InformeExportacion::Error);
    ASSERT_EQ(ui_->messages().size(), 1u);
    EXPECT_TRUE(ui_->messages()[0].text.startsWith(QStringLiteral("El ajuste ClasePrecioOferta debe ser un número")));
    EXPECT_FALSE(QFile::exists(ruta(QStringLiteral("QV_Unitech"))));
}

TEST_P(ExportaColector, UnitechInformaLosArticulosQueNoEntran) {
    if (!listo())
        return;
    // A code of 15 digits against the 14 this file has room for. The article is left out and
    // reported, since a cut code would no longer identify it.
    articulo(QStringLiteral("A1"), QStringLiteral("123456789012345"), QString(), QStringLiteral("LARGO"), QStringLiteral("1"));
    articulo(QStringLiteral("A2"), QStringLiteral("7790000000002"), QString(), QStringLiteral("CORTO"), QStringLiteral("2"));
    const QString destino = ruta(QStringLiteral("QV_Unitech"));
    ui_->answerFile(destino).answer(ui::OK);
    const auto inf = exchange::ExportaColector(Colector::Unitech, pedido());
    // The 13-digit code is padded to 14 with a blank, and the cost of 2 is written as 00002.00.
    EXPECT_EQ(contenido(destino), QByteArray("7790000000002 ,CORTO               ,00002.00\r\n"));
    ASSERT_EQ(inf.omitidos.size(), 1u);
    EXPECT_EQ(ui_->messages().at(0).text,
              QStringLiteral("Proceso finalizado\r\nArchivo Generado en: ") + destino +
                  QStringLiteral("\r\n\r\nArtículos no incluidos en el archivo: 1\r\n"
                                 "123456789012345: código de más de 14 caracteres"));
}

// Stopping the general export midway keeps the lines already made, unlike a stop before the first
// line, which leaves the chosen file alone.
TEST_P(ExportaColector, GeneralCanceladoEscribeLoHecho) {
    if (!listo())
        return;
    for (int i = 1; i <= 5; ++i)
        articulo(QStringLiteral("A%1").arg(i), QStringLiteral("779000000000%1").arg(i), QString(),
                 QStringLiteral("ART %1").arg(i), QStringLiteral("1"));
    const QString destino = ruta(QStringLiteral("PLU.CSV"));
    // The first show is "Espere por favor"; the third article's show reports the cancel.
    ui_->cancelProgressAt(4);
    // No to the first question lets the third article through. The next question gets Yes and
    // stops the run before the fourth, so three of the five articles are written. OK closes the
    // final message.
    ui_->answerFile(destino).answer(ui::No).answer(ui::Yes).answer(ui::OK);
    const auto inf = exchange::ExportaColector(Colector::General, pedido(QString()));
    EXPECT_TRUE(inf.interrumpido);
    // The request names no price list, and the report says that the cost list was taken in its
    // place.
    EXPECT_TRUE(inf.listaCosto);
    EXPECT_EQ(contenido(destino), QByteArray("7790000000001,ART 1,0,0\r\n7790000000002,ART 2,0,0\r\n"
                                             "7790000000003,ART 3,0,0\r\n"));
    const auto msgs = ui_->messages();
    ASSERT_EQ(msgs.size(), 3u);
    EXPECT_EQ(msgs[0].text, QStringLiteral("Seguro desea Cancelar"));
    EXPECT_EQ(msgs[0].title, QStringLiteral("atencion"));
    EXPECT_EQ(msgs[0].buttons, ui::Buttons::YesNo);
    EXPECT_EQ(msgs[0].defaultButton, 1);

}

TEST_P(ExportaColector, DialogoCanceladoNoEscribeNada) {
    if (!listo())
        return;
    // Without an article PSion would end with its no-data message and never reach the dialog that
    // this test cancels.
    articulo(QStringLiteral("A1"), QStringLiteral("7790000000001"), QString(), QStringLiteral("UNO"), QStringLiteral("1"));
    ui_->answerFile(QString());
    EXPECT_EQ(exchange::ExportaColector(Colector::UnitechBasico, pedido()).resultado, InformeExportacion::Cancelado);
    ui_->answerFile(QString());
    EXPECT_EQ(exchange::ExportaColector(Colector::PSion, pedido()).resultado, InformeExportacion::Cancelado);
    // A cancelled dialog is the clerk's own choice, so it ends without a message and leaves no
    // work rows behind.
    EXPECT_TRUE(ui_->messages().empty());
    EXPECT_EQ(filasTrabajo(QStringLiteral("ana|PC1")), 0);
}

SETTINGS_ON_ENGINES(ExportaColector);

} // namespace
