// Count files read into a sheet, all or nothing, on both engines.
#include "counts/espera_bloqueo.h"
#include "exchange/archivos_importados.h"
#include "exchange/importacion.h"
#include "intercambio_fixture.h"
#include "support/helpers.h"

#include "db/quoting.h"
#include "platform/companion/utiles.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <thread>

#include <signal.h>

namespace {

using exchange::EtapaImportacion;
using exchange::FilaGrilla;
using exchange::InformeImportacion;
using exchange::LectorColector;
using exchange::PedidoImportacion;
namespace col = exchange::colgrilla;

// Grid cells are text. Reading them with the program's own conversion lets a test compare 10.5 as
// a number, whatever decimal sign the cell shows.
double numeroCeldaTest(const QString& celda) {
    return vexalon2::Utiles().TextoANumero(celda).toDouble();
}

// Sheet 12 in depot 1 with two articles, A1 and A2, set up anew for each test and engine. A test
// writes a collector's file, queues the answers the dialogs will get in ui_, calls importa, and
// then checks the places an import touches: the grid, the database, the files and the messages.
// The answers must be queued before the call, in the order the dialogs come up.
class ImportaConteos : public intercambiotest::EnMotoresIntercambio {
protected:
    // The base class prepares the database, so nothing may use bd_ before its SetUp has run.
    // Returning early from here does not stop gtest from running the test body, which is why every
    // test asks listo() again.
    void SetUp() override {
        intercambiotest::EnMotoresIntercambio::SetUp();
        if (!listo())
            return;
        bd_.exec(QStringLiteral("INSERT INTO V_TA_TIPOARTICULO (IDTIPO, DESCRIPCION) VALUES ('   1', 'MARCA X')"));
        bd_.exec(QStringLiteral("INSERT INTO PL_CONTARIOScab (IDINVENTARIO, FECHA, IDDEPOSITO) VALUES (12, {d '2020-01-01'}, '   1')"));
        // A1 has a unit barcode, a box barcode and a purchase unit CJ; A2 below has a unit barcode
        // alone. Tests that need a box to be worth several units add the equivalence themselves.
        articulo(QStringLiteral("A1"), guardado(QStringLiteral("1234567890128")), guardado(QStringLiteral("11234567890125")),
                 QStringLiteral("JABON"), QStringLiteral("10"), QStringLiteral(", IDTIPO, IDUNIDAD, UD_CPRA, PRESENTACION"),
                 QStringLiteral(", '   1', 'UN', 'CJ', '800G'"));
        articulo(QStringLiteral("A2"), guardado(QStringLiteral("7791234567898")), QString(), QStringLiteral("ARROZ"),
                 QStringLiteral("5"), QStringLiteral(", IDTIPO, IDUNIDAD"), QStringLiteral(", '   1', 'UN'"));
    }
    // Codes as the suite stores them: numeric ones right-aligned in 25.
    static QString guardado(const QString& codigo) { return vexalon2::Utiles().CompletaCodigo(codigo, 25); }
    // The request most tests share: sheet 12, depot 1, counts going to CONTEO1. Tests change
    // conteo1 for the second count and planillaNueva for a sheet whose header is not stored yet.
    PedidoImportacion pedido(LectorColector l, const QString& planilla = QStringLiteral("12")) const {
        PedidoImportacion p;
        p.lector = l;
        p.planilla = planilla;
        p.deposito = QStringLiteral("1");
        p.fecha = QStringLiteral("01/01/2020");
        return p;
    }
    // The data folder is set at each call and lies under the test's own folder, so the archive
    // copies and the lists of invalid lines can be found and removed there.
    InformeImportacion importa(const PedidoImportacion& p, std::vector<FilaGrilla>& grilla) {
        importador_.carpetaDatos = bd_.carpeta() + QStringLiteral("/datos");
        return importador_.importa(p, grilla);
    }
    // An article with no line in sheet 12 reads as -1, and the killed-process test relies on that
    // to tell "nothing stored" from a count of 0.
    double conteo(const QString& articulo, const char* columna = "CONTEO1") const {
        return numero(QStringLiteral("SELECT %1 FROM PL_CONTARIOS WHERE IDINVENTARIO = 12 AND IDARTICULO = %2")
                          .arg(QString::fromLatin1(columna), q(articulo)));
    }
    long lineasPlanilla() const { return long(numero(QStringLiteral("SELECT COUNT(*) FROM PL_CONTARIOS"))); }
    // Paths of the archive copies from "TESTIGO/" on: the 7 characters skipped after the base
    // folder are "/datos/". Taking just *.txt leaves out the "_INEXISTENTES.log" lists beside
    // them. The iterator promises no order, so a test with several copies must sort or search.
    QStringList testigos() const {
        QStringList r;
        QDirIterator it(bd_.carpeta() + QStringLiteral("/datos/TESTIGO"), {QStringLiteral("*.txt")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            r << it.next().mid(bd_.carpeta().size() + 7);
        return r;
    }

    // Starts this test program as another workstation (the test
    // ImportacionInterrumpida.Hijo) that imports `archivo` into a sheet and
    // kills itself at `etapa` (stops itself there instead, with `para`).
    void inicia(QProcess& hijo, EtapaImportacion etapa, const QString& archivo, bool para = false,
                const QString& planilla = QStringLiteral("12")) const {
        // The child learns all it needs from its environment: the point to stop at, the sheet, the
        // file, the data folder and, through paraOtroProceso, the database. start() does not wait,
        // so the caller has to wait for the process, or for its stop, before looking at what it
        // left behind.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("CONTARIOS_HIJO_ETAPA"), QString::number(int(etapa)));
        env.insert(QStringLiteral("CONTARIOS_HIJO_PARA"), para ? QStringLiteral("1") : QStringLiteral("0"));
        env.insert(QStringLiteral("CONTARIOS_HIJO_PLANILLA"), planilla);
        env.insert(QStringLiteral("CONTARIOS_HIJO_ARCHIVO"), archivo);
        env.insert(QStringLiteral("CONTARIOS_HIJO_DATOS"), bd_.carpeta() + QStringLiteral("/datos"));
        bd_.paraOtroProceso(env);
        hijo.setProcessEnvironment(env);
        hijo.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=ImportacionInterrumpida.Hijo")});
    }
    // Ends in a slash, so a file name can be added directly.
    QString carpetaTestigos() const { return bd_.carpeta() + QStringLiteral("/datos/TESTIGO/INVENTARIO/Planilla_12/"); }
    // Counts the records of imported files. The condition can be replaced, for example by
    // "TERMINADO = 0" to count the imports stored but not yet finished with their copies.
    double registros(const QString& donde = QStringLiteral("IDINVENTARIO = 12")) const {
        return numero(QStringLiteral("SELECT COUNT(*) FROM PL_CONTARIOS_ARCHIVOS WHERE ") + donde);
    }

    exchange::CountSinkPlanilla sink_;
    // Built from sink_, so it has to stay declared after it: members are initialised in the order
    // of declaration.
    exchange::ImportadorConteos importador_{sink_};
};

TEST_P(ImportaConteos, SymbolSumaRepetidosMuestraInexistentesYMueveElArchivo) {
    if (!listo())
        return;
    const QString archivo = ruta(QStringLiteral("CONTEO.TXT"));
    // Code of 14, a sign, a blank and 12 digits of which the last five are decimals: 000001250000
    // is 12.5. The first and last lines are A1, so its count is 12.5 - 2 = 10.5. The third line is
    // empty on purpose.
    const QByteArray datos("00123456789012+ 000001250000\r\n"
                           "00779000000000+ 000000100000\r\n"
                           "\r\n"
                           "00123456789012- 000000200000\r\n");
    escribe(archivo, datos);
    // The grid starts with its one empty row, as a window with nothing typed shows it. The import
    // must use that row up: two codes end in two rows, not three.
    std::vector<FilaGrilla> grilla{exchange::filaGrillaVacia()};
    ui_->answerFile(archivo).answer(ui::OK);

    const InformeImportacion inf = importa(pedido(LectorColector::Symbol), grilla);

    ASSERT_EQ(inf.resultado, InformeImportacion::Importado);
    // One row per article (the repeated one merged), the unknown code shown.
    ASSERT_EQ(grilla.size(), 2u);
    EXPECT_EQ(grilla[0][col::Articulo], QStringLiteral("A1"));
    EXPECT_EQ(grilla[0][col::Descripcion], QStringLiteral("LARGA JABON 800G MARCA X"));
    EXPECT_EQ(grilla[0][col::Stock], QStringLiteral("0"));
    EXPECT_EQ(numeroCeldaTest(grilla[0][col::Conteo1]), 10.5);
    EXPECT_EQ(grilla[0][col::Conteo2], QStringLiteral("0"));
    EXPECT_FALSE(grilla[0][col::Id].isEmpty());
    // The file's code lacks its check digit and the import works it out: for 779000000000 it is 7
    // + 3 x 7 + 9 = 37, and 3 more make 40, hence 7790000000003.
    EXPECT_EQ(grilla[1][col::Articulo], QStringLiteral("7790000000003"));
    EXPECT_EQ(grilla[1][col::Descripcion], QStringLiteral("INEXISTENTE"));
    EXPECT_EQ(conteo(QStringLiteral("A1")), 10.5);
    // The unknown code has a row in the grid but no line in the sheet.
    EXPECT_EQ(lineasPlanilla(), 1);

    EXPECT_FALSE(QFile::exists(archivo));
    EXPECT_EQ(inf.copiaProcesada, ruta(QStringLiteral("CONTEO_Procesado12.txt")));
    EXPECT_EQ(contenido(inf.copiaProcesada), datos);
    const QStringList copias = testigos();
    ASSERT_EQ(copias.size(), 1);
    EXPECT_TRUE(copias[0].startsWith(QLatin1String("TESTIGO/INVENTARIO/Planilla_12/Symbol_"))) << copias[0].toStdString();
    EXPECT_EQ(contenido(inf.copiaTestigo), datos);
    // The unknown code is named in the message and listed beside the archive copy.
    const QString lista = inf.copiaTestigo.chopped(4) + QStringLiteral("_INEXISTENTES.log");
    // The list takes the archive copy's name, with ".txt" (the four characters dropped) replaced
    // by its own ending, so both stay side by side.
    EXPECT_EQ(inf.listaInexistentes, lista);
    EXPECT_EQ(contenido(lista), QByteArray("7790000000003\r\n"));
    const auto msgs = ui_->messages();
    ASSERT_EQ(msgs.size(), 1u);
    // The empty line is among the four read and is told again apart. "Artículos contados" counts
    // articles, not lines: A1's two lines make 1.
    EXPECT_EQ(msgs[0].text, QStringLiteral("Proceso finalizado\r\nLíneas leídas: 4. Artículos contados: 1. "
                                           "Códigos inexistentes: 1.\r\nLíneas vacías pasadas por alto: 1\r\n"
                                           "Códigos sin artículo, no contados:\r\n   7790000000003\r\n"
                                           "La lista de códigos sin artículo quedó en ") +
                                lista);
    EXPECT_EQ(msgs[0].title, QStringLiteral("Aviso al Usuario"));
    EXPECT_EQ(ui_->shown().front().file.filter, QStringLiteral("Archivos de Texto|*.TXT"));
    // The mark that an import is running must be down again once importa returns.
    EXPECT_FALSE(exchange::importacionEnCurso());
}

TEST_P(ImportaConteos, SumaALaLineaQueLaPlanillaYaTiene) {
    if (!listo())
        return;
    bd_.exec(QStringLiteral("INSERT INTO PL_CONTARIOS (IDINVENTARIO, IDARTICULO, STOCK, CONTEO1, CONTEO2, DIFERENCIA) "
                            "VALUES (12, 'A2', 4, 1, 5, 1)"));
    // The row's ID goes into the grid below as the window would hold it, so that the grid row and
    // the stored line are the same one.
    const QString id = bd_.valor(QStringLiteral("SELECT ID FROM PL_CONTARIOS")).text();
    std::vector<FilaGrilla> grilla{exchange::filaGrillaVacia()};
    grilla[0][col::Articulo] = QStringLiteral("A2");
    grilla[0][col::Stock] = QStringLiteral("4");
    grilla[0][col::Conteo1] = QStringLiteral("1");
    grilla[0][col::Conteo2] = QStringLiteral("5");
    grilla[0][col::Id] = id;
    const QString archivo = ruta(QStringLiteral("INVENT"));
    // The two ways this layout writes a line: with "+" the quantity comes first, with a comma it
    // comes after the code. Together they add 3 + 2 to A2.
    escribe(archivo, "3+7791234567898\r\n7791234567898,2\r\n");
    PedidoImportacion p = pedido(LectorColector::UnitechBasico);
    p.conteo1 = false;
    ui_->answerFile(archivo).answer(ui::OK);

    ASSERT_EQ(importa(p, grilla).resultado, InformeImportacion::Importado);

    ASSERT_EQ(grilla.size(), 1u);
    // The second count was 5 and becomes 10. The difference follows the count imported into, 10 -
    // 4 of stock = 6, and CONTEO1 stays at 1. The file has no extension, and its copy still ends
    // in "_Procesado12.txt".
    EXPECT_EQ(numeroCeldaTest(grilla[0][col::Conteo2]), 10);
    EXPECT_EQ(numeroCeldaTest(grilla[0][col::Diferencia]), 6);
    EXPECT_EQ(conteo(QStringLiteral("A2"), "CONTEO2"), 10);
    EXPECT_EQ(conteo(QStringLiteral("A2"), "CONTEO1"), 1);
    EXPECT_EQ(conteo(QStringLiteral("A2"), "DIFERENCIA"), 6);
    EXPECT_EQ(lineasPlanilla(), 1);
    EXPECT_TRUE(QFile::exists(ruta(QStringLiteral("INVENT_Procesado12.txt"))));
}

TEST_P(ImportaConteos, CodigoDeCajaSeConvierteYSegundaBusquedaRellena) {
    if (!listo())
        return;
    bd_.exec(QStringLiteral("INSERT INTO S_TA_EQUIV (IDARTICULO, IDUNIDAD, IDUNIDAD_EQUIV, COEFICIENTE) VALUES "
                            "('A1', 'CJ', 'UN', 12)"));
    // A2's barcode is now stored zero-filled to 14 digits, so a search for the 13 digits in the
    // file fails and just the second one, with the code filled to 14, finds it.
    bd_.exec(QStringLiteral("UPDATE V_MA_ARTICULOS SET CODIGOBARRA = '           07791234567898' WHERE IDARTICULO = 'A2'"));
    const QString archivo = ruta(QStringLiteral("INVENT.TXT"));
    escribe(archivo, "2+11234567890125\r\n1+7791234567898\r\n");
    std::vector<FilaGrilla> grilla;
    ui_->answerFile(archivo).answer(ui::OK);

    ASSERT_EQ(importa(pedido(LectorColector::UnitechBasico), grilla).resultado, InformeImportacion::Importado);
    // Two boxes of 12 units: a quantity read with a box barcode is stored in the article's own
    // unit.
    EXPECT_EQ(conteo(QStringLiteral("A1")), 24);
    EXPECT_EQ(conteo(QStringLiteral("A2")), 1);
    EXPECT_EQ(grilla.size(), 2u);
}

TEST_P(ImportaConteos, RechazaArchivosProcesadosYPlanillasInvalidas) {
    if (!listo())
        return;
    // The mark is in the folder's name, not in the file's: "procesado3" anywhere in the path is
    // enough to refuse it and to name sheet 3.
    ASSERT_TRUE(QDir().mkpath(ruta(QStringLiteral("viejos procesado3.d"))));
    const QString archivo = ruta(QStringLiteral("viejos procesado3.d/CONTEO.TXT"));
    escribe(archivo, "00123456789012+ 000001250000\r\n");
    std::vector<FilaGrilla> grilla;
    ui_->answerFile(archivo).answer(ui::OK);
    EXPECT_EQ(importa(pedido(LectorColector::Symbol), grilla).resultado, InformeImportacion::Rechazado);
    EXPECT_EQ(ui_->messages().at(0).text,
              QStringLiteral("El archivo seleccionado ya se encuentra procesado en la planilla 3"));
    EXPECT_TRUE(QFile::exists(archivo));

    ui_->clear();
    // No file answer is queued, because a bad sheet number is refused before the file is asked
    // for. The number becomes part of the names of the copies and their folder, so text such as
    // "12/../../x" must not get that far.
    ui_->answer(ui::OK);
    EXPECT_EQ(importa(pedido(LectorColector::Symbol, QStringLiteral("12/../../x")), grilla).resultado,
              InformeImportacion::Rechazado);
    EXPECT_EQ(ui_->messages().at(0).text, QStringLiteral("El número de planilla \"12/../../x\" no es válido."));
    EXPECT_EQ(lineasPlanilla(), 0);
    EXPECT_TRUE(grilla.empty());
}

TEST_P(ImportaConteos, LineasMalFormadasSeInformanTodasYNoSeImportaNada) {
    if (!listo())
        return;
    const QString archivo = ruta(QStringLiteral("INVENT.TXT"));
    // One good line and four bad ones, each failing in its own way: no separator, nothing before
    // the "+", nothing before the comma, and a quantity that is no number. The good first line
    // must not be counted either.
    const QByteArray datos("3+7791234567898\r\n7791234567898\r\n+7791234567898\r\n,4\r\nx+7791234567898\r\n");
    escribe(archivo, datos);
    std::vector<FilaGrilla> grilla;
    ui_->answerFile(archivo).answer(ui::OK);

    const auto inf = importa(pedido(LectorColector::UnitechBasico), grilla);

    EXPECT_EQ(inf.resultado, InformeImportacion::LineasInvalidas);
    EXPECT_EQ(ui_->messages().at(0).text,
              QStringLiteral("El archivo no se importó: 4 líneas no se pueden leer. Corríjalas y vuelva a importarlo; "
                             "la planilla no se modificó.\r\n"
                             "Línea 2: sin separador de campos\r\nLínea 3: sin cantidad\r\n"
                             "Línea 4: sin código de artículo\r\nLínea 5: cantidad no numérica \"x\"\r\n"
                             "La lista completa está en el archivo ") +
                  QDir::toNativeSeparators(inf.listaInvalidas));
    // The file stays in place, byte for byte, so that it can be corrected and imported again.
    EXPECT_EQ(contenido(archivo), datos);
    EXPECT_EQ(lineasPlanilla(), 0);
    EXPECT_TRUE(grilla.empty());
    // The list lies apart from the sheet's archive, which shows imported files only.
    EXPECT_TRUE(inf.listaInvalidas.startsWith(bd_.carpeta() + QStringLiteral("/datos/LINEAS_INVALIDAS/Planilla_12/"
                                                                              "UnitechBASICO_")))
        << inf.listaInvalidas.toStdString();
    EXPECT_TRUE(testigos().isEmpty());
}

// What no sheet can hold, whatever the reader: every such line listed, the
// rest of the file not counted, nothing raised out of the import. (A long
// code is no such line: it names no article.)
TEST_P(ImportaConteos, CantidadesFueraDeRangoYLineasEnormesSeListan) {
    if (!listo())
        return;
    const QByteArray sos = QByteArray::fromHex(
        "31723334353637383930313233094c4543483637383927313233483b4c274543453b39273132333b3132374536373839273132332b3132"
        "33340d0a");
    struct Caso {
        LectorColector lector;
        const char* nombre;
        QByteArray datos;
        QStringList motivos;
    };
    const QByteArray bueno = "3+7791234567898\r\n";
    const Caso casos[] = {
        {LectorColector::Sos, "COLECTOR.TXT",
         QByteArray(" A1") + QByteArray(39, ' ') + "       3\r\n" + sos + QByteArray(" A1") + QByteArray(39, ' ') +
             "   1E999\r\n",
         {QStringLiteral("Línea 2: cantidad no numérica \"7E6789'1\""),
          QStringLiteral("Línea 3: cantidad fuera de rango \"1E999\"")}},
        {LectorColector::UnitechBasico, "INVENT.TXT",
         bueno + "5,1000000000000000\r\n" + "5," + QByteArray(2000, '9') + "\r\n" + "5+" + QByteArray(2000, '7') +
             "\r\n" + "5+" + QByteArray(26, '7') + "\r\n" + QByteArray(5 << 20, '7') + "\r\n" + bueno,
         {QStringLiteral("Línea 2: cantidad fuera de rango \"1000000000000000\""),
          QStringLiteral("Línea 3: línea de más de 1024 caracteres"), QStringLiteral("Línea 4: línea de más de 1024 caracteres"),
          QStringLiteral("Línea 6: línea de más de 1024 caracteres")}},
        {LectorColector::General, "COLECTOR.CSV", QByteArray("7791234567898\tARROZ\t1000000000000000\r\n"),
         {QStringLiteral("Línea 1: cantidad fuera de rango \"1000000000000000\"")}},
        {LectorColector::Symbol, "QV.TXT", QByteArray("007791\0" "3456789+ 000001250000\r\n", 30),
         {QStringLiteral("Línea 1: código con caracteres de control \"7791?3456789")}},
    };
    // The cases share one database and one scripted interface, so each starts by clearing the
    // messages and ends by removing its file. No case may store a line, or the next one's check
    // for an empty sheet fails.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        ui_->clear();
        const QString archivo = ruta(QString::fromLatin1(c.nombre));
        escribe(archivo, c.datos);
        std::vector<FilaGrilla> grilla;
        ui_->answerFile(archivo).answer(ui::OK);
        InformeImportacion inf;
        EXPECT_NO_THROW(inf = importa(pedido(c.lector), grilla));
        EXPECT_EQ(inf.resultado, InformeImportacion::LineasInvalidas);
        ASSERT_EQ(ui_->messages().size(), 1u);
        // Each reason is looked for with the line break before it, so it must start a line of the
        // message.
        for (const QString& m : c.motivos)
            EXPECT_TRUE(ui_->messages().at(0).text.contains(QStringLiteral("\r\n") + m))
                << m.toStdString() << "\n" << ui_->messages().at(0).text.toStdString();
        // Checks that nothing beyond the expected lines was listed, which the search in the
        // message alone would not show.
        EXPECT_EQ(inf.invalidas.size(), size_t(c.motivos.size()));
        EXPECT_EQ(contenido(archivo), c.datos);
        EXPECT_EQ(lineasPlanilla(), 0);
        EXPECT_TRUE(grilla.empty());
        QFile::remove(archivo);
    }
}

// Many malformed lines: a short message, the whole list in the file it names.
TEST_P(ImportaConteos, MuchasLineasMalFormadasVanAUnArchivo) {
    if (!listo())
        return;
    QByteArray datos;
    for (int i = 1; i <= 45; ++i)
        datos += "x+7791234567898\r\n";
    const QString archivo = ruta(QStringLiteral("INVENT.TXT"));
    escribe(archivo, datos);
    std::vector<FilaGrilla> grilla;
    ui_->answerFile(archivo).answer(ui::OK);

    const auto inf = importa(pedido(LectorColector::UnitechBasico), grilla);

    ASSERT_EQ(inf.resultado, InformeImportacion::LineasInvalidas);
    const QStringList mensaje = ui_->messages().at(0).text.split(QStringLiteral("\r\n"));
    // The summary, the first ten lines, "... y 35 más" and the name of the list make 13.
    ASSERT_EQ(mensaje.size(), 13);
    EXPECT_EQ(mensaje[10], QStringLiteral("Línea 10: cantidad no numérica \"x\""));
    EXPECT_EQ(mensaje[11], QStringLiteral("... y 35 más"));
    EXPECT_EQ(mensaje[12], QStringLiteral("La lista completa está en el archivo ") + QDir::toNativeSeparators(inf.listaInvalidas));
    const QStringList lista = QString::fromUtf8(contenido(inf.listaInvalidas)).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lista.size(), 3 + 45 + 1);
    EXPECT_EQ(lista[0], QStringLiteral("Archivo: ") + QDir::toNativeSeparators(archivo));
    EXPECT_EQ(lista[2], QStringLiteral("Líneas que no se pueden leer: 45"));
    EXPECT_EQ(lista[47], QStringLiteral("Línea 45: cantidad no numérica \"x\""));
    EXPECT_TRUE(lista[48].isEmpty());
}

TEST_P(ImportaConteos, UnaLineaMalFormadaSeNombraEnSingular) {
    if (!listo())
        return;
    const QString archivo = ruta(QStringLiteral("INVENT.TXT"));
    // A single bad line changes the wording in three places: "1 línea", "no se puede" and
    // "Corríjala".
    escribe(archivo, QByteArray("3+7791234567898\r\n7791234567898\r\n"));
    std::vector<FilaGrilla> grilla;
    ui_->answerFile(archivo).answer(ui::OK);

    const auto inf = importa(pedido(LectorColector::UnitechBasico), grilla);

    EXPECT_EQ(inf.resultado, InformeImportacion::LineasInvalidas);
    EXPECT_TRUE(ui_->messages().at(0).text.startsWith(
        QStringLiteral("El archivo no se importó: 1 línea no se puede leer. Corríjala y vuelva a importarlo; "
                       "la planilla no se modificó.\r\nLínea 2: sin separador de campos\r\n")))
        << ui_->messages().at(0).text.toStdString();
}

// A file saved as UTF-8 with its byte-order mark reads its first line too.
TEST_P(ImportaConteos, MarcaUtf8AlComienzo) {
    if (!listo())
        return;
    const QString archivo = ruta(QStringLiteral("INVENT.TXT"));
    // The literal is split after the mark because a hexadecimal escape takes every hex digit that
    // follows, and would swallow the 3. If the mark were not skipped, the first quantity would not
    // be a number; with it skipped, 3 + 4 = 7.
    escribe(archivo, QByteArray("\xEF\xBB\xBF" "3+7791234567898\r\n4+7791234567898\r\n"));
    std::vector<FilaGrilla> grilla;
    ui_->answerFile(archivo).answer(ui::OK);

    EXPECT_EQ(importa(pedido(LectorColector::UnitechBasico), grilla).resultado, InformeImportacion::Importado);
    EXPECT_EQ(conteo(QStringLiteral("A2")), 7);
    EXPECT_EQ(ui_->messages().at(0).text,
              QStringLiteral("Proceso finalizado\r\nLíneas leídas: 2. Artículos contados: 1. Códigos inexistentes: 0."));
}

// A file of some megabytes is read a piece at a time: every line counts.
// A "_Procesado" copy of the same bytes beside it, of which the sheet keeps
// no record (its import went into a database since replaced, or a sheet
// since deleted), does not keep it out.
TEST_P(ImportaConteos, ArchivoGrandeSeLeeEnTrozosYUnaCopiaProcesadaSinRegistroNoLoDejaAfuera) {
    if (!listo())
        return;
    const QString archivo = ruta(QStringLiteral("INVENT.TXT"));
    const QString procesado = ruta(QStringLiteral("INVENT_Procesado12.txt"));
    // 250000 lines of 17 bytes make 4,250,000 bytes. Every line counts 1, so a line lost or read
    // twice where two pieces meet shows in the total.
    const int cuantas = 250000;
    QByteArray datos;
    datos.reserve(cuantas * 17);
    for (int i = 0; i < cuantas; ++i)
        datos += "1+7791234567898\r\n";
    escribe(archivo, datos);
    escribe(procesado, datos);
    std::vector<FilaGrilla> grilla;
    ui_->answerFile(archivo).answer(ui::OK);
    ASSERT_EQ(importa(pedido(LectorColector::UnitechBasico), grilla).resultado, InformeImportacion::Importado);
    EXPECT_EQ(conteo(QStringLiteral("A2")), cuantas);
    EXPECT_EQ(ui_->messages().at(0).text,
              QStringLiteral("Proceso finalizado\r\nLíneas leídas: 250000. Artículos contados: 1. Códigos inexistentes: 0."));
    // The copy already there held the same bytes and still does; the original is removed as after
    // any finished import.
    EXPECT_EQ(contenido(procesado), datos);
    EXPECT_FALSE(QFile::exists(archivo));
}

// A file still being written while it is read: what was recorded as imported
// would not be what was counted, so nothing is imported.
TEST_P(ImportaConteos, ArchivoQueCambiaMientrasSeLeeNoSeImporta) {
    if (!listo())
        return;
    const QString archivo = ruta(QStringLiteral("INVENT.TXT"));
    escribe(archivo, "3+7791234567898\r\n");
    // Adds a line just after the fingerprint was taken, as a collector still writing would. The
    // fingerprint then no longer matches the file's content.
    importador_.alPasar = [&archivo](EtapaImportacion e) {
        if (e != EtapaImportacion::TrasHuella)
            return;
        QFile f(archivo);
        if (f.open(QIODevice::Append))
            f.write("4+7791234567898\r\n");
    };
    std::vector<FilaGrilla> grilla;
    ui_->answerFile(archivo).answer(ui::OK);
    EXPECT_EQ(importa(pedido(LectorColector::UnitechBasico), grilla).resultado, InformeImportacion::Fallido);
    // Taken off before the second import, which would otherwise have its file changed in the same
    // way and fail again.
    importador_.alPasar = nullptr;
    EXPECT_EQ(ui_->messages().at(0).text,
              QStringLiteral("El archivo ") + QDir::toNativeSeparators(archivo) +
                  QStringLiteral(" cambió mientras se leía: no se importó nada. Espere a que el colector termine de "
                                 "escribirlo y vuelva a importarlo."));
    EXPECT_EQ(lineasPlanilla(), 0);
    // No record may remain of the failed import: with one, the complete file could be taken for
    // one already imported.
    EXPECT_EQ(numero(QStringLiteral("SELECT COUNT(*) FROM PL_CONTARIOS_ARCHIVOS")), 0);
    EXPECT_EQ(contenido(archivo), QByteArray("3+7791234567898\r\n4+7791234567898\r\n"));
    EXPECT_FALSE(QFile::exists(ruta(QStringLiteral("INVENT_Procesado12.txt"))));

    // Once written whole, it imports.
    ui_->clear();
    ui_->answerFile(archivo).answer(ui::OK);
    EXPECT_EQ(importa(pedido(LectorColector::UnitechBasico), grilla).resultado, InformeImportacion::Importado);
    EXPECT_EQ(conteo(QStringLiteral("A2")), 7);
}

TEST_P(ImportaConteos, FallaAntesDeConfirmarDejaTodoComoEstaba) {
    if (!listo())
        return;
    const QString archivo = ruta(QStringLiteral("CONTEO.TXT"));
    const QByteArray datos("00123456789012+ 000001250000\r\n");
    escribe(archivo, datos);
    std::vector<FilaGrilla> grilla{exchange::filaGrillaVacia()};
    // An error raised at the last point before the commit, when the lines are written but can
    // still be undone. The import must catch it and report it with its text as the second line of
    // the message.
    importador_.alPasar = [](EtapaImportacion e) {
        if (e == EtapaImportacion::AntesDeConfirmar)
            throw core::VbError(core::hresult(0x80004005), QStringLiteral("corte de luz"));
    };
    ui_->answerFile(archivo).answer(ui::OK);

    EXPECT_EQ(importa(pedido(LectorColector::Symbol), grilla).resultado, InformeImportacion::Fallido);

    EXPECT_EQ(lineasPlanilla(), 0);
    EXPECT_EQ(contenido(archivo), datos);
    EXPECT_FALSE(QFile::exists(ruta(QStringLiteral("CONTEO_Procesado12.txt"))));
    EXPECT_TRUE(testigos().isEmpty());
    // The grid is as it was passed in, with its one empty row: it must not show counts the
    // database does not have.
    ASSERT_EQ(grilla.size(), 1u);
    EXPECT_TRUE(grilla[0][col::Articulo].isEmpty());
    EXPECT_EQ(ui_->messages().at(0).text,
              QStringLiteral("La importación no se completó: la planilla y el archivo quedaron como estaban.\r\n"
                             "corte de luz"));

    // Imported again it counts once.
    importador_.alPasar = nullptr;
    ui_->clear();
    ui_->answerFile(archivo).answer(ui::OK);
    EXPECT_EQ(importa(pedido(LectorColector::Symbol), grilla).resultado, InformeImportacion::Importado);
    EXPECT_EQ(conteo(QStringLiteral("A1")), 12.5);
}

// The clerk agreed to count a file's content again, and meanwhile another
// workstation deleted the sheet, its lines and the record of its imports:
// the import is refused naming the missing sheet, as any other, and stores
// nothing.
TEST_P(ImportaConteos, UnaPlanillaBorradaMientrasSePreguntabaSiReimportarNoRecibeNada) {
    if (!listo())
        return;
    const QString archivo = ruta(QStringLiteral("CONTEO.TXT"));
    const QByteArray datos("00123456789012+ 000001250000\r\n");
    escribe(archivo, datos);
    std::vector<FilaGrilla> grilla{exchange::filaGrillaVacia()};
    ui_->answerFile(archivo).answer(ui::OK);
    ASSERT_EQ(importa(pedido(LectorColector::Symbol), grilla).resultado, InformeImportacion::Importado);
    escribe(archivo, datos);
    // Deletes the sheet once the fingerprint is taken, after the earlier import had stored its
    // record. The stored state therefore changes in the middle of the import, and what was true at
    // its start no longer holds at the end.
    importador_.alPasar = [&](EtapaImportacion e) {
        if (e != EtapaImportacion::TrasHuella)
            return;
        bd_.exec(QStringLiteral("DELETE FROM PL_CONTARIOS WHERE IDINVENTARIO = 12"));
        bd_.exec(QStringLiteral("DELETE FROM PL_CONTARIOS_ARCHIVOS WHERE IDINVENTARIO = 12"));
        bd_.exec(QStringLiteral("DELETE FROM PL_CONTARIOScab WHERE IDINVENTARIO = 12"));
    };
    ui_->clear();
    // Yes answers the question about importing the same content again, OK the refusal that
    // follows: hence the two messages expected below.
    ui_->answerFile(archivo).answer(ui::Yes).answer(ui::OK);
    const auto inf = importa(pedido(LectorColector::Symbol), grilla);
    importador_.alPasar = nullptr;
    EXPECT_EQ(inf.resultado, InformeImportacion::Rechazado);
    ASSERT_EQ(ui_->messages().size(), 2u);
    EXPECT_EQ(ui_->messages().at(1).text, QStringLiteral("La planilla 12 ya no existe: otra estación la borró.\r\n"
                                                         "No se importó nada: el archivo quedó como estaba."));
    EXPECT_EQ(lineasPlanilla(), 0);
    EXPECT_EQ(numero(QStringLiteral("SELECT COUNT(*) FROM PL_CONTARIOS_ARCHIVOS")), 0);
    EXPECT_EQ(contenido(archivo), datos);
}

// Another workstation merged, closed or deleted the sheet after this window
// opened it: the import reads the stored state in its transaction, refuses
// naming it, stores nothing and leaves the file and the header alone.
TEST_P(ImportaConteos, UnaPlanillaCerradaOConsolidadaEnOtraEstacionNoRecibeLaImportacion) {
    if (!listo())
        return;
    const QString archivo = ruta(QStringLiteral("CONTEO.TXT"));
    const QByteArray datos("00123456789012+ 000001250000\r\n");
    // Merged into sheet 34, closed without a merge (CONSOLIDADO = -1), and deleted. The order
    // counts: the cases run one after another on the same header, and the last one removes it,
    // which the new sheet at the end needs.
    const struct {
        const char* cambio;
        const char* mensaje;
    } casos[] = {
        {"UPDATE PL_CONTARIOScab SET FINALIZADA = 1, CONSOLIDADO = 34 WHERE IDINVENTARIO = 12",
         "La planilla 12 fue consolidada en la planilla 34: ya no admite conteos."},
        {"UPDATE PL_CONTARIOScab SET FINALIZADA = 1, CONSOLIDADO = -1 WHERE IDINVENTARIO = 12",
         "La planilla 12 ya fue cerrada: ya no admite conteos."},
        {"DELETE FROM PL_CONTARIOScab WHERE IDINVENTARIO = 12", "La planilla 12 ya no existe: otra estación la borró."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.mensaje);
        bd_.exec(QString::fromLatin1(c.cambio));
        escribe(archivo, datos);
        std::vector<FilaGrilla> grilla{exchange::filaGrillaVacia()};
        ui_->clear();
        ui_->answerFile(archivo).answer(ui::OK);
        const auto inf = importa(pedido(LectorColector::Symbol), grilla);
        EXPECT_EQ(inf.resultado, InformeImportacion::Rechazado);
        // Lets the caller tell a sheet that takes no more counts from the other reasons for a
        // refusal.
        EXPECT_TRUE(inf.planillaCerrada);
        EXPECT_EQ(ui_->messages().at(0).text, QString::fromUtf8(c.mensaje) +
                                                  QStringLiteral("\r\nNo se importó nada: el archivo quedó como estaba."));
        EXPECT_EQ(lineasPlanilla(), 0);
        EXPECT_EQ(numero(QStringLiteral("SELECT COUNT(*) FROM PL_CONTARIOS_ARCHIVOS")), 0);
        EXPECT_EQ(contenido(archivo), datos);
        EXPECT_FALSE(QFile::exists(ruta(QStringLiteral("CONTEO_Procesado12.txt"))));
        EXPECT_TRUE(grilla.size() == 1 && grilla[0][col::Articulo].isEmpty());
        // numero gives -1 when the header is gone, so 1 or -1 are the two good results. A 0 would
        // mean the import had opened the sheet again or made a new header for it.
        const double finalizada = numero(QStringLiteral("SELECT FINALIZADA FROM PL_CONTARIOScab WHERE IDINVENTARIO = 12"));
        EXPECT_TRUE(finalizada == 1 || finalizada == -1) << finalizada;   // still closed, or still gone
    }
    // A new sheet (its number not stored yet) gets its header with its counts.
    PedidoImportacion nueva = pedido(LectorColector::Symbol);
    // The header is missing here as in the last case, and this mark alone turns the refusal into
    // an import: the header is then written together with the counts, with the remark given and
    // FINALIZADA at 0.
    nueva.planillaNueva = true;
    nueva.observaciones = QStringLiteral("Góndola 4");
    std::vector<FilaGrilla> grilla;
    ui_->clear();
    ui_->answerFile(archivo).answer(ui::OK);
    ASSERT_EQ(importa(nueva, grilla).resultado, InformeImportacion::Importado);
    EXPECT_EQ(conteo(QStringLiteral("A1")), 12.5);
    EXPECT_EQ(bd_.valor(QStringLiteral("SELECT OBSERVACIONES FROM PL_CONTARIOScab WHERE IDINVENTARIO = 12")).text(),
              QStringLiteral("Góndola 4"));
    EXPECT_EQ(numero(QStringLiteral("SELECT FINALIZADA FROM PL_CONTARIOScab WHERE IDINVENTARIO = 12")), 0);
}

// A failure before the commit writes no file and removes none: the copy an
// earlier import of a file of the same name left beside it stays.
TEST_P(ImportaConteos, UnaFallaAntesDeConfirmarNoBorraLaCopiaDeUnaImportacionAnterior) {
    if (!listo())
        return;
    const QString archivo = ruta(QStringLiteral("CONTEO.TXT"));
    const QString procesado = ruta(QStringLiteral("CONTEO_Procesado12.txt"));
    escribe(archivo, "00123456789012+ 000000100000\r\n");
    std::vector<FilaGrilla> grilla;
    ui_->answerFile(archivo).answer(ui::OK);
    ASSERT_EQ(importa(pedido(LectorColector::Symbol), grilla).resultado, InformeImportacion::Importado);
    // The second file has the same name, so its copy would go to this same path. Its old content
    // is kept to show that the failed import did not touch it.
    const QByteArray anterior = contenido(procesado);

    escribe(archivo, "00123456789012+ 000000200000\r\n");
    importador_.alPasar = [](EtapaImportacion e) {
        if (e == EtapaImportacion::AntesDeConfirmar)
            throw core::VbError(core::hresult(0x80004005), QStringLiteral("corte de luz"));
    };
    ui_->clear();
    ui_->answerFile(archivo).answer(ui::OK);
    EXPECT_EQ(importa(pedido(LectorColector::Symbol), grilla).resultado, InformeImportacion::Fallido);
    EXPECT_EQ(contenido(procesado), anterior);
    EXPECT_EQ(testigos().size(), 1);
    // Still the 1 of the first file: the 2 of the second was undone with its transaction.
    EXPECT_EQ(conteo(QStringLiteral("A1")), 1);
    EXPECT_EQ(contenido(archivo), QByteArray("00123456789012+ 000000200000\r\n"));
}

TEST_P(ImportaConteos, FallaDespuesDeConfirmarAvisaYNoDejaContarDosVeces) {
    if (!listo())
        return;
    const QString archivo = ruta(QStringLiteral("CONTEO.TXT"));
    escribe(archivo, "00123456789012+ 000001250000\r\n");
    std::vector<FilaGrilla> grilla;
    // Fails once the counts are already committed. From here on the import can no longer be
    // undone, so the result must be Importado even though no copy was made.
    importador_.alPasar = [](EtapaImportacion e) {
        if (e == EtapaImportacion::DespuesDeConfirmar)
            throw core::VbError(core::hresult(0x80004005), QStringLiteral("disco lleno"));
    };
    ui_->answerFile(archivo).answer(ui::OK);

    const auto inf = importa(pedido(LectorColector::Symbol), grilla);

    EXPECT_EQ(inf.resultado, InformeImportacion::Importado);
    // The original is kept because its copies are missing, and the message has to warn that it is
    // already counted.
    EXPECT_FALSE(inf.originalBorrado);
    EXPECT_EQ(conteo(QStringLiteral("A1")), 12.5);
    EXPECT_TRUE(QFile::exists(archivo));
    EXPECT_TRUE(ui_->messages().at(0).text.contains(QStringLiteral("no vuelva a contarlo"))) << ui_->messages().at(0).text.toStdString();

    ui_->clear();
    ui_->answerFile(archivo).answer(ui::OK);
    // The record stored with the counts recognises the file, so the second attempt is refused and
    // 12.5 does not become 25.
    EXPECT_EQ(importa(pedido(LectorColector::Symbol), grilla).resultado, InformeImportacion::Rechazado);
    EXPECT_EQ(ui_->messages().at(0).text,
              QStringLiteral("El archivo seleccionado ya se encuentra procesado en la planilla 12"));
    EXPECT_EQ(conteo(QStringLiteral("A1")), 12.5);
}

TEST_P(ImportaConteos, GeneralDelimitadoConStockALaFechaYCopiaSinCsv) {
    if (!listo())
        return;
    // The movements in the line's unit up to the date are its stock.
    bd_.exec(QStringLiteral("INSERT INTO V_MV_STOCK (TC, IDCOMPROBANTE, IDARTICULO, IDDEPOSITO, FECHA, CANTIDADUD, IDUNIDADBASE) "
                            "VALUES ('AJP', 'X1', 'A2', '   1', {d '2019-12-31'}, 7, 'UN'), "
                            "('AJP', 'X2', 'A2', '   1', {d '2020-01-05'}, 100, 'UN')"));
    const QString archivo = ruta(QStringLiteral("PLU.CSV"));
    // The fields are separated by tabs, so the comma in "1,5" is a decimal one. The second line
    // names its article by the internal code, not by a barcode.
    escribe(archivo, "7791234567898\tARROZ\t6\r\nA1\tJABON\t1,5\r\n");
    // No stock range is given: the stock is read all the same.
    PedidoImportacion p = pedido(LectorColector::General);
    std::vector<FilaGrilla> grilla;
    ui_->answerFile(archivo).answer(ui::OK);

    ASSERT_EQ(importa(p, grilla).resultado, InformeImportacion::Importado);

    ASSERT_EQ(grilla.size(), 2u);
    // Only the movement of 31 December comes before the count's date of 1 January: the stock is 7,
    // not 107. With 6 counted the difference is -1.
    EXPECT_EQ(grilla[0][col::Stock], QStringLiteral("7"));
    EXPECT_EQ(numeroCeldaTest(grilla[0][col::Diferencia]), -1);
    EXPECT_EQ(conteo(QStringLiteral("A2")), 6);
    EXPECT_EQ(conteo(QStringLiteral("A2"), "STOCK"), 7);
    EXPECT_EQ(conteo(QStringLiteral("A1")), 1.5);
    EXPECT_TRUE(QFile::exists(ruta(QStringLiteral("PLU_Procesado12.txt"))));
    EXPECT_TRUE(testigos().value(0).contains(QStringLiteral("/UnitechGENERAL_")));
}

// A count is stored as written: an s.o.s quantity with a decimal comma is
// that decimal; a Symbol or Unitech line whose sign is neither "+" nor "-"
// keeps the file out, listed, rather than count it negative; so does a
// general line separated by commas whose count holds a decimal comma.
TEST_P(ImportaConteos, CantidadesYSignosSeLeenComoEstanEscritos) {
    if (!listo())
        return;
    const QString sos = ruta(QStringLiteral("COLECTOR.TXT"));
    // The line is a blank, the code, blanks up to position 42 and a quantity of eight characters.
    // The second quantity has a blank at its end, which must not matter.
    escribe(sos, QByteArray(" A1") + QByteArray(39, ' ') + "   12,50\r\n" + QByteArray(" A2") + QByteArray(39, ' ') +
                     "  -0,25 \r\n");
    std::vector<FilaGrilla> grilla;
    ui_->answerFile(sos).answer(ui::OK);
    ASSERT_EQ(importa(pedido(LectorColector::Sos), grilla).resultado, InformeImportacion::Importado);
    EXPECT_EQ(conteo(QStringLiteral("A1")), 12.5);
    EXPECT_EQ(conteo(QStringLiteral("A2")), -0.25);

    struct Caso {
        LectorColector lector;
        const char* nombre;
        QByteArray datos;
        const char* motivo;
    };
    // Each file has a good line first and a bad one after it. The Unitech line has a blank where
    // the sign goes, the Symbol one a "?". In the general file, 7791234567898,12,5 gives three
    // fields where the layout has two, so 12,5 cannot be told from two separate values.
    const Caso casos[] = {
        {LectorColector::Unitech, "INV.txt", "7791234567898 +00000003000\r\n7791234567898  00000001000\r\n",
         "Línea 2: sin signo (se espera + o -)"},
        {LectorColector::Symbol, "QV.TXT", "00779123456789+ 000000300000\r\n00779123456789? 000000100000\r\n",
         "Línea 2: signo \"?\" no válido (se espera + o -)"},
        {LectorColector::General, "COLECTOR.CSV", "7791234567898,3\r\n7791234567898,12,5\r\n",
         "Línea 2: más campos que los del diseño: la coma separa \"12,5\""},
    };
    // Makes the general layout code and quantity separated by a comma; without it the third case
    // would be read by another layout. It has to be stored before that import starts.
    ajuste(QStringLiteral("ImportaMov"), QStringLiteral("Codigo,Cantidad             (Sep: ,) coma"));
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        ui_->clear();
        const QString archivo = ruta(QString::fromLatin1(c.nombre));
        escribe(archivo, c.datos);
        grilla.clear();
        ui_->answerFile(archivo).answer(ui::OK);
        const InformeImportacion inf = importa(pedido(c.lector), grilla);
        EXPECT_EQ(inf.resultado, InformeImportacion::LineasInvalidas);
        ASSERT_EQ(ui_->messages().size(), 1u);
        EXPECT_TRUE(ui_->messages()[0].text.contains(QStringLiteral("\r\n") + QString::fromUtf8(c.motivo)))
            << ui_->messages()[0].text.toStdString();
        // These are the values the s.o.s import above stored. The good first line of each file
        // would have added 3 to A2.
        EXPECT_EQ(conteo(QStringLiteral("A2")), -0.25);
        EXPECT_EQ(lineasPlanilla(), 2);
        EXPECT_EQ(contenido(archivo), c.datos);
    }
}

