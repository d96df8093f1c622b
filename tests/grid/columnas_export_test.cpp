// The per-user column choice kept in TA_CONFIG_FORM, and the spreadsheet
// export read back from the workbook's own XML.
#include "grilla_fixture.h"

#include "grid/columnas_usuario.h"
#include "grid/exportar.h"
#include "grid/frmcampos.h"
#include "app/fechas.h"
#include "platform/companion/motorreportes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QToolButton>

using namespace grillatest;
using grid::QvDbGrid;

namespace {

// ID comes last here, so the checks can tell the key, which the chooser does not offer, from the
// four columns that it does.
const QString kSqlElige = QStringLiteral("SELECT CODIGO, NOMBRE, FECHA, IMPORTE, ID FROM GRILLA ORDER BY ID");

// Starts at column 1 because column 0 holds the row numbers. The titles are put in upper case
// since PostgreSQL folds unquoted names to lower case, and one expected list has to serve both
// engines.
QStringList encabezados(const ctl::FlexGrid& g) {
    QStringList l;
    for (int c = 1; c < g.Cols(); ++c)
        l << g.TextMatrix(0, c).toUpper();
    return l;
}

// One part of an .xlsx file (a zip), or "" when it cannot be read.
QString parte(const QString& libro, const QString& nombre) {
    // With -p, unzip writes the part's bare content to standard output, so nothing is unpacked to
    // disk. A missing part gives an empty string, in which no text is found, so a check that
    // something is absent needs a check that the part was read.
    QProcess p;
    p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), libro, nombre});
    p.waitForFinished(20000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

class GrillaColumnas : public ConGrilla {
protected:
    void SetUp() override {
        ConGrilla::SetUp();
        // The command line is set before a grid exists because it ends up in the FORMULARIO column
        // of the saved choice. The password has a recognisable value so that the test can look for
        // it there.
        grid::setLineaDeComandos(QStringLiteral("@server=S; @dbname=D; @usuario=U; @Password=secreto; @Caja=1"));
    }
    long filasGuardadas() const {
        return long(bd_.valor(QStringLiteral("SELECT COUNT(*) FROM TA_CONFIG_FORM")).toDouble());
    }
};
GRILLA_EN_MOTORES(GrillaColumnas);

// Four grids take turns on one table. The first saves a choice, replaces it and cancels a third;
// the second saves CODIGO alone; the third must find that choice without opening the chooser; the
// fourth belongs to another user and must find none.
TEST_P(GrillaColumnas, ChoiceIsStoredPerUserAndComesBack) {
    QStringList mostradas;
    {
        QvDbGrid g;
        g.setColumnas(true);
        g.setSql(kSqlElige);
        g.setPageSize(10);
        g.LoadQvDBGrid();
        // Asks isHidden() and not isVisible(): the grid itself is never shown here, and a child of
        // a window not shown is never visible, whatever its own state.
        EXPECT_FALSE(g.cmdColumnas()->isHidden());
        EXPECT_EQ(encabezados(*g.MsFlexGrid()),
                  (QStringList{QStringLiteral("CODIGO"), QStringLiteral("NOMBRE"), QStringLiteral("FECHA"),
                               QStringLiteral("IMPORTE"), QStringLiteral("ID")}));
        // The answer is registered before the click, because cmdColumnas_Click runs the chooser
        // and the callback plays the user inside that call. The offered texts are collected there,
        // while the window still exists, and compared afterwards.
        ui_->answerModal(QStringLiteral("FrmCampos"), [&](ui::ModalWindow& w) {
            auto& f = dynamic_cast<grid::FrmCampos&>(w);
            for (int i = 0; i < f.cantidad(); ++i)
                mostradas << f.texto(i);
            // Indexes count from 0 over the offered list CODIGO, NOMBRE, FECHA, IMPORTE, so 1 and
            // 2 pick NOMBRE and FECHA.
            f.marca(1, true);
            f.marca(2, true);
            f.CmdAplica_Click();
            return 1;
        });
        g.cmdColumnas_Click();
        EXPECT_EQ(mostradas, (QStringList{QStringLiteral("CODIGO"), QStringLiteral("NOMBRE"), QStringLiteral("FECHA"),
                                          QStringLiteral("IMPORTE")}))
            << "every column but the key";
        // The parts are joined with a bar where SQL has a comma, even inside CONVERT, and ID is
        // added at the end although the user never picked it: the pages are read by that key.
        EXPECT_EQ(g.CamposSel(), QStringLiteral("[NOMBRE]| CONVERT(NVARCHAR|[FECHA]|103) AS [FECHA]| ID"))
            << "as the page load leaves it";
        EXPECT_EQ(encabezados(*g.MsFlexGrid()),
                  (QStringList{QStringLiteral("NOMBRE"), QStringLiteral("FECHA"), QStringLiteral("ID")}));
        // Row 1 is ID 1, whose day is 1 + 1 % 28 = 2. FECHA is now column 2, after the row numbers
        // and NOMBRE.
        EXPECT_EQ(g.MsFlexGrid()->TextMatrix(1, 2), QStringLiteral("02/01/2026")) << "dates day/month/year";
        EXPECT_EQ(filasGuardadas(), 1);
        const QString formulario = bd_.valor(QStringLiteral("SELECT FORMULARIO FROM TA_CONFIG_FORM")).text();
        EXPECT_FALSE(formulario.contains(QStringLiteral("secreto")));
        // The parameter's name stays and only its value is emptied, so the rest of the stored line
        // keeps its form.
        EXPECT_TRUE(formulario.contains(QStringLiteral("@Password=;")));
        // The stored text is the same choice with every blank removed, so it must not be compared
        // directly with CamposSel().
        EXPECT_EQ(bd_.valor(QStringLiteral("SELECT VALOR FROM TA_CONFIG_FORM")).text(),
                  QStringLiteral("[NOMBRE]|CONVERT(NVARCHAR|[FECHA]|103)AS[FECHA]|ID"));

        // A second choice replaces the row.
        ui_->answerModal(QStringLiteral("FrmCampos"), [](ui::ModalWindow& w) {
            dynamic_cast<grid::FrmCampos&>(w).CmdAll_Click();
            return 1;
        });
        g.cmdColumnas_Click();
        // The count is still 1 after a second choice, which shows that saving replaces the user's
        // row and does not add another one.
        EXPECT_EQ(filasGuardadas(), 1);
        // Closing the chooser changes nothing.
        const QString antes = g.CamposSel();
        ui_->answerModal(QStringLiteral("FrmCampos"), [](ui::ModalWindow& w) {
            dynamic_cast<grid::FrmCampos&>(w).ImgCancelar_Click();
            return 0;
        });
        g.cmdColumnas_Click();
        EXPECT_EQ(g.CamposSel(), antes);
    }
    {
        // Back to two columns, then a new grid of the same user finds them.
        QvDbGrid g;
        // The first grid was destroyed with its block, so whatever this one knows of an earlier
        // choice has to come from the table.
        g.setColumnas(true);
        g.setSql(kSqlElige);
        g.setPageSize(10);
        g.LoadQvDBGrid();
        ui_->answerModal(QStringLiteral("FrmCampos"), [](ui::ModalWindow& w) {
            auto& f = dynamic_cast<grid::FrmCampos&>(w);
            f.marca(0, true);
            f.CmdAplica_Click();
            return 1;
        });
        g.cmdColumnas_Click();
    }
    // No chooser is opened for this grid. Its two columns, CODIGO and the key, can only come from
    // the row that the grid before it saved.
    QvDbGrid mismo;
    mismo.setColumnas(true);
    mismo.setSql(kSqlElige);
    mismo.setPageSize(10);
    mismo.LoadQvDBGrid();
    EXPECT_EQ(encabezados(*mismo.MsFlexGrid()), (QStringList{QStringLiteral("CODIGO"), QStringLiteral("ID")}));

    // The user is changed before the grid is built and loaded. With no choice stored for this
    // name, CamposSel() stays empty and all five columns of the statement show.
    db::gBaseDatos().gUsuario = QStringLiteral("OTRO");
    QvDbGrid otro;
    otro.setColumnas(true);
    otro.setSql(kSqlElige);
    otro.setPageSize(10);
    otro.LoadQvDBGrid();
    EXPECT_EQ(otro.CamposSel(), QString());
    EXPECT_EQ(encabezados(*otro.MsFlexGrid()).size(), 5);
    EXPECT_TRUE(ui_->allAnswered());
}

// Saves a valid choice first, then tries to apply an empty one through the keyboard. The grid, its
// field list and the stored row must all come out as they were.
TEST_P(GrillaColumnas, HiddenLayoutKeysRefuseAnEmptyChoice) {
    QvDbGrid g;
    g.setColumnas(true);
    g.setSql(kSqlElige);
    g.setPageSize(10);
    g.LoadQvDBGrid();
    ui_->answerModal(QStringLiteral("FrmCampos"), [](ui::ModalWindow& w) {
        auto& f = dynamic_cast<grid::FrmCampos&>(w);
        f.marca(1, true);
        f.CmdAplica_Click();
        return 1;
    });
    g.cmdColumnas_Click();
    // These two values are the state to return to: the choice as the grid holds it and as the
    // table holds it. Both are compared again after the refused attempts.
    const QString antes = g.CamposSel();
    const QString guardado = bd_.valor(QStringLiteral("SELECT VALOR FROM TA_CONFIG_FORM")).text();
    ASSERT_EQ(encabezados(*g.MsFlexGrid()), (QStringList{QStringLiteral("NOMBRE"), QStringLiteral("ID")}));

    // Alt+A and Alt+T reach the list-box layout beyond the window's edge,
    // whose list is empty: each is refused with a message and the window
    // stays open; then it is closed with its close image.
    const QString aviso = QStringLiteral("No hay ninguna columna seleccionada. Elija al menos una columna para aplicar.");
    bool abierta = false;
    ui_->answerModal(QStringLiteral("FrmCampos"), [&](ui::ModalWindow& w) {
        auto& f = dynamic_cast<grid::FrmCampos&>(w);
        // Qt delivers access keys only to an active window, so the chooser has to be shown and
        // active before the key clicks below can reach its buttons.
        f.show();
        f.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&f));
        // The ampersand makes the next letter the access key: Alt+T for cmdTodos and Alt+A for
        // cmdAplicar. The captions are pinned because the key clicks below depend on them.
        EXPECT_EQ(f.findChild<QPushButton*>(QStringLiteral("cmdTodos"))->text(), QStringLiteral("&Todas"));
        EXPECT_EQ(f.findChild<QPushButton*>(QStringLiteral("cmdAplicar"))->text(), QStringLiteral("&Aplicar Seleccón"));
        EXPECT_EQ(f.LstCampos()->count(), 0);
        // A button's access key clicks it a moment later, as a real click.
        QTest::keyClick(&f, Qt::Key_A, Qt::AltModifier);
        // Waits for the first message before the second key is sent, up to two seconds. Without
        // the wait both clicks could still be pending and the count would prove nothing about
        // either key.
        EXPECT_TRUE(QTest::qWaitFor([&] { return ui_->messages().size() == 1; }, 2000));
        QTest::keyClick(&f, Qt::Key_T, Qt::AltModifier);
        EXPECT_TRUE(QTest::qWaitFor([&] { return ui_->messages().size() == 2; }, 2000));
        // Taken inside the callback, after both refusals and before the close image is clicked,
        // since the window is gone by the time cmdColumnas_Click returns.
        abierta = f.isVisible();
        auto* cerrar = f.findChild<QToolButton*>(QStringLiteral("ImgCancelar"));
        QTest::mouseClick(cerrar, Qt::LeftButton);
        return f.result();
    });
    // One OK for each of the two refusals, queued before the chooser opens because the messages
    // appear while it is still running.
    ui_->answer(ui::OK).answer(ui::OK);
    g.cmdColumnas_Click();
    EXPECT_TRUE(abierta);
    const auto avisos = ui_->messages();
    ASSERT_EQ(avisos.size(), 2u);
    EXPECT_EQ(avisos[0].text, aviso);
    EXPECT_EQ(avisos[1].text, aviso);
    EXPECT_EQ(g.CamposSel(), antes);
    EXPECT_EQ(encabezados(*g.MsFlexGrid()), (QStringList{QStringLiteral("NOMBRE"), QStringLiteral("ID")}));
    EXPECT_EQ(bd_.valor(QStringLiteral("SELECT VALOR FROM TA_CONFIG_FORM")).text(), guardado);
    EXPECT_TRUE(ui_->allAnswered());
}