TEST_P(ImportaConteos, UnitechRestringeAlDepositoRellenaYSumaALaLineaGuardada) {
    if (!listo())
        return;
    // A1's line holds earlier counts; the grid does not show it.
    bd_.exec(QStringLiteral("INSERT INTO PL_CONTARIOS (IDINVENTARIO, IDARTICULO, STOCK, CONTEO1, CONTEO2, DIFERENCIA) "
                            "VALUES (12, 'A1', 0, 4, 0, 4)"));
    // With this equivalence the box line of the file, 3 boxes, is worth 36 units.
    bd_.exec(QStringLiteral("INSERT INTO S_TA_EQUIV (IDARTICULO, IDUNIDAD, IDUNIDAD_EQUIV, COEFICIENTE) VALUES "
                            "('A1', 'CJ', 'UN', 12)"));
    bd_.exec(QStringLiteral("UPDATE V_MA_ARTICULOS SET CODIGOBARRA = '           07791234567898' WHERE IDARTICULO = 'A2'"));
    // A3 is kept only in depot 2: neither its barcode nor its box code count in depot 1.
    articulo(QStringLiteral("A3"), guardado(QStringLiteral("7790000000001")), guardado(QStringLiteral("17790000000008")),
             QStringLiteral("SAL"), QStringLiteral("1"), QStringLiteral(", IDTIPO, IDUNIDAD"), QStringLiteral(", '   1', 'UN'"));
    // A3 has stock movements, and in depot 2 alone. A1 and A2 have no movements at all and still
    // count in depot 1, so having none does not shut an article out; having them just elsewhere
    // does.
    bd_.exec(QStringLiteral("INSERT INTO V_MV_STOCK (TC, IDCOMPROBANTE, IDARTICULO, IDDEPOSITO, FECHA, CANTIDADUD) "
                            "VALUES ('AJP', 'X1', 'A3', '   2', {d '2019-12-31'}, 5)"));
    const QString archivo = ruta(QStringLiteral("INV.txt"));
    // Code of 14 filled with blanks, a sign and 11 digits with three decimals: 00000003000 is 3.
    // A2's two lines give 1.5 - 0.5 = 1.
    escribe(archivo, "11234567890125+00000003000\r\n"   // box of A1: 3 x 12
                     "7791234567898 +00000001500\r\n"    // A2, found zero-filled to 14
                     "7790000000001 +00000001000\r\n"
                     "17790000000008+00000001000\r\n"
                     "7791234567898 -00000000500\r\n");  // negative
    std::vector<FilaGrilla> grilla{exchange::filaGrillaVacia()};
    ui_->answerFile(archivo).answer(ui::OK);

    const auto inf = importa(pedido(LectorColector::Unitech), grilla);

    ASSERT_EQ(inf.resultado, InformeImportacion::Importado);
    // The 4 already stored plus 3 x 12. The line has to be read from the database, since the grid
    // given to the import is empty and says nothing of it.
    EXPECT_EQ(conteo(QStringLiteral("A1")), 40);
    EXPECT_EQ(conteo(QStringLiteral("A1"), "DIFERENCIA"), 40);
    EXPECT_EQ(conteo(QStringLiteral("A2")), 1);
    EXPECT_EQ(lineasPlanilla(), 2);
    ASSERT_EQ(grilla.size(), 4u);
    EXPECT_EQ(grilla[0][col::Articulo], QStringLiteral("A1"));
    EXPECT_EQ(numeroCeldaTest(grilla[0][col::Conteo1]), 40);   // the line as stored
    // The grid has the code filled to 14, as it was last searched, while the message below names
    // it as the file does.
    EXPECT_EQ(grilla[2][col::Articulo], QStringLiteral("07790000000001"));
    EXPECT_EQ(grilla[2][col::Descripcion], QStringLiteral("INEXISTENTE"));
    EXPECT_EQ(grilla[3][col::Articulo], QStringLiteral("17790000000008"));
    EXPECT_EQ(inf.inexistentes, 2);
    EXPECT_TRUE(ui_->messages().at(0).text.startsWith(QStringLiteral(
        "Proceso finalizado\r\nLíneas leídas: 5. Artículos contados: 2. Códigos inexistentes: 2.\r\n"
        "Códigos sin artículo, no contados:\r\n   7790000000001\r\n   17790000000008\r\n")))
        << ui_->messages().at(0).text.toStdString();
    EXPECT_TRUE(QFile::exists(ruta(QStringLiteral("INV_Procesado12.txt"))));
    EXPECT_TRUE(testigos().value(0).contains(QStringLiteral("/Unitech_"))) << testigos().value(0).toStdString();
    // No file name is proposed for this reader, whereas the s.o.s test below expects "COLECTOR".
    EXPECT_EQ(ui_->shown().front().file.fileName, QString());
}

TEST_P(ImportaConteos, SosPorCodigoInternoEnConteo2YDosImportacionesEnUnSegundo) {
    if (!listo())
        return;
    // A blank, a code of 6, 35 blanks and a quantity of 8: the same 50 characters as the other
    // s.o.s lines of these tests.
    auto linea = [](const char* codigo, const char* cantidad) {
        return QByteArray(" ") + codigo + QByteArray(35, ' ') + cantidad + "\r\n";
    };
    // The second line is nothing but blanks and is passed over. The two lines of A1 add up to 7 in
    // the second count, and ZZZ names no article.
    const QByteArray datos = linea("A1    ", "       3") + "     \r\n" + linea("A1    ", "       4") +
                             linea("ZZZ   ", "   -2.50");
    const QString archivo = ruta(QStringLiteral("COLECTOR.TXT"));
    escribe(archivo, datos);
    PedidoImportacion p = pedido(LectorColector::Sos);
    p.conteo1 = false;
    // The archive names carry the time to the second. A fixed clock makes both imports below ask
    // for the same name, which the real one would do only by chance.
    importador_.reloj = [] { return QDateTime(QDate(2024, 3, 12), QTime(14, 5, 9)); };
    std::vector<FilaGrilla> grilla;
    ui_->answerFile(archivo).answer(ui::OK);

    ASSERT_EQ(importa(p, grilla).resultado, InformeImportacion::Importado);

    EXPECT_EQ(conteo(QStringLiteral("A1"), "CONTEO2"), 7);
    EXPECT_EQ(conteo(QStringLiteral("A1"), "CONTEO1"), 0);
    ASSERT_EQ(grilla.size(), 2u);
    EXPECT_EQ(grilla[0][col::Descripcion], QStringLiteral("LARGA JABON 800G MARCA X"));
    EXPECT_EQ(grilla[1][col::Articulo], QStringLiteral("ZZZ"));
    EXPECT_EQ(grilla[1][col::Descripcion], QStringLiteral("INEXISTENTE"));
    EXPECT_EQ(ui_->shown().front().file.fileName, QStringLiteral("COLECTOR"));
    // For this reader ".TXT" is not taken off the name, so the copy is
    // COLECTOR.TXT_Procesado12.txt and not COLECTOR_Procesado12.txt.
    EXPECT_TRUE(QFile::exists(ruta(QStringLiteral("COLECTOR.TXT_Procesado12.txt"))));

    // The same second again: the archive keeps both copies.
    const QString otro = ruta(QStringLiteral("OTRO.TXT"));
    escribe(otro, linea("A1    ", "       1"));
    ui_->clear();
    ui_->answerFile(otro).answer(ui::OK);
    ASSERT_EQ(importa(p, grilla).resultado, InformeImportacion::Importado);
    // The 7 of the first file and 1 more: other bytes in the same sheet count without a question.
    EXPECT_EQ(conteo(QStringLiteral("A1"), "CONTEO2"), 8);
    QStringList copias = testigos();
    // Sorted because testigos() gives no certain order. The first copy keeps the plain name; the
    // second must get another one and leave the first one's content alone.
    copias.sort();
    ASSERT_EQ(copias.size(), 2);
    EXPECT_EQ(copias[0], QStringLiteral("TESTIGO/INVENTARIO/Planilla_12/UnitechGENERAL_12032024140509.txt"));
    EXPECT_EQ(contenido(bd_.carpeta() + QStringLiteral("/datos/") + copias[0]), datos);
    EXPECT_EQ(contenido(bd_.carpeta() + QStringLiteral("/datos/") + copias[1]), linea("A1    ", "       1"));
}