// Puts a recorder in place of the workbook viewer, so a preview opens no program and vistos_ keeps
// the paths it was given, in order. An empty vistos_ therefore means that nothing was previewed.
class GrillaExporta : public ConGrilla {
protected:
    void SetUp() override {
        ConGrilla::SetUp();
        grid::setVisorLibro([this](const QString& archivo) {
            vistos_ << archivo;
            return true;
        });
    }
    // The recorder holds a pointer to this fixture object, which is destroyed after the test, so
    // it must be taken out before then.
    void TearDown() override { grid::setVisorLibro({}); }
    QString archivo() const { return bd_.carpeta() + QStringLiteral("/salida.xlsx"); }
    // Plants known bytes at the target path. A test can then tell a file that was replaced from
    // one that was left alone.
    void escribeViejo() const {
        QFile f(archivo());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("viejo");
    }
    // A file that cannot be opened reads as empty, so comparing with the planted text also catches
    // a file that was deleted.
    QByteArray contenido() const {
        QFile f(archivo());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QStringList vistos_;
};
GRILLA_EN_MOTORES(GrillaExporta);

TEST_P(GrillaExporta, WorkbookHoldsTitlesRowsFormatsAndSums) {
    if (QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty())
        GTEST_SKIP() << "sin unzip para leer el libro";
    escribeViejo();
    QString sql = QStringLiteral("SELECT ID, CODIGO, NOMBRE, IMPORTE FROM GRILLA ORDER BY ID");
    // The list of columns to sum is split at the commas without trimming. IMPORTE and CODIGO match
    // and get a sum, while " NOMBRE" keeps its blank and matches nothing. As ID is left out, the
    // sheet's columns are A CODIGO, B NOMBRE and C IMPORTE.
    const grid::ResultadoExportacion r = grid::ExportadorExcel().ExportarExcelPorRS(
        sql, false, QStringLiteral("Listado"), QStringLiteral("Sub"), archivo(), nullptr, 0,
        QStringLiteral("IMPORTE,CODIGO, NOMBRE"));
    EXPECT_EQ(r.estado, grid::ResultadoExportacion::Hecho);
    EXPECT_EQ(r.filas, 45);
    // An .xlsx file is a zip archive, and those begin with the letters PK.
    EXPECT_TRUE(contenido().startsWith("PK")) << "the old file was replaced by the workbook";
    EXPECT_TRUE(vistos_.isEmpty());

    const QString hoja = parte(archivo(), QStringLiteral("xl/worksheets/sheet1.xml"));
    const QString textos = parte(archivo(), QStringLiteral("xl/sharedStrings.xml"));
    // Stops here if the sheet could not be read, since the checks below for absent text would pass
    // on an empty string.
    ASSERT_FALSE(hoja.isEmpty());
    // Title B1, subtitle A2, titles in row 3, data rows 4 to 48, sums in row 49.
    EXPECT_TRUE(hoja.contains(QStringLiteral("<c r=\"B1\""))) << hoja.left(400).toStdString();
    EXPECT_TRUE(hoja.contains(QStringLiteral("<c r=\"A2\"")));
    // The 45 rows start at row 4, so the last one is 4 + 45 - 1 = 48. The sums follow in row 49,
    // which is why row 50 must not exist.
    EXPECT_TRUE(hoja.contains(QStringLiteral("<row r=\"48\"")));
    EXPECT_TRUE(hoja.contains(QStringLiteral("<f>SUM(C4:C48)</f>")));
    EXPECT_TRUE(hoja.contains(QStringLiteral("<f>SUM(A4:A48)</f>")));
    EXPECT_FALSE(hoja.contains(QStringLiteral("SUM(B"))) << "a name with a blank before it matches no field";
    EXPECT_FALSE(hoja.contains(QStringLiteral("<row r=\"50\"")));
    // The apostrophe in O'Hara may be written as it is or as an XML entity. toHtmlEscaped() leaves
    // it alone, so the second form is tried as well.
    for (const char* t : {"Listado", "Sub", "CODIGO", "NOMBRE", "IMPORTE", "00001", "O'Hara"})
        EXPECT_TRUE(textos.contains(QString::fromUtf8(t).toHtmlEscaped()) ||
                    textos.contains(QString::fromUtf8(t).replace(QLatin1Char('\''), QStringLiteral("&apos;"))))
            << t;
    // The angle brackets make this match a whole cell text, not two letters inside some other
    // word.
    EXPECT_FALSE(textos.contains(QStringLiteral(">ID<"))) << "the ID column is left out";
    const QString estilos = parte(archivo(), QStringLiteral("xl/styles.xml"));
    EXPECT_TRUE(estilos.contains(QStringLiteral("formatCode=\"#,##0.00\""))) << "amounts";
    EXPECT_TRUE(estilos.contains(QStringLiteral("formatCode=\"@\""))) << "codes as text keep their zeros";
    const std::vector<ui::Shown>& s = ui_->shown();
    ASSERT_FALSE(s.empty());
    EXPECT_EQ(s.front().kind, ui::Shown::ProgressStart);
    EXPECT_EQ(s.front().title, QStringLiteral("Exportando a Excel"));
    EXPECT_TRUE(ui_->messages().empty());
}

// A preview leaves the user's file alone: the workbook goes beside the
// reports in the data folder, complete, and the user is told where.
TEST_P(GrillaExporta, PreviewLeavesTheUsersFileAlone) {
    escribeViejo();
    QString sql = QStringLiteral("SELECT CODIGO, NOMBRE FROM GRILLA ORDER BY ID");
    // Answers the message that names the workbook's path. In a preview that message is part of
    // success, unlike the plain export, which shows none.
    ui_->answer(ui::OK);
    const grid::ResultadoExportacion r =
        grid::ExportadorExcel().ExportarExcelPorRS(sql, true, QString(), QString(), archivo(), nullptr, 0, QString());
    EXPECT_EQ(r.estado, grid::ResultadoExportacion::Hecho);
    EXPECT_EQ(contenido(), QByteArray("viejo"));
    ASSERT_EQ(vistos_.size(), 1);
    // The viewer, the result and the message must all name the same path, which differs from the
    // archivo() passed in.
    EXPECT_EQ(vistos_.front(), r.archivo);
    EXPECT_TRUE(QFile::exists(vistos_.front()));
    const QFileInfo libro(vistos_.front());
    EXPECT_EQ(libro.absolutePath(), QFileInfo(vexalon2::MotorReportes::carpetaSalida()).absoluteFilePath());
    EXPECT_TRUE(libro.fileName().startsWith(QStringLiteral("Exportacion-"))) << libro.fileName().toStdString();
    EXPECT_TRUE(libro.fileName().endsWith(QStringLiteral(".xlsx")));
    // No file with the partial suffix may remain in the folder once the export is done; the
    // finished workbook has its final name.
    EXPECT_EQ(QDir(libro.absolutePath()).entryList({QStringLiteral("*.parcial.xlsx")}, QDir::Files), QStringList());
    ASSERT_EQ(ui_->messages().size(), 1u);
    EXPECT_EQ(ui_->messages()[0].text, QStringLiteral("El libro se guardó en ") + r.archivo + QStringLiteral("."));
    EXPECT_EQ(ui_->messages()[0].title, QStringLiteral("Exportar a Excel"));
    EXPECT_EQ(ui_->messages()[0].icon, ui::Icon::Information);
    if (!QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty()) {
        const QString hoja = parte(vistos_.front(), QStringLiteral("xl/worksheets/sheet1.xml"));
        // There is no title or subtitle, so the column titles move up to row 1 and the 45 rows
        // fill 2 to 46.
        EXPECT_TRUE(hoja.contains(QStringLiteral("<row r=\"46\""))) << "titles in row 1, data from row 2";
        EXPECT_FALSE(hoja.contains(QStringLiteral("<row r=\"47\"")));
    }
    // The preview was written to the reports folder and not to archivo(), so the test removes it
    // itself.
    QFile::remove(vistos_.front());
}

// Goes through four outcomes other than Hecho: a cancel, a statement without rows, a statement
// that fails and a path that cannot be written. Each has its own state or message.
TEST_P(GrillaExporta, CancelAndFailuresAreNeverDone) {
    // Cancelled at a cell: what was written stays, without sums.
    QString sql = QStringLiteral("SELECT CODIGO, IMPORTE FROM GRILLA ORDER BY ID");
    // Set before the export starts, as the cancel has to arrive while it is running. Two rows are
    // counted as written by then.
    ui_->cancelProgressAt(9);
    grid::ResultadoExportacion r =
        grid::ExportadorExcel().ExportarExcelPorRS(sql, false, QString(), QString(), archivo(), nullptr, 0,
                                                   QStringLiteral("IMPORTE"));
    EXPECT_EQ(r.estado, grid::ResultadoExportacion::Cancelado);
    EXPECT_EQ(r.filas, 2);
    if (!QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty()) {
        EXPECT_FALSE(parte(archivo(), QStringLiteral("xl/worksheets/sheet1.xml")).contains(QStringLiteral("SUM(")));
    }

    // No rows: no workbook, no message.
    sql = QStringLiteral("SELECT CODIGO FROM GRILLA WHERE ID < 0");
    r = grid::ExportadorExcel().ExportarExcelPorRS(sql, true, QString(), QString(), QString(), nullptr, 0, QString());
    EXPECT_EQ(r.estado, grid::ResultadoExportacion::SinFilas);

    // A statement that fails, and a file that cannot be written.
    ui_->clear();
    // Clearing first makes the message indexes below start at this point. A failed statement shows
    // two messages: the database object's own, answered with Abort, and then the export's,
    // answered with OK.
    ui_->answer(ui::Abort).answer(ui::OK);
    sql = QStringLiteral("SELECT * FROM NOEXISTE");
    r = grid::ExportadorExcel().ExportarExcelPorRS(sql, false, QString(), QString(), archivo(), nullptr, 0, QString());
    EXPECT_EQ(r.estado, grid::ResultadoExportacion::Fallo);
    ui_->answer(ui::OK);
    sql = QStringLiteral("SELECT CODIGO FROM GRILLA");
    // The folders in this path do not exist, so the rows can be read but the workbook cannot be
    // saved. This gives the third message, m[2].
    r = grid::ExportadorExcel().ExportarExcelPorRS(sql, false, QString(), QString(),
                                                   bd_.carpeta() + QStringLiteral("/no/hay/libro.xlsx"), nullptr, 0,
                                                   QString());
    EXPECT_EQ(r.estado, grid::ResultadoExportacion::Fallo);
    const std::vector<ui::Shown> m = ui_->messages();
    ASSERT_EQ(m.size(), 3u);
    EXPECT_EQ(m[1].text, QStringLiteral("No se pudieron leer los datos a exportar. La planilla no se generó."));
    EXPECT_EQ(m[1].title, QStringLiteral("Exportar a Excel"));
    EXPECT_TRUE(m[2].text.startsWith(QStringLiteral("No se pudo "))) << m[2].text.toStdString();
    EXPECT_TRUE(ui_->allAnswered());
}

// The date beside the title: the server's in the export, the computer's in
// the grid's twin.
TEST_P(GrillaExporta, TitleDateOfEachExport) {
    if (QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty())
        GTEST_SKIP() << "unzip is needed to read the workbook";
    // Gives the server a fixed date, 3 February 2001, which shows beside the title as 03/02. Text
    // with that date can only have come from this callback.
    app::instalaConsultaFechaServidor([](const QString&) -> std::optional<vb::Value> {
        return vb::Value(vb::Date(QDateTime(QDate(2001, 2, 3), QTime(10, 0))));
    });
    // Clears the callback in a destructor because a failed ASSERT returns from the test early, and
    // the fixed date would then reach later tests.
    struct Quita {
        ~Quita() { app::instalaConsultaFechaServidor({}); }
    } quita;
    const QString hoy = QDate::currentDate().toString(QStringLiteral("dd/MM"));
    // The two dates must differ, or the checks below could not tell which clock was used.
    ASSERT_NE(hoy, QStringLiteral("03/02"));
    QString sql = QStringLiteral("SELECT CODIGO, NOMBRE, IMPORTE FROM GRILLA ORDER BY ID");
    grid::ExportadorExcel().ExportarExcelPorRS(sql, false, QStringLiteral("Titulo"), QString(), archivo(), nullptr, 0,
                                               QString());
    // Read before the grid's export runs, since that one writes to the same path and replaces this
    // workbook.
    const QString servidor = parte(archivo(), QStringLiteral("xl/sharedStrings.xml"));
    EXPECT_TRUE(servidor.contains(QStringLiteral("03/02"))) << servidor.toStdString();
    QvDbGrid g;
    g.setSql(QStringLiteral("SELECT ID, CODIGO, NOMBRE FROM GRILLA ORDER BY ID"));
    g.setPageSize(10);
    g.LoadQvDBGrid();
    QString otro = sql;
    ASSERT_TRUE(g.ExportarExcelPorRsOSCX(otro, false, QStringLiteral("Titulo"), QString(), archivo(), 0, QString()));
    const QString equipo = parte(archivo(), QStringLiteral("xl/sharedStrings.xml"));
    EXPECT_TRUE(equipo.contains(hoy)) << equipo.toStdString();
    EXPECT_FALSE(equipo.contains(QStringLiteral("03/02")));
}

TEST_P(GrillaExporta, GridExportsItsCurrentResultAndHasItsOwnTwin) {
    QvDbGrid g;
    g.setSql(QStringLiteral("SELECT ID, CODIGO, NOMBRE FROM GRILLA ORDER BY ID"));
    g.setPageSize(10);
    g.LoadQvDBGrid();
    // MatchFixedString ignores case unless told otherwise, so the column is found whichever case
    // the engine returns its name in.
    g.CboFiltroCampo()->setCurrentIndex(g.CboFiltroCampo()->findText(QStringLiteral("NOMBRE"), Qt::MatchFixedString));
    // Matches IDs 1, 11, 13, 14, 15, 17, 18 and 19. ID 10 has another name, and 12 and 16 are
    // multiples of 4 and so have no row. With the titles in row 1, the 8 rows end at row 9.
    g.txtBuscar()->setText(QStringLiteral("nombre 1"));
    g.BuscarTexto();
    ui_->answer(ui::OK);   // where the workbook is kept
    g.Toolbar1_ButtonClick(QStringLiteral("Excel"));
    ASSERT_EQ(vistos_.size(), 1) << "the button previews the workbook";
    const bool hayUnzip = !QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty();
    if (hayUnzip) {
        const QString hoja = parte(vistos_.front(), QStringLiteral("xl/worksheets/sheet1.xml"));
        EXPECT_TRUE(hoja.contains(QStringLiteral("<row r=\"9\""))) << "the 8 rows of the search";
        EXPECT_FALSE(hoja.contains(QStringLiteral("<row r=\"10\"")));
    }
    QFile::remove(vistos_.front());

    // The grid's twin: "id" in any case is left out and sum names ignore case.
    QString sql = QStringLiteral("SELECT ID AS id, CODIGO, IMPORTE FROM GRILLA ORDER BY ID");
    // The title takes row 1 and there is no subtitle, so the column titles are in row 2 and the
    // data in 3 to 47. With id left out, IMPORTE is column B, hence SUM(B3:B47).
    EXPECT_TRUE(g.ExportarExcelPorRsOSCX(sql, false, QStringLiteral("T"), QString(), archivo(), 0,
                                         QStringLiteral("importe")));
    EXPECT_TRUE(g.PicMsg()->isHidden());
    if (hayUnzip) {
        EXPECT_TRUE(
            parte(archivo(), QStringLiteral("xl/worksheets/sheet1.xml")).contains(QStringLiteral("<f>SUM(B3:B47)</f>")));
    }
    EXPECT_TRUE(ui_->allAnswered());
}

// The export hands the edit box's typing to the host before it reads the
// rows, as a reload does: the workbook holds what the host stored. A value
// the host refused (and told) stops the export.
TEST_P(GrillaExporta, TheExportHandsTheEditBoxOverBeforeItReads) {
    QvDbGrid g;
    g.setSql(QStringLiteral("SELECT ID, CODIGO, NOMBRE FROM GRILLA ORDER BY ID"));
    g.setPageSize(10);
    g.LoadQvDBGrid();
    bool acepta = false;
    int pendientes = 0;
    // The host answers through the reference. The connection is direct, as both ends are in one
    // thread, so the grid has the answer as soon as the signal returns.
    QObject::connect(&g, &QvDbGrid::txtEditPendiente, &g, [&](bool& entregado) {
        ++pendientes;
        entregado = acepta;
    });
    // A shown edit box is what makes the grid ask the host; no text needs to be typed for that.
    g.TxtEdit()->show();
    g.Toolbar1_ButtonClick(QStringLiteral("Excel"));
    EXPECT_EQ(pendientes, 1);
    EXPECT_TRUE(g.TxtEdit()->isHidden());
    EXPECT_TRUE(vistos_.isEmpty()) << "a refused value stops the export";

    acepta = true;
    // The refused attempt hid the box, so it has to be shown again for the host to be asked a
    // second time.
    g.TxtEdit()->show();
    ui_->answer(ui::OK);   // where the workbook is kept
    g.Toolbar1_ButtonClick(QStringLiteral("Excel"));
    EXPECT_EQ(pendientes, 2);
    ASSERT_EQ(vistos_.size(), 1);
    QFile::remove(vistos_.front());
    EXPECT_TRUE(ui_->allAnswered());
}