TEST_P(ImportaConteos, SosLineasSinCantidadSeInformanYNoSeImportaNada) {
    if (!listo())
        return;
    // The second line ends before the column of the quantity. It is told as missing, not taken for
    // 0, and the good line before it is not counted.
    const QByteArray datos = QByteArray(" A1") + QByteArray(39, ' ') + "       3\r\n" + " A1\r\n";
    const QString archivo = ruta(QStringLiteral("COLECTOR.TXT"));
    escribe(archivo, datos);
    std::vector<FilaGrilla> grilla;
    ui_->answerFile(archivo).answer(ui::OK);

    EXPECT_EQ(importa(pedido(LectorColector::Sos), grilla).resultado, InformeImportacion::LineasInvalidas);
    EXPECT_TRUE(ui_->messages().at(0).text.contains(QStringLiteral("\r\nLínea 2: sin cantidad\r\n")));
    EXPECT_EQ(contenido(archivo), datos);
    EXPECT_EQ(lineasPlanilla(), 0);
}

// A process killed at each point of an import: the test program runs
// itself as a child (the test below) that imports and kills itself at the
// point named in its environment; the database and the files must then show
// the import done and recorded, or nothing done, and importing the file again
// must count it exactly once and finish its copies.
TEST_P(ImportaConteos, UnProcesoMuertoEnCualquierPasoDejaLaImportacionHechaONada) {
    if (!listo())
        return;
    const QString archivo = ruta(QStringLiteral("CONTEO.TXT"));
    const QString procesado = ruta(QStringLiteral("CONTEO_Procesado12.txt"));
    const QByteArray datos("00123456789012+ 000001250000\r\n00779000000000+ 000000100000\r\n");
    // The order of the steps, read down the table: commit, "_Procesado" copy, archive copy. Each
    // row says what must be there when the process dies at that point. The deletion of the
    // original comes after all four, so the file is still there in every case.
    const struct {
        EtapaImportacion etapa;
        bool confirmado, copiaProcesada, copiaTestigo;
    } casos[] = {
        {EtapaImportacion::AntesDeConfirmar, false, false, false},
        {EtapaImportacion::DespuesDeConfirmar, true, false, false},
        {EtapaImportacion::TrasCopiaProcesada, true, true, false},
        {EtapaImportacion::TrasCopiaTestigo, true, true, true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(int(c.etapa));
        // The database and the folders are the same for all the cases. Lines, records, copies and
        // archive must go, or one case would find what the one before it left; the header of sheet
        // 12 stays.
        bd_.exec(QStringLiteral("DELETE FROM PL_CONTARIOS"));
        bd_.exec(QStringLiteral("DELETE FROM PL_CONTARIOS_ARCHIVOS"));
        QFile::remove(procesado);
        QDir(bd_.carpeta() + QStringLiteral("/datos/TESTIGO")).removeRecursively();
        escribe(archivo, datos);

        QProcess hijo;
        inicia(hijo, c.etapa, archivo);
        ASSERT_TRUE(hijo.waitForFinished(120000));
        // A process ended by a signal is a CrashExit. A normal end means the child never reached
        // the point, and its output then tells why.
        ASSERT_EQ(hijo.exitStatus(), QProcess::CrashExit) << hijo.readAllStandardOutput().toStdString();

        const double registrado =
            numero(QStringLiteral("SELECT COUNT(*) FROM PL_CONTARIOS_ARCHIVOS WHERE IDINVENTARIO = 12"));
        EXPECT_EQ(registrado, c.confirmado ? 1 : 0);
        // The record and the counts are in one transaction, so they are both there or both
        // missing; -1 is the value for no line.
        EXPECT_EQ(conteo(QStringLiteral("A1")), c.confirmado ? 12.5 : -1);
        EXPECT_EQ(contenido(archivo), datos);
        EXPECT_EQ(QFile::exists(procesado), c.copiaProcesada);
        EXPECT_EQ(testigos().size(), c.copiaTestigo ? 1 : 0);

        // Imported again: counted once, and the copies and deletion done.
        std::vector<FilaGrilla> grilla;
        ui_->clear();
        ui_->answerFile(archivo).answer(ui::OK);
        const auto inf = importa(pedido(LectorColector::Symbol), grilla);
        // After a commit the second import is refused, because the file is recorded, but it still
        // completes the copies and deletes the original. Before the commit there is nothing
        // recorded and it is an import like the first.
        EXPECT_EQ(inf.resultado, c.confirmado ? InformeImportacion::Rechazado : InformeImportacion::Importado);
        if (c.confirmado) {
            EXPECT_EQ(ui_->messages().at(0).text,
                      QStringLiteral("El archivo seleccionado ya se encuentra procesado en la planilla 12"));
        }
        EXPECT_EQ(conteo(QStringLiteral("A1")), 12.5);
        EXPECT_EQ(lineasPlanilla(), 1);
        EXPECT_FALSE(QFile::exists(archivo));
        EXPECT_EQ(contenido(procesado), datos);
        // One copy even when the child had already written it: finishing an import must not file
        // the same content twice.
        ASSERT_EQ(testigos().size(), 1);
        const QString carpeta = bd_.carpeta() + QStringLiteral("/datos/TESTIGO/INVENTARIO/Planilla_12/");
        EXPECT_EQ(contenido(carpeta + testigos()[0].section(QLatin1Char('/'), -1)), datos);
        EXPECT_EQ(contenido(carpeta + testigos()[0].section(QLatin1Char('/'), -1).chopped(4) +
                            QStringLiteral("_INEXISTENTES.log")),
                  QByteArray("7790000000003\r\n"));
    }
}

// A file belongs to the sheet it was read into. In another sheet the same
// bytes are a file like any other, and the first sheet's copies stay as they
// were; in the same sheet, bytes already imported under any name count
// again only when the clerk says so: the question names the earlier file
// and its date, and "No" is its default.
TEST_P(ImportaConteos, ElArchivoEsDeSuPlanillaYSuContenidoNoSeCuentaDosVecesSinPreguntar) {
    if (!listo())
        return;
    bd_.exec(QStringLiteral("INSERT INTO PL_CONTARIOScab (IDINVENTARIO, FECHA, IDDEPOSITO) VALUES (13, {d '2020-01-01'}, '   1')"));
    const QByteArray datos("4+7791234567898\r\n");
    const QString colector = ruta(QStringLiteral("COLECTOR.TXT"));
    const QString copia = ruta(QStringLiteral("COPIA.TXT"));
    // The fixture's conteo looks at sheet 12 alone, and this test compares two sheets.
    const auto conteoEn = [&](int planilla) {
        return numero(QStringLiteral("SELECT CONTEO1 FROM PL_CONTARIOS WHERE IDINVENTARIO = %1").arg(planilla));
    };
    std::vector<FilaGrilla> grilla;
    escribe(colector, datos);
    ui_->answerFile(colector).answer(ui::OK);
    ASSERT_EQ(importa(pedido(LectorColector::UnitechBasico), grilla).resultado, InformeImportacion::Importado);
    const QString procesado12 = ruta(QStringLiteral("COLECTOR_Procesado12.txt"));
    // Kept to show later that importing into sheet 13 did not even rewrite the copy of sheet 12
    // with the same bytes.
    const QDateTime antes = QFileInfo(procesado12).lastModified();
    const QStringList testigos12 = testigos();

    // The same bytes, under the same name, into another sheet.
    escribe(colector, datos);
    ui_->clear();
    ui_->answerFile(colector).answer(ui::OK);
    ASSERT_EQ(importa(pedido(LectorColector::UnitechBasico, QStringLiteral("13")), grilla).resultado,
              InformeImportacion::Importado);
    // One message, the final one: no question is asked, since the earlier import belongs to
    // another sheet.
    EXPECT_EQ(ui_->messages().size(), 1u);
    EXPECT_EQ(conteoEn(13), 4);
    EXPECT_EQ(conteoEn(12), 4);
    EXPECT_FALSE(QFile::exists(colector));
    EXPECT_EQ(contenido(ruta(QStringLiteral("COLECTOR_Procesado13.txt"))), datos);
    EXPECT_EQ(QFileInfo(procesado12).lastModified(), antes);
    QStringList todos = testigos();
    ASSERT_EQ(todos.size(), 2);
    EXPECT_TRUE(todos.contains(testigos12.value(0)));
    EXPECT_EQ(todos.filter(QStringLiteral("/Planilla_13/")).size(), 1);

    // The same bytes under another name into the first sheet: asked, and
    // "No" leaves everything as it was.
    const vb::Value registrada = bd_.valor(QStringLiteral("SELECT FECHA FROM PL_CONTARIOS_ARCHIVOS WHERE IDINVENTARIO = 12"));
    // The engines return the stored date as a date or as text. Both are brought to the form the
    // question uses, to the minute.
    const QString fecha = (registrada.isDate() ? registrada.rawDate() : *db::readDateText(registrada.text()))
                              .toDateTime()
                              .toString(QStringLiteral("dd/MM/yyyy HH:mm"));
    escribe(copia, datos);
    ui_->clear();
    ui_->answerFile(copia).answer(ui::No);
    EXPECT_EQ(importa(pedido(LectorColector::UnitechBasico), grilla).resultado, InformeImportacion::Rechazado);
    ASSERT_EQ(ui_->messages().size(), 1u);
    const ui::Shown pregunta = ui_->messages().at(0);
    EXPECT_EQ(pregunta.text, QStringLiteral("El contenido de este archivo ya se importó en la planilla 12: archivo "
                                            "COLECTOR.TXT, el %1.\r\n¿Desea importarlo de nuevo y sumar sus conteos "
                                            "otra vez?")
                                 .arg(fecha));
    EXPECT_EQ(pregunta.buttons, ui::Buttons::YesNo);
    // Buttons are numbered from 0, so 1 is "No": pressing Enter without reading does not count the
    // file twice.
    EXPECT_EQ(pregunta.defaultButton, 1);
    EXPECT_EQ(pregunta.icon, ui::Icon::Question);
    EXPECT_EQ(conteoEn(12), 4);
    EXPECT_EQ(contenido(copia), datos);
    EXPECT_EQ(registros(), 1);

    // "Sí": counted again, and recorded as a second import of those bytes.
    ui_->clear();
    // Yes for the question and OK for the final message; 4 + 4 gives the 8 below.
    ui_->answerFile(copia).answer(ui::Yes).answer(ui::OK);
    EXPECT_EQ(importa(pedido(LectorColector::UnitechBasico), grilla).resultado, InformeImportacion::Importado);
    EXPECT_EQ(conteoEn(12), 8);
    EXPECT_FALSE(QFile::exists(copia));
    // VEZ numbers the imports of the same content into the same sheet, so the second one gets a
    // record of its own beside the first.
    EXPECT_EQ(numero(QStringLiteral("SELECT MAX(VEZ) FROM PL_CONTARIOS_ARCHIVOS WHERE IDINVENTARIO = 12")), 2);

    // The same name and bytes once more, after both imports finished: a new
    // file to ask about, naming the latest.
    escribe(colector, datos);
    ui_->clear();
    // Name and bytes match an earlier import here too, as in the tests with missing copies. The
    // difference is that this one was finished, so there is nothing to complete and the clerk is
    // asked.
    ui_->answerFile(colector).answer(ui::No);
    EXPECT_EQ(importa(pedido(LectorColector::UnitechBasico), grilla).resultado, InformeImportacion::Rechazado);
    EXPECT_TRUE(ui_->messages().at(0).text.startsWith(
        QStringLiteral("El contenido de este archivo ya se importó en la planilla 12: archivo COPIA.TXT, el ")))
        << ui_->messages().at(0).text.toStdString();
    EXPECT_TRUE(ui_->messages().at(0).text.contains(QStringLiteral(" (ya son 2 importaciones).")));
    EXPECT_EQ(conteoEn(12), 8);
    EXPECT_TRUE(QFile::exists(colector));
}

// A copy that cannot be written after the commit (a file stands where the
// archive folder goes, a folder where the "_Procesado" copy goes): the
// counts stay stored, the clerk is told which copy is missing, and the file
// stays. Imported again once the way is clear, it is not counted again:
// the missing copies are written, then the file goes.
TEST_P(ImportaConteos, UnaCopiaQueNoSePuedeEscribirConservaElArchivoHastaEscribirla) {
    if (!listo())
        return;
    const QString archivo = ruta(QStringLiteral("CONTEO.TXT"));
    const QString procesado = ruta(QStringLiteral("CONTEO_Procesado12.txt"));
    const QString testigo = bd_.carpeta() + QStringLiteral("/datos/TESTIGO");
    const QByteArray datos("00123456789012+ 000001250000\r\n00779000000000+ 000000100000\r\n");
    // What is put in the way, and the words the message must use for what is missing. In the first
    // case the list of unknown codes goes with the archive copy, since both are in the same
    // folder; %1 stands in that text twice and one arg() fills both.
    const struct {
        QString estorbo;     // a folder when it is the "_Procesado" copy, a file otherwise
        bool dialogos;       // the archive copy's own error dialogs come first
        QString falta;
    } casos[] = {
        {testigo, true,
         QStringLiteral("la copia en el archivo de la planilla (%1) y la lista de códigos sin artículo %1/Symbol_")
             .arg(QDir::toNativeSeparators(testigo + QStringLiteral("/INVENTARIO/Planilla_12")))},
        {procesado, false, QStringLiteral("la copia ") + QDir::toNativeSeparators(procesado)},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.estorbo.toStdString());
        // The obstacles of the case before have to go along with its lines and records. "TESTIGO"
        // may be a folder or a file by now, so both ways of removing it are tried.
        bd_.exec(QStringLiteral("DELETE FROM PL_CONTARIOS"));
        bd_.exec(QStringLiteral("DELETE FROM PL_CONTARIOS_ARCHIVOS"));
        QDir(testigo).removeRecursively();
        QFile::remove(testigo);
        QFile::remove(procesado);
        escribe(archivo, datos);
        if (c.dialogos)
            escribe(c.estorbo, "no es una carpeta");
        else
            ASSERT_TRUE(QDir().mkpath(c.estorbo));

        std::vector<FilaGrilla> grilla;
        ui_->clear();
        ui_->answerFile(archivo);
        // A failing archive step shows its own message, answered OK, and then the error dialog,
        // answered with leave. The "_Procesado" copy has no dialogs, and an answer queued for them
        // would be used up by the wrong one.
        if (c.dialogos)
            ui_->answer(ui::OK).answer(core::AnswerAbort);
        ui_->answer(ui::OK);
        const auto inf = importa(pedido(LectorColector::Symbol), grilla);
        EXPECT_EQ(inf.resultado, InformeImportacion::Importado);
        EXPECT_FALSE(inf.originalBorrado);
        EXPECT_EQ(conteo(QStringLiteral("A1")), 12.5);
        EXPECT_EQ(contenido(archivo), datos);
        // The last message, since in the first case two dialogs come before it.
        const ui::Shown fin = ui_->messages().back();
        EXPECT_TRUE(fin.text.startsWith(QStringLiteral("Proceso finalizado\r\n"))) << fin.text.toStdString();
        EXPECT_TRUE(fin.text.contains(QStringLiteral("\r\nLos conteos quedaron guardados, pero no se pudo escribir ") +
                                      c.falta))
            << fin.text.toStdString();
        EXPECT_TRUE(fin.text.endsWith(QStringLiteral(". El archivo ") + QDir::toNativeSeparators(archivo) +
                                      QStringLiteral(" se conservó y ya quedó registrado como procesado en la planilla "
                                                     "12: no vuelva a contarlo; al importarlo de nuevo sólo se "
                                                     "completan sus copias y se borra.")))
            << fin.text.toStdString();
        EXPECT_EQ(fin.icon, ui::Icon::Exclamation);
        // The import is stored but marked as not finished. That mark is what makes the next import
        // of the file complete it, rather than ask whether to count it again.
        EXPECT_EQ(registros(QStringLiteral("TERMINADO = 0")), 1);

        // The way cleared, imported again: finished, counted once.
        QDir(c.estorbo).removeRecursively();
        QFile::remove(c.estorbo);
        ui_->clear();
        ui_->answerFile(archivo).answer(ui::OK);
        // Refused, and yet the missing work is done: the checks below find the original deleted,
        // both copies and the list written, and the mark at 1.
        EXPECT_EQ(importa(pedido(LectorColector::Symbol), grilla).resultado, InformeImportacion::Rechazado);
        EXPECT_EQ(ui_->messages().at(0).text,
                  QStringLiteral("El archivo seleccionado ya se encuentra procesado en la planilla 12"));
        EXPECT_FALSE(QFile::exists(archivo));
        EXPECT_EQ(contenido(procesado), datos);
        ASSERT_EQ(testigos().size(), 1);
        const QString copia = carpetaTestigos() + testigos()[0].section(QLatin1Char('/'), -1);
        EXPECT_EQ(contenido(copia), datos);
        EXPECT_EQ(contenido(copia.chopped(4) + QStringLiteral("_INEXISTENTES.log")), QByteArray("7790000000003\r\n"));
        EXPECT_EQ(conteo(QStringLiteral("A1")), 12.5);
        EXPECT_EQ(registros(QStringLiteral("TERMINADO = 1")), 1);
    }
}

// The import that finishes a file whose archive copy could not be written
// is itself killed at each step: the file stays until every copy is there,
// and the next import finishes it, never counting it twice.
TEST_P(ImportaConteos, UnProcesoMuertoAlCompletarUnaCopiaFaltanteNoCuentaDosVeces) {
    if (!listo())
        return;
    const QString archivo = ruta(QStringLiteral("CONTEO.TXT"));
    const QString testigo = bd_.carpeta() + QStringLiteral("/datos/TESTIGO");
    const QByteArray datos("00123456789012+ 000001250000\r\n00779000000000+ 000000100000\r\n");
    for (const EtapaImportacion etapa : {EtapaImportacion::TrasCopiaProcesada, EtapaImportacion::TrasCopiaTestigo}) {
        SCOPED_TRACE(int(etapa));
        bd_.exec(QStringLiteral("DELETE FROM PL_CONTARIOS"));
        bd_.exec(QStringLiteral("DELETE FROM PL_CONTARIOS_ARCHIVOS"));
        QDir(testigo).removeRecursively();
        escribe(testigo, "no es una carpeta");
        escribe(archivo, datos);
        std::vector<FilaGrilla> grilla;
        ui_->clear();
        // The first import is left half done on purpose. The OK and the leave in the middle answer
        // the archive's failure, the last OK the final message.
        ui_->answerFile(archivo).answer(ui::OK).answer(core::AnswerAbort).answer(ui::OK);
        ASSERT_EQ(importa(pedido(LectorColector::Symbol), grilla).resultado, InformeImportacion::Importado);
        ASSERT_TRUE(QFile::exists(archivo));
        // The way is free before the child starts, so the child's import is the one that completes
        // the copies.
        QFile::remove(testigo);

        QProcess hijo;
        inicia(hijo, etapa, archivo);
        ASSERT_TRUE(hijo.waitForFinished(120000));
        ASSERT_EQ(hijo.exitStatus(), QProcess::CrashExit) << hijo.readAllStandardOutput().toStdString();
        EXPECT_EQ(contenido(archivo), datos);
        // Killed after the first copy there is no archive copy yet, and after the second there is
        // one. In both cases the original is still there.
        EXPECT_EQ(testigos().size(), etapa == EtapaImportacion::TrasCopiaTestigo ? 1 : 0);
        // The import is marked as finished after its copies, so a death between them leaves it at
        // 0 and the next import takes it up again.
        EXPECT_EQ(registros(QStringLiteral("TERMINADO = 0")), 1);

        ui_->clear();
        ui_->answerFile(archivo).answer(ui::OK);
        EXPECT_EQ(importa(pedido(LectorColector::Symbol), grilla).resultado, InformeImportacion::Rechazado);
        EXPECT_FALSE(QFile::exists(archivo));
        ASSERT_EQ(testigos().size(), 1);
        EXPECT_EQ(contenido(carpetaTestigos() + testigos()[0].section(QLatin1Char('/'), -1)), datos);
        EXPECT_EQ(conteo(QStringLiteral("A1")), 12.5);
        EXPECT_EQ(registros(QStringLiteral("TERMINADO = 1")), 1);
    }
}

// A code longer than the article code column (a GS1-128 label) is looked
// up in no article column; only the general layout's article finder is
// asked, and when it finds nothing the code has no article and the rest of
// the file counts.
TEST_P(ImportaConteos, UnCodigoLargoEsUnCodigoSinArticuloYElRestoSeCuenta) {
    if (!listo())
        return;
    // 27 characters, two more than the article code column. The test checks that length itself, so
    // that shortening the text cannot empty it of meaning unnoticed.
    const QString largo = QStringLiteral("(01)07791234567898(10)LOTE4");
    ASSERT_GT(largo.size(), 25);
    // The long code stands between two good lines, so that a total of 3 + 2 = 5 shows that the
    // lines after it are read too.
    const struct {
        LectorColector lector;
        const char* nombre;
        QString datos;
    } casos[] = {
        {LectorColector::UnitechBasico, "INVENT.TXT", QStringLiteral("3+7791234567898\r\n1+") + largo + QStringLiteral("\r\n2+7791234567898\r\n")},
        {LectorColector::General, "COLECTOR.CSV",
         QStringLiteral("7791234567898\tARROZ\t3\r\n") + largo + QStringLiteral("\tETIQUETA\t1\r\n7791234567898\tARROZ\t2\r\n")},
    };
    QStringList buscados;
    // Stands in for the article finder: notes what it is asked and finds nothing. The list is
    // cleared at each case, so it tells which reader asked.
    importador_.buscador = [&](const QString& codigo, exchange::ArticuloImportado&, double&) {
        buscados << codigo;
        return false;
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        buscados.clear();
        bd_.exec(QStringLiteral("DELETE FROM PL_CONTARIOS"));
        const QString archivo = ruta(QString::fromLatin1(c.nombre));
        escribe(archivo, c.datos.toLatin1());
        std::vector<FilaGrilla> grilla;
        ui_->clear();
        ui_->answerFile(archivo).answer(ui::OK);
        const auto inf = importa(pedido(c.lector), grilla);
        ASSERT_EQ(inf.resultado, InformeImportacion::Importado) << ui_->messages().at(0).text.toStdString();
        EXPECT_EQ(conteo(QStringLiteral("A2")), 5);
        ASSERT_EQ(grilla.size(), 2u);
        EXPECT_EQ(grilla[1][col::Articulo], largo);
        EXPECT_EQ(grilla[1][col::Descripcion], QStringLiteral("INEXISTENTE"));
        EXPECT_TRUE(ui_->messages().at(0).text.contains(QStringLiteral("Códigos sin artículo, no contados:\r\n   ") + largo));
        // The general reader asks for the long code alone, because A2's barcode was already found
        // by the lookups. The other reader does not ask at all.
        EXPECT_EQ(buscados, c.lector == LectorColector::General ? QStringList{largo} : QStringList{});
    }
}

// The article finder reads a quantity before a code: with it, a line of the
// general layout may be longer than an article code and still name one. A
// code the finder cannot place, however long a line allows, has no article.
TEST_P(ImportaConteos, ElBuscadorLeeUnCodigoLargoConCantidad) {
    if (!listo())
        return;
    // With "12*" before it the text in the file is 27 characters, longer than the code column,
    // although the code itself fits in it.
    const QString codigo24 = QStringLiteral("ETIQUETA-DE-24-LETRAS-XY");
    ASSERT_EQ(codigo24.size(), 24);
    articulo(codigo24, QString(), QString(), QStringLiteral("ETIQUETA"), QStringLiteral("2"),
             QStringLiteral(", IDTIPO, IDUNIDAD"), QStringLiteral(", '   1', 'UN'"));
    // With the rest of its fields the line has 1008 characters, inside the 1024 a line may have.
    // It is therefore an unknown code and not an invalid line.
    const QString largo(1000, QLatin1Char('9'));
    const QString archivo = ruta(QStringLiteral("COLECTOR.CSV"));
    escribe(archivo, (QStringLiteral("12*") + codigo24 + QStringLiteral("\tETIQUETA\t1\r\n") + largo +
                      QStringLiteral("\tLARGO\t1\r\n7791234567898\tARROZ\t2\r\n"))
                         .toLatin1());
    std::vector<FilaGrilla> grilla;
    ui_->answerFile(archivo).answer(ui::OK);
    const auto inf = importa(pedido(LectorColector::General), grilla);
    ASSERT_EQ(inf.resultado, InformeImportacion::Importado) << ui_->messages().at(0).text.toStdString();
    ASSERT_EQ(ui_->messages().size(), 1u);
    // The 12 comes from the text before the asterisk; the quantity field of the line is 1.
    EXPECT_EQ(conteo(codigo24), 12);
    EXPECT_EQ(conteo(QStringLiteral("A2")), 2);
    ASSERT_EQ(grilla.size(), 3u);
    EXPECT_EQ(grilla[0][col::Articulo], codigo24);
    EXPECT_EQ(numeroCeldaTest(grilla[0][col::Conteo1]), 12);
    EXPECT_EQ(grilla[1][col::Articulo], largo);
    EXPECT_EQ(grilla[1][col::Descripcion], QStringLiteral("INEXISTENTE"));
    // A code the finder placed must not also be told as one without an article.
    EXPECT_FALSE(ui_->messages()[0].text.contains(codigo24));
}

// The general files' layout is the setting's, read before the file is
// chosen and used when its lines are split. In the code-only layout a line
// counts only when the article finder reads a quantity from it: a code
// found by the lookups, without one, is told and not counted.
TEST_P(ImportaConteos, EnLaDisposicionSoloCodigoCuentaLoQueElBuscadorLee) {
    if (!listo())
        return;
    bd_.exec(QStringLiteral("INSERT INTO TA_CONFIGURACION (GRUPO, CLAVE, VALOR) VALUES ('DATOS', 'ImportaMov', "
                            "'Codigo (Solo para productos Pesables)')"));
    const QString archivo = ruta(QStringLiteral("COLECTOR.CSV"));
    // The first and third lines are found as A2 by the lookups but bring no quantity. The second
    // reaches the finder, which reads 12 units of A1.
    escribe(archivo, "7791234567898\r\n12*1234567890128\r\n7791234567898\r\n");
    std::vector<FilaGrilla> grilla;
    ui_->answerFile(archivo).answer(ui::OK);
    const auto inf = importa(pedido(LectorColector::General), grilla);
    ASSERT_EQ(inf.resultado, InformeImportacion::Importado) << ui_->messages().at(0).text.toStdString();
    EXPECT_EQ(inf.sinCantidad, 2);
    EXPECT_EQ(conteo(QStringLiteral("A1")), 12);
    EXPECT_EQ(lineasPlanilla(), 1);
    // A2 gets no row: a line without a quantity leaves the grid as it is, and is told by its
    // number in the message alone.
    ASSERT_EQ(grilla.size(), 1u);
    EXPECT_EQ(grilla[0][col::Articulo], QStringLiteral("A1"));
    EXPECT_EQ(ui_->messages().at(0).text,
              QStringLiteral("Proceso finalizado\r\nLíneas leídas: 3. Artículos contados: 1. Códigos inexistentes: 0.\r\n"
                             "Líneas sin cantidad, no contadas: 2"));
    EXPECT_FALSE(QFile::exists(archivo));
}

// Codes without an article are named as the file holds them (the grid shows
// the code as last looked up, zero-filled); a repeated one gets one row, the
// grid takes the first thousand, and the list beside the archive copy, in
// UTF-8, names them all.
TEST_P(ImportaConteos, LosCodigosSinArticuloSeNombranComoVienenYSeListanEnUtf8) {
    if (!listo())
        return;
    // The mark at the start makes the text UTF-8, which the "Ñ" and the "€" need. The code
    // 99999999 comes twice, with A2's line between the two.
    QByteArray datos = QByteArray("\xEF\xBB\xBF") + "1+99999999\r\n3+7791234567898\r\n1+99999999\r\n1+" +
                       QStringLiteral("ÑANDÚ€1").toUtf8() + "\r\n";
    for (int i = 0; i < exchange::kInexistentesEnGrilla - 1; ++i)
        datos += "1+Z" + QByteArray::number(i) + "\r\n";
    const QString archivo = ruta(QStringLiteral("INVENT.TXT"));
    escribe(archivo, datos);
    std::vector<FilaGrilla> grilla;
    ui_->answerFile(archivo).answer(ui::OK);

    const auto inf = importa(pedido(LectorColector::UnitechBasico), grilla);

    ASSERT_EQ(inf.resultado, InformeImportacion::Importado);
    EXPECT_EQ(conteo(QStringLiteral("A2")), 3);
    // 99999999, ÑANDÚ€1 and the Z codes, one fewer than the grid takes: one code more than fits in
    // the grid.
    const int distintos = exchange::kInexistentesEnGrilla + 1;
    // The figure in the report counts lines, so the repeated code is in it twice; the message
    // below gives the different codes.
    EXPECT_EQ(inf.inexistentes, distintos + 1);
    // As many unknown codes as the limit allows, and A2's row, which does not count against it.
    ASSERT_EQ(grilla.size(), size_t(exchange::kInexistentesEnGrilla) + 1);
    EXPECT_EQ(grilla[0][col::Articulo], QStringLiteral("00000099999999"));
    EXPECT_EQ(grilla[0][col::Descripcion], QStringLiteral("INEXISTENTE"));
    EXPECT_EQ(grilla[1][col::Articulo], QStringLiteral("A2"));
    // Filled to 14 counting characters, not bytes: seven zeros before a code of seven characters,
    // though in UTF-8 it takes more bytes than that.
    EXPECT_EQ(grilla[2][col::Articulo], QStringLiteral("0000000ÑANDÚ€1"));
    // With the two other unknown codes, Z0 to Z997 make the first thousand. Z998 is the one left
    // out of the grid.
    EXPECT_TRUE(grilla.back()[col::Articulo].endsWith(QStringLiteral("Z997")));
    const QString fin = ui_->messages().at(0).text;
    // The lines read are one for each different code, the repeated one and A2's: distintos + 2.
    EXPECT_TRUE(fin.startsWith(QStringLiteral("Proceso finalizado\r\nLíneas leídas: %1. Artículos contados: 1. Códigos "
                                              "inexistentes: %2.\r\nCódigos sin artículo, no contados:\r\n   99999999\r\n"
                                              "   ÑANDÚ€1\r\n   Z0\r\n")
                                   .arg(distintos + 2)
                                   .arg(distintos)))
        << fin.toStdString();
    // The message names twenty codes and gives the number of the rest.
    EXPECT_TRUE(fin.contains(QStringLiteral("\r\n   ... y %1 más\r\nLa grilla muestra los primeros %2.\r\n")
                                 .arg(distintos - 20)
                                 .arg(exchange::kInexistentesEnGrilla)))
        << fin.toStdString();
    QByteArray lista = QByteArray("99999999\r\n") + QStringLiteral("ÑANDÚ€1").toUtf8() + "\r\n";
    // The list goes on to Z998, which neither the grid nor the message names, and has the repeated
    // code once. It keeps the order in which the codes first come up in the file.
    for (int i = 0; i < exchange::kInexistentesEnGrilla - 1; ++i)
        lista += "Z" + QByteArray::number(i) + "\r\n";
    EXPECT_EQ(contenido(inf.listaInexistentes), lista);
}

// The Unitech file: a short code is looked up zero-filled to 13 (and then
// 14), and one that names no article is told as the file holds it.
TEST_P(ImportaConteos, UnitechRellenaLosCodigosCortosYNombraLosInexistentesComoVienen) {
    if (!listo())
        return;
    // Stored with 13 digits after one leading zero, while the file has the 12 without it: just the
    // search filled to 13 matches.
    bd_.exec(QStringLiteral("UPDATE V_MA_ARTICULOS SET CODIGOBARRA = '            0779123456789' WHERE IDARTICULO = 'A2'"));
    const QString archivo = ruta(QStringLiteral("INV.txt"));
    escribe(archivo, "779123456789  +00000002000\r\n"
                     "99999999      +00000001000\r\n");
    std::vector<FilaGrilla> grilla;
    ui_->answerFile(archivo).answer(ui::OK);

    ASSERT_EQ(importa(pedido(LectorColector::Unitech), grilla).resultado, InformeImportacion::Importado);

    EXPECT_EQ(conteo(QStringLiteral("A2")), 2);
    ASSERT_EQ(grilla.size(), 2u);
    // The last search was the one filled to 14, and that is the form the grid keeps; the message
    // has the eight digits of the file.
    EXPECT_EQ(grilla[1][col::Articulo], QStringLiteral("00000099999999"));
    EXPECT_TRUE(ui_->messages().at(0).text.contains(QStringLiteral("Códigos sin artículo, no contados:\r\n   99999999\r\n")))
        << ui_->messages().at(0).text.toStdString();
}

// Counts whose sum for one article goes beyond what a sheet holds: the file
// is refused naming the article, the figure and the lines that count it.
TEST_P(ImportaConteos, UnaSumaFueraDeRangoNombraElArticuloYSusLineas) {
    if (!listo())
        return;
    QByteArray datos = "2+7791234567898\r\n";
    // Each quantity has 14 digits and passes on its own line. Only the sum, 11 x 90000000000000 =
    // 990000000000000, has 15. No box equivalence is stored in this test, so the figures are not
    // multiplied.
    for (int i = 0; i < 11; ++i)
        datos += "90000000000000+11234567890125\r\n";
    const QString archivo = ruta(QStringLiteral("INVENT.TXT"));
    escribe(archivo, datos);
    std::vector<FilaGrilla> grilla;
    ui_->answerFile(archivo).answer(ui::OK);

    EXPECT_EQ(importa(pedido(LectorColector::UnitechBasico), grilla).resultado, InformeImportacion::Fallido);

    EXPECT_EQ(ui_->messages().at(0).text,
              QStringLiteral("La importación no se completó: la planilla y el archivo quedaron como estaban.\r\n"
                             "El conteo del artículo A1 llegaría a 990000000000000, más de lo que admite una planilla "
                             "(14 cifras enteras). Líneas del archivo que lo cuentan: 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, "
                             "12. Corrija el archivo y vuelva a importarlo."));
    // A2's line is good and is not stored either: one article beyond the range keeps the whole
    // file out.
    EXPECT_EQ(lineasPlanilla(), 0);
    EXPECT_EQ(registros(), 0);
    EXPECT_EQ(contenido(archivo), datos);
    EXPECT_TRUE(grilla.empty());
}

// Another workstation holds the sheet past the wait: told once, in the
// words every write uses for it (no engine words), then that nothing was
// imported and the file stayed as it was.
TEST_P(ImportaConteos, UnaBaseOcupadaSeExplicaEnCastellano) {
    if (!listo())
        return;
    // The waits short, so the test does not wait the real ones out.
    ado::EngineSettings motor = ado::engineSettings();
    // The waiting time is set before the database is opened again, so the connection the import
    // uses is opened with it. SQLite gets a limit of its own below, on the open connection.
    motor.lockTimeoutMs = 1000;
    ado::setEngineSettings(motor);
    ASSERT_TRUE(bd_.abre());
    if (bd_.sqlite())
        db::gBaseDatos().gCnn.setCommandTimeout(1);
    ado::Connection otra;
    otra.Open(bd_.texto(bd_.base));
    otra.BeginTrans();
    // Writes the value that is already there: nothing changes, but the open transaction keeps the
    // lock, as another workstation in the middle of a write would.
    otra.Execute(QStringLiteral("UPDATE PL_CONTARIOScab SET FINALIZADA = FINALIZADA WHERE IDINVENTARIO = 12"));
    const QString archivo = ruta(QStringLiteral("CONTEO.TXT"));
    const QByteArray datos("00123456789012+ 000001250000\r\n");
    escribe(archivo, datos);
    std::vector<FilaGrilla> grilla;
    ui_->answerFile(archivo).answer(ui::OK);

    const InformeImportacion inf = importa(pedido(LectorColector::Symbol), grilla);
    // Undone before any check, because the checks read the same tables and would have to wait for
    // this transaction too.
    otra.RollbackTrans();
    otra.Close();
    EXPECT_EQ(inf.resultado, InformeImportacion::Fallido);
    // The failure is marked as coming from outside, and there is no refusal: the state of the
    // sheet was never the reason, so the same import can be tried again.
    EXPECT_TRUE(inf.fallaAjena);
    EXPECT_TRUE(inf.rechazo.vacio());

    ASSERT_EQ(ui_->messages().size(), 1u);
    EXPECT_EQ(ui_->messages().at(0).text.toStdString(),
              (esperatest::textoOcupada(GetParam(), 12) + QStringLiteral("\r\nNo se importó nada: el archivo quedó como estaba."))
                  .toStdString());
    EXPECT_EQ(contenido(archivo), datos);
    EXPECT_EQ(lineasPlanilla(), 0);
}

// Two workstations import one file into one new sheet at once: the second
// to store it is refused (the engine's unique key, or the record the first
// left, told in Spanish), and the file counts once.
TEST_P(ImportaConteos, DosEstacionesImportanUnArchivoALaVezYCuentaUnaVez) {
    if (!listo())
        return;
    const QString archivo = ruta(QStringLiteral("CONTEO.TXT"));
    const QByteArray datos("00123456789012+ 000001250000\r\n");
    escribe(archivo, datos);
    QProcess hijo;
    // The child stops instead of dying, at the last point before its commit. Its import into sheet
    // 99, which has no header yet, is written and holds its locks while it sleeps.
    inicia(hijo, EtapaImportacion::AntesDeConfirmar, archivo, true, QStringLiteral("99"));
    ASSERT_TRUE(hijo.waitForStarted());
    // The other workstation holds its import, stored and not committed.
    const auto detenido = [&] {
        // The third field of /proc/<pid>/stat is the state of the process, and T is stopped.
        // Splitting at blanks works as long as the program's name, the second field, has none.
        QFile f(QStringLiteral("/proc/%1/stat").arg(hijo.processId()));
        return f.open(QIODevice::ReadOnly) && f.readAll().split(' ').value(2) == "T";
    };
    // Looks every 50 ms for at most a minute, and gives up at once if the child ends by itself.
    for (int i = 0; i < 1200 && !detenido() && hijo.state() == QProcess::Running; ++i)
        QThread::msleep(50);
    ASSERT_TRUE(detenido()) << hijo.readAllStandardOutput().toStdString();
    // It goes on while this one waits for it.
    std::thread sigue([pid = hijo.processId()] {
        // Needs a thread of its own: the import below may block on the child's locks, and then
        // nobody would be left in this one to wake it. The wait gives that import time to get
        // there first.
        QThread::msleep(1500);
        ::kill(pid_t(pid), SIGCONT);
    });
    PedidoImportacion p = pedido(LectorColector::Symbol, QStringLiteral("99"));
    // Both workstations believe the sheet is new. Neither has seen the other's header, so the
    // conflict comes up when the second one writes.
    p.planillaNueva = true;
    std::vector<FilaGrilla> grilla;
    ui_->answerFile(archivo).answer(ui::OK);
    const auto inf = importa(p, grilla);
    // Joined before any ASSERT: one that failed would return from the test, and destroying a
    // thread not yet joined ends the whole program.
    sigue.join();
    ASSERT_TRUE(hijo.waitForFinished(120000));
    // The child went on after its stop, committed, and passed its own checks.
    EXPECT_EQ(hijo.exitCode(), 0) << hijo.readAllStandardOutput().toStdString();

    EXPECT_EQ(inf.resultado, InformeImportacion::Fallido);
    const QString texto = ui_->messages().at(0).text;
    EXPECT_TRUE(texto.startsWith(QStringLiteral("La importación no se completó: la planilla y el archivo quedaron como "
                                                "estaban.\r\n")))
        << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("otra estación"))) << texto.toStdString();
    // One count and one record: the two imports together would have given 25.
    EXPECT_EQ(numero(QStringLiteral("SELECT CONTEO1 FROM PL_CONTARIOS WHERE IDINVENTARIO = 99")), 12.5);
    EXPECT_EQ(registros(QStringLiteral("IDINVENTARIO = 99")), 1);
}

// gtest runs a TEST_P only for a fixture that has been given its parameters, so without this line
// none of the tests above would run.
SETTINGS_ON_ENGINES(ImportaConteos);

// The archive is made folder by folder; each step that fails says which,
// with the path built so far, then offers the error dialog (4 again, 5 on,
// else leave).
TEST(ArchivoTestigo, CadaPasoQueFallaLoDiceYElDialogoDecide) {
    testsupport::ScriptedUi ui;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString origen = dir.filePath(QStringLiteral("INV.txt"));
    {
        QFile f(origen);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("1+7790000000003\r\n");
    }
    const auto critico = [&](size_t i) { return ui->messages().at(i); };

    // "TESTIGO" cannot be made (the data folder is a file): left at once.
    const QString noCarpeta = dir.filePath(QStringLiteral("no-carpeta"));
    // A plain file stands where the data folder should be, so no folder can be made under it.
    QFile::copy(origen, noCarpeta);
    // Each failed step takes two answers: OK for the message naming the step, then one for the
    // error dialog. Leaving at the first step returns an empty path.
    ui->answer(ui::OK).answer(core::AnswerAbort);
    EXPECT_EQ(exchange::GuardaTestigo(origen, noCarpeta, 12, QStringLiteral("Unitech_1.txt")), QString());
    EXPECT_EQ(critico(0).text, QStringLiteral("Error al Crear carpeta TESTIGO\r\n") + noCarpeta + QStringLiteral("/TESTIGO"));
    EXPECT_EQ(critico(0).title, QStringLiteral("Aviso"));
    EXPECT_EQ(critico(0).icon, ui::Icon::Critical);
    EXPECT_TRUE(critico(1).text.startsWith(QStringLiteral("Ha ocurrido el Siguiente Error (75)")));

    // "INVENTARIO" is taken by a file: each later step fails in turn, each
    // answered "go on", and nothing is filed.
    ui->clear();
    const QString datos = dir.filePath(QStringLiteral("datos"));
    ASSERT_TRUE(QDir().mkpath(datos + QStringLiteral("/TESTIGO")));
    // Every permission is given explicitly, because mkpath is subject to the process's mask. The
    // last check needs "TESTIGO" writable by others to see that filing a copy did not take that
    // away.
    QFile::setPermissions(datos + QStringLiteral("/TESTIGO"), QFile::Permissions(0x7777));
    QFile::copy(origen, datos + QStringLiteral("/TESTIGO/INVENTARIO"));
    // Folder INVENTARIO, folder Planilla_12 and the copy: three failures of two messages each. The
    // six are therefore checked at 0, 2 and 4, with the error dialogs in between.
    for (int i = 0; i < 3; ++i)
        ui->answer(ui::OK).answer(core::AnswerIgnore);
    EXPECT_EQ(exchange::GuardaTestigo(origen, datos, 12, QStringLiteral("Unitech_1.txt")), QString());
    const QString inventario = datos + QStringLiteral("/TESTIGO/INVENTARIO");
    ASSERT_EQ(ui->messages().size(), 6u);
    EXPECT_EQ(critico(0).text, QStringLiteral("Error al Crear carpeta INVENTARIO\r\n") + inventario);
    EXPECT_EQ(critico(2).text, QStringLiteral("Error al Crear carpeta PLANILLA_\r\n") + inventario + QStringLiteral("/Planilla_12"));
    EXPECT_EQ(critico(4).text, QStringLiteral("Error al COPIAR ARCHIVO \r\n") + inventario + QStringLiteral("/Planilla_12"));

    // Filed: the new folders are read-only to all but their owner, the
    // existing "TESTIGO" keeps its permissions.
    ui->clear();
    QFile::remove(inventario);
    // With the file out of the way the same call makes both folders and returns the full path of
    // the copy, showing no message.
    const QString copia = exchange::GuardaTestigo(origen, datos, 12, QStringLiteral("Unitech_1.txt"));
    EXPECT_EQ(copia, inventario + QStringLiteral("/Planilla_12/Unitech_1.txt"));
    EXPECT_EQ(testsupport::leeArchivo(copia), QByteArray("1+7790000000003\r\n"));
    EXPECT_TRUE(ui->messages().empty());
    for (const QString& c : {inventario, inventario + QStringLiteral("/Planilla_12")}) {
        const QFile::Permissions p = QFile::permissions(c);
        EXPECT_TRUE(p.testFlag(QFile::WriteOwner) && !p.testFlag(QFile::WriteGroup) && !p.testFlag(QFile::WriteOther))
            << c.toStdString();
    }
    EXPECT_TRUE(QFile::permissions(datos + QStringLiteral("/TESTIGO")).testFlag(QFile::WriteOther));
}

// The child process of the killed-import test: imports the file into sheet 12 and
// kills itself at the point its environment names.
TEST(ImportacionInterrumpida, Hijo) {
    // In an ordinary run of the tests the variable is not set and this one is skipped; inicia()
    // sets it and selects this test by its name.
    const QByteArray etapa = qgetenv("CONTARIOS_HIJO_ETAPA");
    if (etapa.isEmpty())
        GTEST_SKIP() << "corre sólo como proceso hijo";
    const auto env = [](const char* n) { return qEnvironmentVariable(n); };
    // The engine settings of the parent go first, before the inherited database is opened.
    ado::setEngineSettings(settingstest::BaseDePrueba::motorHeredado());
    ASSERT_TRUE(settingstest::BaseDePrueba::abreHeredada());
    testsupport::ScriptedUi ui;
    ui->answerFile(env("CONTARIOS_HIJO_ARCHIVO")).answer(ui::OK);
    exchange::CountSinkPlanilla sink;
    exchange::ImportadorConteos importador(sink);
    importador.carpetaDatos = env("CONTARIOS_HIJO_DATOS");
    const int muere = etapa.toInt();
    const bool para = env("CONTARIOS_HIJO_PARA") == QLatin1String("1");
    bool paro = false;
    importador.alPasar = [muere, para, &paro](EtapaImportacion e) {
        if (int(e) != muere)
            return;
        paro = true;
        // SIGKILL cannot be caught: no destructor and no rollback of the program runs, as in a
        // power cut. After SIGSTOP, raise returns when another process sends SIGCONT, and the
        // import goes on from there.
        std::raise(para ? SIGSTOP : SIGKILL);
    };
    PedidoImportacion p;
    // The child always reads the Symbol layout, so the files given to inicia() have to be written
    // in it.
    p.lector = LectorColector::Symbol;
    p.planilla = env("CONTARIOS_HIJO_PLANILLA");
    p.deposito = QStringLiteral("1");
    p.fecha = QStringLiteral("01/01/2020");
    p.planillaNueva = true;   // only a sheet not stored yet takes it
    std::vector<FilaGrilla> grilla;
    importador.importa(p, grilla);
    // Stopped and let go on, it ends as any import does.
    EXPECT_TRUE(para && paro) << "la importación terminó sin llegar al punto " << muere;
    // Reached by the stopped child, or by one that missed its point. The database is closed before
    // the shared objects are released.
    db::releaseBaseDatos();
    vexalon2::releaseGlobals();
}

TEST(ArchivosImportados, NombresDeCopias) {
    // The ending given is taken off whatever its case. In the next example ".CSV" does not match a
    // name in ".TXT", so the name stays whole and the copy gets its ending after it.
    EXPECT_EQ(exchange::rutaProcesado(QStringLiteral("/datos/CONTEO.TXT"), 12, QStringLiteral(".txt")),
              QStringLiteral("/datos/CONTEO_Procesado12.txt"));
    EXPECT_EQ(exchange::rutaProcesado(QStringLiteral("/datos/COLECTOR.TXT"), 12, QStringLiteral(".CSV")),
              QStringLiteral("/datos/COLECTOR.TXT_Procesado12.txt"));
    // Only the file's name loses ".txt": the folder is where the file is.
    EXPECT_EQ(exchange::rutaProcesado(QStringLiteral("/a.txt.d/x.txt.txt"), 3, QStringLiteral(".txt")),
              QStringLiteral("/a.txt.d/x_Procesado3.txt"));
    // The mark is found in any mixture of capitals, and what follows it up to the extension is
    // returned as it is, even when it is no number, as in "procesadoX".
    EXPECT_EQ(exchange::planillaProcesada(QStringLiteral("/d/CONTEO_PROCESADO12.txt")), QStringLiteral("12"));
    EXPECT_EQ(exchange::planillaProcesada(QStringLiteral("/d/procesadoX")), QStringLiteral("X"));
    EXPECT_FALSE(exchange::planillaProcesada(QStringLiteral("/d/CONTEO.txt")).has_value());
    // The process number in the name keeps two runs at the same time out of each other's folder.
    const QString carpeta = QDir::temp().filePath(QStringLiteral("testigos-%1").arg(QCoreApplication::applicationPid()));
    QDir(carpeta).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(carpeta));
    EXPECT_EQ(exchange::rutaTestigo(carpeta, QStringLiteral("Unitech"), QDateTime(QDate(2024, 3, 12), QTime(14, 5, 9))),
              carpeta + QStringLiteral("/Unitech_12032024140509.txt"));
    // At midnight exactly the name has the date alone, without the six zeros of the time.
    EXPECT_EQ(exchange::rutaTestigo(carpeta, QStringLiteral("PSion"), QDateTime(QDate(2024, 3, 12), QTime(0, 0))),
              carpeta + QStringLiteral("/PSion_12032024.txt"));
    QDir(carpeta).removeRecursively();
    // A sheet number is a whole number above 0 that fits in an int: 2147483648 is one too many.
    // Blanks around it are dropped, so " 42 " is 42.
    for (const char* mala : {"", " ", "0", "-1", "1.5", "12a", "2147483648", "../1"})
        EXPECT_FALSE(exchange::numeroPlanilla(QString::fromLatin1(mala)).has_value()) << mala;
    EXPECT_EQ(exchange::numeroPlanilla(QStringLiteral(" 42 ")), 42);
}

} // namespace
